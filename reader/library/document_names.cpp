// Document names as links, key bindings and the start-up write them:
//
//   **name           looked up in every volume, the last defined first
//   **(prefix)name   only in volumes whose file names begin with prefix
//   **(!prefix)name  only in volumes whose file names do not
//   @file            a plain text file, not looked at here

#include <array>

#include "reader/library/library.h"
#include "reader/reader.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

constexpr std::size_t kQualifierBuffer = 64;

// Whether a qualifier lets a volume be searched.
bool volume_qualifies(std::string_view volume_name, std::string_view qualifier) {
  if (qualifier.empty() || prefix_match(volume_name, qualifier)) return true;
  return qualifier.front() == '!' && !prefix_match(volume_name, qualifier.substr(1));
}

}  // namespace

int Library::find_name(std::string_view name, DocId& id) {
  name = name.substr(0, std::min(name.find('\0'), name.size()));
  if (!name.empty() && name.front() == '@') {
    // A plain file name too long for the docid is refused, not cut into
    // the name of another file.
    if (docid_make_file(id, name.substr(1))) return 1;
    docid_clear(id);
    return 0;
  }

  std::size_t i = 0;
  while (i < name.size() && name[i] == '*') ++i;
  std::array<char, kQualifierBuffer> qualifier{};
  if (i < name.size() && name[i] == '(') {
    const std::size_t start = i + 1;
    const std::size_t stop = start + copy_until(name.substr(start), qualifier, ")");
    if (stop >= name.size() || name[stop] != ')') r_.service.internal_error("vudisk", 817, "find_name: bad doc name");
    i = stop + 1;
  }
  const std::string_view proper = name.substr(i);
  const std::string_view qualifier_text(qualifier.data());

  for (const Volume& v : config_.volumes) {
    if (!volume_qualifies(v.name, qualifier_text)) continue;
    if (const std::uint32_t p = lookup_name(v.name, proper); p != 0) {
      id = docid_for(v.number, p);
      return 1;
    }
  }
  docid_clear(id);
  return 0;
}

int Library::configkeylink(std::uint16_t key, DocId& id, const DocId& current) {
  const Volume* v = find_volume(docid_volume(current));
  if (v == nullptr) r_.service.internal_error("vudisk", 864, "configkeylink: can't find vol");
  const Domain* d = v->thisdomain;
  if (d == nullptr) r_.service.internal_error("vudisk", 867, "configkeylink: can't find domain");
  const KeyDef* k = find_keydef(d->keys, key);
  if (k == nullptr) k = find_keydef(config_.keys, key);
  if (k == nullptr) return 0;
  return find_name(k->doc, id);
}

int Library::configkeylink(std::uint16_t key, DocId& id) { return configkeylink(key, id, r_.document.ref()); }

}  // namespace lumo
