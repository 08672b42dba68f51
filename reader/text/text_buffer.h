// One text buffer of the pool: a chunk of whole lines of one document.
//
//   area[0]          guard: always a line feed
//   area[1 ..]       text: the chunk's `length` valid bytes (0..4096)
//   area[1+length]   a line feed closing the valid text
//
// The line feeds on both sides of the valid text stop every forward or
// backward scan for a line end inside the buffer, without a bounds test.
#pragma once

#include <array>
#include <cstdint>

#include "reader/service/docid.h"

namespace lumo {

inline constexpr std::size_t NBUFS = 4;         // buffers in the pool, fixed
inline constexpr std::size_t kChunkMax = 4096;  // valid text bytes a chunk may hold
inline constexpr std::size_t TEXT_AREA = 4097;  // text bytes, the closing line feed included
inline constexpr std::uint8_t kLineFeed = 0x0A;

// The two links of the pool's circular list; the pool head has only these.
struct BufferLinks {
  BufferLinks* next = this;  // toward the newer end; the newest leads to the head
  BufferLinks* prev = this;  // toward the older end; the oldest leads to the head
};

struct TextBuffer : BufferLinks {
  DocId doc;                                       // the document whose chunk this is
  bool at_end = false;                             // the chunk reaches the end of its document
  bool locked = false;                             // never reused while set (nothing sets it)
  std::int32_t start = 0;                          // document offset of the chunk's first byte
  std::uint16_t length = 0;                        // valid text bytes
  std::array<std::uint8_t, 1 + TEXT_AREA> area{};  // guard, then text

  std::uint8_t* text() { return area.data() + 1; }
  const std::uint8_t* text() const { return area.data() + 1; }
  // One past the valid text: the closing line feed.
  const std::uint8_t* text_end() const { return text() + length; }
  std::int32_t end() const { return start + length; }
  bool holds(std::int32_t offset) const { return start <= offset && offset < end(); }
};

}  // namespace lumo
