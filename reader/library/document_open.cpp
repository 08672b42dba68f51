// Opening the file of a docid as the reader's one open document.

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "reader/library/library.h"
#include "reader/reader.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

constexpr std::uint8_t kEndOfFileMark = 0x1A;
constexpr std::int64_t kMaxFilePosition = std::numeric_limits<std::int32_t>::max();

// The user twin of a volume name: everything after its first "." replaced
// by "usr"; none for a name without a "." or a twin too long for its buffer.
std::optional<std::string> user_twin_name(std::string_view volume_name) {
  const auto dot = volume_name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string twin = std::string(volume_name.substr(0, dot + 1)) + kUserTwinExtension;
  if (twin.size() > kMaxVolumeName) return std::nullopt;
  return twin;
}

}  // namespace

bool Library::volume_file_exists(std::uint16_t number) const {
  const Volume* v = find_volume(number);
  if (v == nullptr || v->name.size() > kMaxVolumeName) return false;
  if (const auto twin = user_twin_name(v->name); twin && r_.pc.files().resolve(*twin)) return true;
  return r_.pc.files().resolve(v->name).has_value();
}

DocHandle Library::open_volume_file(std::string_view volume_name) {
  DocHandle handle;
  // Names that do not fit the 40-character name buffer are refused.
  if (volume_name.size() > kMaxVolumeName) return handle;
  if (const auto twin = user_twin_name(volume_name)) {
    handle.file = r_.pc.files().open_read(*twin);
    if (handle.is_open()) {
      layer_.reset_volume_state();  // the twin is always plain
      return handle;
    }
  }
  handle.file = r_.pc.files().open_read(volume_name);
  if (handle.is_open()) {
    layer_.reset_volume_state();
    layer_.set_packed(volume_name.find(kPackedMarker) != std::string_view::npos);
  }
  return handle;
}

DocHandle Library::open_ref(const DocId& id) {
  switch (id.kind()) {
    case DOCID_MEMORY: {
      if (!layer_.memdoc_exists()) return DocHandle();  // no search has run yet
      layer_.reset_volume_state();
      pending_start_ = 0;
      pending_length_ = layer_.memdoc_length();
      return DocHandle::memory_document();
    }
    case DOCID_PLAIN_FILE: {
      DocHandle handle;
      handle.file = r_.pc.files().open_read(id.file_name());
      if (!handle.is_open()) return handle;
      layer_.reset_volume_state();
      pending_start_ = 0;
      const std::int64_t size = handle.file.size();
      if (size < 0 || size > kMaxFilePosition) r_.service.fatal_error("vudisk", 629, "Disk seek error.");
      // Trailing end-of-file marks are not part of the text.
      std::int64_t length = size;
      for (;;) {
        std::uint8_t last = 0;
        if (length == 0 || !handle.file.seek(length - 1) || handle.file.read(std::span<std::uint8_t>(&last, 1)) != 1)
          r_.service.fatal_error("vudisk", 633, "Disk read error.");
        if (last != kEndOfFileMark) break;
        --length;
      }
      layer_.seek_exact(handle, 0);
      pending_length_ = static_cast<std::int32_t>(length);
      return handle;
    }
    case DOCID_VOLUME: {
      const Volume* v = find_volume(docid_volume(id));
      if (v == nullptr) return DocHandle();
      DocHandle handle = open_volume_file(v->name);
      if (!handle.is_open()) r_.service.open_failed(v->name);
      const std::int64_t start = DOC_AREA_BASE + static_cast<std::int64_t>(docid_offset(id));
      layer_.dir_seek(handle, start);  // a start no file position can name ends here
      const std::int64_t stored = static_cast<std::int64_t>(get_be32(layer_.dir_read(handle, 4).data())) + 4;
      pending_start_ = static_cast<std::int32_t>(start);
      // A stored length that runs past the last file position is cut there,
      // so that it can neither wrap round nor turn into "not limited" (0).
      pending_length_ =
          static_cast<std::int32_t>(std::max<std::int64_t>(1, std::min(stored, kMaxFilePosition - start)));
      return handle;
    }
    default:
      r_.service.internal_error("vudisk", 641, "invalid docid");
  }
}

int Library::select_document(const DocId& id) {
  pending_start_ = 0;
  pending_length_ = 0;
  DocHandle handle = open_ref(id);
  if (!handle.is_open()) return 0;
  layer_.open_document(std::move(handle), pending_start_, pending_length_);
  layer_.doc_seek(0);
  return 1;
}

}  // namespace lumo
