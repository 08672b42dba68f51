/*
 * Collects volumes, a help page and warnings into one library with a single domain, and writes it
 * at the end. Volume files are first named as packed; a volume that turns out not to compress is
 * renamed when the write fails, and the write is tried again. The fold and name counters are
 * shared with the importer, so the summary makes sense only after the texts are converted.
 */
#include "import/imported_library.h"

#include <iostream>

#include "import/text_markup.h"

namespace hdx {

ImportedLibrary::ImportedLibrary(std::string domain) { domain_ = &lib_.add_domain(std::move(domain), ""); }

Volume& ImportedLibrary::add_volume(std::string_view stem) {
  std::string base;
  for (char c : stem) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (base.size() < kMaxFileStem) base.push_back(keep ? c : '-');
  }
  if (base.empty()) base = "volume";
  std::string file = base;
  // A second "dir" becomes dir-2 and a third dir-3. The base is shortened to make room for the
  // suffix, so the result stays within kMaxFileStem.
  for (int n = 2; files_.count(file); ++n) {
    const std::string suffix = "-" + std::to_string(n);
    file = base.substr(0, kMaxFileStem - suffix.size()) + suffix;
  }
  files_.insert(file);
  // Volume numbers are 16 bits wide: counting from 1000, the last one is 65535.
  if (kFirstVolume + domain_->volumes.size() > 0xFFFF) throw BuildError("more volumes than volume numbers");
  const auto number = uint16_t(kFirstVolume + domain_->volumes.size());
  return domain_->add_volume(number, file + ".ddb_packed");
}

void ImportedLibrary::add_help(Volume& volume, const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += guard_line_start(display_text(expand_tabs(l), folds_)) + "\n";
  // The title line is the only highlighted one: it stays at the top.
  if (!lines.empty()) text = "[" + text.substr(0, text.find('\n')) + "]" + text.substr(text.find('\n'));
  volume.add_document(Document{.name = name, .kind = Kind::Text, .text = std::move(text)});
  lib_.keys.push_back(KeyBinding{.key = key_code("F1"), .doc = "**" + name});
}

std::filesystem::path ImportedLibrary::write(const ImportOutput& out) {
  // Each further round has turned one more packed volume into a plain one.
  for (;;) {
    try {
      return write_imported_library(lib_, out);
    } catch (const BuildError& e) {
      // The failing volume is known only from the error's text: it must begin with the file name
      // and ": " and contain "compress". Other errors go on to the caller.
      const std::string what = e.what();
      Volume* packed = nullptr;
      for (Volume& v : domain_->volumes)
        if (v.packed() && what.rfind(v.file + ": ", 0) == 0) packed = &v;
      if (!packed || what.find("compress") == std::string::npos) throw;
      const std::string plain = packed->file.substr(0, packed->file.find(".ddb_packed")) + ".ddb";
      warn(packed->file + " does not compress enough to be packed; written plain as " + plain);
      packed->file = plain;
    }
  }
}

void ImportedLibrary::warn(const std::string& message) {
  std::cerr << "hdxbuild: warning: " << message << "\n";
  ++warnings_;
}

std::string ImportedLibrary::fold_summary() const {
  std::string s = std::to_string(folds_.mapped) + " characters mapped to code page 437";
  if (folds_.unmapped + folds_.malformed)
    s += ", " + std::to_string(folds_.unmapped + folds_.malformed) + " shown as ?";
  if (names_.changed()) s += "; " + std::to_string(names_.changed()) + " document names cut or numbered to fit";
  return s;
}

}  // namespace hdx
