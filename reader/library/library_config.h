// The parsed configuration of a library: built once at start, never changed.
// Each list holds its records in the reverse order of the file (every new
// record goes to the front), and lookups take the first match, so for a
// repeated key code or volume number the definition that comes last wins.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace lumo {

inline constexpr std::uint16_t USER_VOLUME = 0;

struct KeyDef {
  std::uint16_t key = 0;  // key code as get_key delivers it (F1 is 315)
  std::string doc;        // the document name the key leads to
};

struct Volume;

struct Domain {
  std::vector<Volume*> lastvol;  // this domain's volumes, last defined first
  std::vector<KeyDef> keys;      // the domain's own bindings, last defined first
  std::string name;
  std::string entry;
};

struct Volume {
  Domain* thisdomain = nullptr;  // the domain in whose block it was defined
  std::uint16_t number = 0;
  std::string name;  // the file name of the volume
};

struct LibraryConfig {
  std::string entry;          // name of the entry document
  std::vector<KeyDef> keys;   // library-wide bindings, last defined first
  std::list<Domain> domains;  // all domains, the built-in "user" domain last
  std::list<Volume> volumes;  // all volumes, the built-in volume 0 last
};

}  // namespace lumo
