#include "source_check.h"

#include <map>
#include <set>

#include "document_encoder.h"
#include "names.h"

namespace hdx {
namespace {

std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

class LibraryCheck {
 public:
  LibraryCheck(const Library& lib, SourceDiagnostics& diag) : lib_(lib), diag_(diag) {}

  void run() {
    for (const Domain& d : lib_.domains)
      for (const Volume& v : d.volumes) {
        std::set<std::string> names;
        for (const Document& doc : v.documents) names.insert(key_of(doc.name));
        volumes_.push_back({&v, std::move(names)});
      }
    for (const PlainFile& f : lib_.plain_files) plain_names_.insert(folded(f.name));
    check_names();

    for (const Domain& d : lib_.domains)
      for (const Volume& v : d.volumes)
        for (const Document& doc : v.documents) check_document(doc);
    for (const Document& doc : lib_.user_documents) check_document(doc);
    for (const PlainFile& f : lib_.plain_files) check_plain_file(f);
    for (const KeyBinding& k : lib_.keys) check_binding(k);
    for (const Domain& d : lib_.domains)
      for (const KeyBinding& k : d.keys) check_binding(k);
  }

 private:
  struct NamedVolume {
    const Volume* volume;
    std::set<std::string> names;  // folded code page 437
  };

  const Library& lib_;
  SourceDiagnostics& diag_;
  std::vector<NamedVolume> volumes_;
  std::set<std::string> plain_names_;

  static std::string key_of(const std::string& name) {
    try {
      return folded(to_cp437(name, ""));
    } catch (const BuildError&) {
      return {};
    }
  }

  // Found as the builder finds a name: in a volume that passes the
  // qualifier, whichever it is.
  bool known(const std::string& text) const {
    const NameRef ref = split_name(to_cp437(text, ""));
    if (ref.bad) return true;  // the builder says what is wrong with it
    const std::string key = folded(ref.name);
    for (const NamedVolume& v : volumes_)
      if (volume_passes(v.volume->file, ref.qualifier) && v.names.count(key)) return true;
    return false;
  }

  TargetRef resolve(const Target& t, const std::string& where) const {
    if (t.type == Target::Type::Document && !known(t.name))
      throw BuildError(where + "unknown document \"" + t.name + "\"");
    return {-1, 0, 0};
  }

  // Every target placed at volume 0, offset 0: the shortest form an entry's
  // target takes, so that a limit found exceeded here is exceeded in the
  // built library too.
  void check_document(const Document& doc) {
    try {
      std::vector<std::string> faults;
      const PreparedDocument p = prepare_document(
          doc, [this](const Target& t, const std::string& w) { return resolve(t, w); }, &faults);
      for (auto& f : faults) diag_.error(std::move(f));
      if (faults.empty())
        encode_document(
            p, [](int) { return Placement{}; }, true);
    } catch (const BuildError& e) {
      diag_.error(e.what());
    }
  }

  void check_plain_file(const PlainFile& f) {
    try {
      encode_plain_file(f);
    } catch (const BuildError& e) {
      diag_.error(e.what());
      return;
    }
    if (!f.contents || f.raw_text) return;
    std::string_view rest = f.text;
    for (int line = f.body_line; !rest.empty(); ++line) {
      const auto nl = rest.find('\n');
      std::string_view l = rest.substr(0, nl);
      rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      const auto entry = parse_entry(l);
      if (entry && entry->target) warn_unless_held(std::string(*entry->target), place_of(f.origin, line, f.name));
    }
  }

  // Each name once in the library's volumes, and the entry among them.
  void check_names() {
    std::map<std::string, const Document*> seen;
    for (const NamedVolume& v : volumes_)
      for (const Document& d : v.volume->documents) {
        const auto [it, fresh] = seen.emplace(key_of(d.name), &d);
        if (!fresh)
          diag_.error(place_of(d.origin, 0, "document '" + d.name + "'") + "duplicate document name \"" + d.name +
                      "\" (also " + place_of(it->second->origin, 0, "document '" + it->second->name + "'") + ")");
      }
    if (!lib_.entry.empty() && !known("**" + lib_.entry))
      diag_.error(place_of(lib_.origin, 0, "library") + "the entry document \"" + lib_.entry + "\" is in no volume");
  }

  void check_binding(const KeyBinding& k) {
    const std::string where = place_of(k.origin, 0, "key " + key_name(k.key));
    try {
      if (!k.doc.empty() && k.doc.front() == '@')
        warn_unless_held(k.doc.substr(1), where);
      else if (!known(k.doc))
        diag_.error(where + "key " + key_name(k.key) + " leads to an unknown document \"" + k.doc + "\"");
    } catch (const BuildError& e) {
      diag_.error(where + e.what());
    }
  }

  // The reader finds a plain file in any letter case; one the sources do
  // not hold must be put beside the library by hand, or it is "not found".
  void warn_unless_held(const std::string& name, const std::string& where) {
    if (!plain_names_.count(folded(name)))
      diag_.warning(where + "\"" + name + "\" is named here but is not a plain file of the sources");
  }
};

}  // namespace

void check_library(const Library& lib, SourceDiagnostics& diag) { LibraryCheck(lib, diag).run(); }

}  // namespace hdx
