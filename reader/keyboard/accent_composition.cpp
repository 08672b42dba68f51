/*
 * Looks up typed accent pairs in kAccentTable and tests which keys may begin one.
 */
#include "reader/keyboard/accent_composition.h"

#include <string_view>

#include "platform/key_codes.h"

namespace lumo {

namespace {
constexpr std::string_view kAccentBases = "CueaciAEoyOUNn1?!";
}  // namespace

bool is_accent_base(KeyCode key) {
  // The range test comes before the cast, which would cut the extended code 0x143 to 'C'.
  return key < key::FirstExtended && key != 0 && kAccentBases.find(static_cast<char>(key)) != std::string_view::npos;
}

std::optional<std::uint8_t> compose_accent(KeyCode base, KeyCode mark) {
  for (const AccentEntry& entry : kAccentTable)
    if (entry.base == base && entry.mark == mark) return entry.result;
  return std::nullopt;
}

}  // namespace lumo
