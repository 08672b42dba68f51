// File names of the site's pages, safe on every file system: small ASCII
// letters, digits and "-" only, at most 48 of them, no name that Windows
// keeps for a device, unique without regard to case ("Cats" -> cats.html, a
// second "cats" -> cats-2.html), and none that the site itself uses.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace hdx::html {

class PageNames {
 public:
  PageNames();
  // Claims a file name for a page named `name` (UTF-8); "index" gives the
  // entry page its own name.
  std::string claim(std::string_view name);
  std::string claim_entry();

 private:
  std::set<std::string> taken_;
};

}  // namespace hdx::html
