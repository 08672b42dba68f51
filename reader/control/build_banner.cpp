// The build banner of Alt-V, from the stamp fixed when the reader is built.
#include <array>
#include <cstdio>

#include "build_stamp.h"
#include "reader/reader.h"

namespace lumo {

namespace {
constexpr char kBuildName[] = "LUMO";
}  // namespace

void CommandLoop::show_build_banner() {
  std::array<char, 60> banner{};
  std::snprintf(banner.data(), banner.size(), "%s created %s at %s", kBuildName, stamp::kBuildDate, stamp::kBuildTime);
  r_.screen.show_message(banner.data());
}

}  // namespace lumo
