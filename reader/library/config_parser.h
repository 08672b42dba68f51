// The lines and words of a configuration file, read for Library::read_config.
// Lines are read in pieces of at most 127 characters; empty and blank lines
// do not count. Keywords ignore letter case (A-Z only); a word is taken up
// to a blank, or between double quotes. Any fault ends in the fatal error
// "Invalid configuration file."
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "reader/library/library_config.h"
#include "reader/service/service.h"

namespace lumo {

class ConfigParser {
 public:
  ConfigParser(Service& service, InputFile& file) : service_(service), file_(file) {}

  // The next line that is not empty once its line ends and trailing blanks are cut.
  void next_line();
  // True, and the keyword passed over, when the rest of the line begins with it.
  bool keyword(std::string_view word);
  void require(std::string_view word);
  std::string word();
  std::uint16_t number();
  // "keydefs" on the current line starts a block of key definitions, put at
  // the front of `keys`; the line after "endkeydefs" becomes current.
  void key_block(std::vector<KeyDef>& keys);

 private:
  std::string_view rest() const { return std::string_view(line_).substr(pos_); }

  Service& service_;
  InputFile& file_;
  std::string line_;
  std::size_t pos_ = 0;
};

}  // namespace lumo
