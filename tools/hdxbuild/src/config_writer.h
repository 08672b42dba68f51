// The configuration file, one keyword line each, CR LF line ends:
//
//   Config
//   entry Main
//   keydefs                    (optional)
//   315 **Help
//   endkeydefs
//   domain manuals             (any number of domain blocks)
//   entry Contents
//   keydefs ... endkeydefs     (optional)
//   volumes
//   1 man1.ddb_packed
//   endvolumes
//   enddomain
//   endconfig
//
// A word with blanks is written between double quotes.
#pragma once

#include <string>

#include "hdx/library.h"

namespace hdx {

// Throws BuildError for a word that cannot be written (a double quote in a
// word that needs quoting) or a line over 127 characters.
std::string config_text(const Library& lib);

}  // namespace hdx
