// The LZ decoder as it was before its fast loop went over to one turn per
// match: the reference that the reader's decoder must agree with, byte for
// byte and in every refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lumo::testing {

std::optional<std::size_t> reference_lz_decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace lumo::testing
