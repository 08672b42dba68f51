/*
 * Builds the list of the site's pages from a ReadLibrary and answers lookups with indexes into it.
 * The constructor first gathers the user copies and places, then adds the volumes' documents, the
 * user copies no volume holds, and the plain files, in that order. The lookup maps are filled only
 * there. Pages, volumes and bindings are pointers into the ReadLibrary, which must therefore
 * outlive this object and stay unchanged.
 */
#include "html/site_library.h"

#include "names.h"

namespace hdx::html {
namespace {

// Folds ASCII letters only; other bytes, such as those of accented letters in UTF-8, must match
// exactly.
std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Cuts at the first dot: "lumo.dat" gives "lumo.usr", and a name without a dot gives an empty
// string.
std::string user_twin(const std::string& file) {
  const auto dot = file.find('.');
  return dot == std::string::npos ? std::string() : file.substr(0, dot + 1) + "usr";
}

}  // namespace

SiteLibrary::SiteLibrary(const ReadLibrary& read) : read_(read) {
  const Library& lib = read.library;
  // The user copies that are not deleted, by name: they replace the library's.
  std::map<std::string, const Document*> copies;
  for (const Document& d : lib.user_documents)
    if (!d.deleted) copies.emplace(folded(d.name), &d);

  // Names to places: the extractor read each document at a volume and offset.
  std::map<std::pair<uint16_t, std::string>, std::pair<uint16_t, uint32_t>> place_of_name;
  for (const auto& [place, name] : read.places) place_of_name.emplace(std::pair{place.first, folded(name)}, place);

  for (const Domain& dom : lib.domains) {
    for (const Volume& vol : dom.volumes) {
      // An empty volume whose twin is the user-document file holds no documents itself; the flag
      // makes find_document look among the user copies at this point of its search.
      volumes_.push_back({&vol, &dom, vol.documents.empty() && user_twin(vol.file) == lib.user_file});
      for (const Document& doc : vol.documents) {
        const std::string key = folded(doc.name);
        // A later document of the same name in this volume gets no page and no entry in by_place_.
        // The same name in another volume does get its own page.
        if (by_volume_name_.count({&vol, key})) continue;  // the first of a name is found
        PageSource page{.document = &doc, .domain = &dom, .name = doc.name};
        // Only the document is swapped. Name, domain and place stay those of the library's
        // document, so a lookup by its old offset also leads to the user copy.
        if (auto copy = copies.find(key); copy != copies.end()) page.document = copy->second;
        if (auto p = place_of_name.find({vol.number, key}); p != place_of_name.end()) page.place = p->second;
        const std::size_t index = add_page(page);
        by_volume_name_[{&vol, key}] = index;
        if (page.place) by_place_.emplace(*page.place, index);
      }
    }
  }
  // The reader takes the bindings of volume 0's domain for what lies in no
  // volume of the library: user copies of the user volume and plain files.
  const Domain* volume0 = nullptr;
  // Without a volume 0 this stays null, and bindings then gives those pages the library's keys
  // alone.
  for (const VolumeEntry& v : volumes_)
    if (v.volume->number == 0) volume0 = v.domain;
  // User copies of names no volume holds: found through the user volume.
  for (const auto& [key, doc] : copies) {
    bool in_library = false;
    // Volumes are part of the map's key, so finding a name in any of them takes a scan of the
    // whole map.
    for (const auto& [vk, index] : by_volume_name_) in_library = in_library || vk.second == key;
    if (!in_library) user_pages_[key] = add_page({.document = doc, .domain = volume0, .name = doc->name});
  }
  for (const PlainFile& f : lib.plain_files) add_page({.file = &f, .domain = volume0, .name = f.name});
}

// Returns an index rather than a pointer, since pages_ may move its elements as it grows.
std::size_t SiteLibrary::add_page(PageSource page) {
  pages_.push_back(std::move(page));
  return pages_.size() - 1;
}

std::optional<std::size_t> SiteLibrary::find_user_copy(std::string_view name) const {
  if (auto it = user_pages_.find(folded(name)); it != user_pages_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::size_t> SiteLibrary::find_document(std::string_view link_name) const {
  const NameRef ref = split_name(link_name);
  if (ref.bad) return std::nullopt;
  const std::string key = folded(ref.name);
  // The reader searches the volume defined last first.
  for (auto v = volumes_.rbegin(); v != volumes_.rend(); ++v) {
    if (!volume_passes(v->volume->file, ref.qualifier)) continue;
    // A miss among the user copies does not end the search; the volumes defined earlier still get
    // their turn.
    if (v->user_pointer) {
      if (auto page = find_user_copy(ref.name)) return page;
      continue;
    }
    if (auto it = by_volume_name_.find({v->volume, key}); it != by_volume_name_.end()) return it->second;
  }
  return std::nullopt;
}

std::optional<std::size_t> SiteLibrary::find_target(const Target& target) const {
  switch (target.type) {
    case Target::Type::Document:
      return find_document(target.name);
    // Raw targets carry a volume and an offset instead of a name, so no name search or volume
    // order applies.
    case Target::Type::Raw:
      return find_place(target.volume, target.offset);
    default:
      return std::nullopt;
  }
}

std::optional<std::size_t> SiteLibrary::find_place(uint16_t volume, uint32_t offset) const {
  if (auto it = by_place_.find({volume, offset}); it != by_place_.end()) return it->second;
  return std::nullopt;
}

// An exact match wins wherever it stands; otherwise the first name that same_name accepts is
// taken. With README before readme, asking for "readme" finds the second.
std::optional<std::size_t> SiteLibrary::find_file(std::string_view file_name) const {
  std::optional<std::size_t> other_case;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i].file) continue;
    if (pages_[i].file->name == file_name) return i;
    if (!other_case && same_name(pages_[i].file->name, file_name)) other_case = i;
  }
  return other_case;
}

std::vector<const KeyBinding*> SiteLibrary::bindings(std::size_t page) const {
  std::vector<const KeyBinding*> out;
  auto add = [&](const std::vector<KeyBinding>& keys) {
    for (const KeyBinding& k : keys) {
      bool taken = false;
      // The first binding of a key is kept, so the order of the two add calls below lets a
      // domain's key override the library's.
      for (const KeyBinding* o : out) taken = taken || o->key == k.key;
      if (!taken) out.push_back(&k);
    }
  };
  if (const Domain* d = pages_[page].domain) add(d->keys);
  add(read_.library.keys);
  return out;
}

}  // namespace hdx::html
