// The fixed numbers of the library files.
//
// Volume file (plain, or the unpacked contents of a packed volume; numbers
// big-endian unless marked LE):
//
//   0     12      not read
//   12    4       V = 2 + 4 * slots (volumes have 128 slots, V = 514)
//   16    2       not read
//   18    4*slots name directory: per hash value the LE document offset of
//                 the first entry of its chain, 0 for an empty chain
//   530   ...     the document area; a document offset counts from here
//
// Stored document at 530 + offset (its first bytes are its directory entry):
//
//   0     4       N: length after this field (the document is N + 4 bytes)
//   5     1       status letter, "d" for a deleted user document
//   10    4       L: length of the first record; the name takes L - 36 bytes
//   16    4       document offset of the next entry of the chain, 0 ends it
//   50    L - 36  the name, NUL-terminated
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumo {

inline constexpr std::int32_t DOC_AREA_BASE = 530;
inline constexpr std::int32_t kDirectoryLengthField = 12;
inline constexpr std::int32_t kDirectorySlots = 18;
inline constexpr std::size_t kEntryHeaderSize = 50;
inline constexpr std::size_t kEntryStatus = 5;
inline constexpr std::size_t kEntryRecordLength = 10;
inline constexpr std::size_t kEntryNext = 16;
inline constexpr std::uint32_t kNameRecordOverhead = 36;  // L minus the name's bytes
inline constexpr std::uint8_t kDeletedStatus = 'd';

// The 64-byte target of directory reads; names of up to 63 bytes and a NUL.
inline constexpr std::size_t kDirectoryBufferSize = 64;

// Volume file names and their user twins are built in 40 characters.
inline constexpr std::size_t kMaxVolumeName = 39;
inline constexpr const char* kPackedMarker = ".ddb_packed";
inline constexpr const char* kUserTwinExtension = "usr";

// The users' copies of library documents, which set-up shows in their place.
inline constexpr std::string_view kUserFile = "norvale.usr";

// The handle that stands for the in-memory document.
inline constexpr int MEMDOC_HANDLE = 0x7FFF;
inline constexpr std::size_t kMemdocSize = 4108;

}  // namespace lumo
