#include "reader/library/library.h"

#include "reader/reader.h"

namespace lumo {

Library::Library(Reader& r) : r_(r), layer_(r) { install_builtin_records(); }

void Library::install_builtin_records() {
  Domain& user = config_.domains.emplace_front();
  user.name = "user";
  Volume& volume0 = config_.volumes.emplace_front();
  volume0.number = USER_VOLUME;
  volume0.thisdomain = &user;
  user.lastvol.push_back(&volume0);
}

const Volume* Library::find_volume(std::uint16_t number) const {
  for (const Volume& v : config_.volumes)
    if (v.number == number) return &v;
  return nullptr;
}

const KeyDef* Library::find_keydef(const std::vector<KeyDef>& keys, std::uint16_t key) {
  for (const KeyDef& k : keys)
    if (k.key == key) return &k;
  return nullptr;
}

}  // namespace lumo
