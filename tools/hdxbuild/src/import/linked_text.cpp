/*
 * Stores lines with numbered placeholders and resolves them only when the document is written.
 * plan_parts first decides where to cut, since the labels depend on which links share a part;
 * write then assigns labels part by part and replaces the placeholders through with_marks. A
 * placeholder's number is an index into targets_, so the same target has one number throughout but
 * may have a different label in each part.
 */
#include "import/linked_text.h"

#include <algorithm>
#include <set>

#include "hdx/cp437_fold.h"
#include "import/text_markup.h"

namespace hdx {
namespace {

constexpr std::string_view kLabelChars = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // Z labels are not counted as links
constexpr std::string_view kDigits = "123456789";
constexpr std::size_t kOneCharLabels = kLabelChars.size() + kDigits.size();
constexpr std::size_t kContinuation = 2;  // links to the parts before and after

// The link numbers of the placeholders in a line, in order.
std::vector<std::size_t> marks_in(std::string_view line) {
  std::vector<std::size_t> ids;
  for (std::size_t at = 0; (at = line.find(char(LinkedText::kMarkOpen), at)) != std::string_view::npos;) {
    std::size_t id = 0;
    // The closing byte ends the number, so digits at the start of the label that follows are not
    // read into it.
    for (++at; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) id = id * 10 + std::size_t(line[at] - '0');
    ids.push_back(id);
  }
  return ids;
}

// Cuts a line of markup into pieces of at most `max` bytes, never inside an
// escape or a character.
std::vector<std::string> cut_line(const std::string& line, std::size_t max) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (line.size() - start > max) {
    std::size_t i = start;
    while (i < line.size()) {
      std::size_t j = i;
      // A backslash and the character after it are measured as one unit, so a cut cannot separate
      // them.
      if (line[j] == '\\' && j + 1 < line.size()) ++j;
      decode_utf8_at(line, j);
      if (j - start > max) break;
      i = j;
    }
    // Moves on by at least one byte, so the loop ends even if a single unit is longer than `max`.
    if (i == start) i = start + 1;
    pieces.push_back(line.substr(start, i - start));
    start = i;
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

}  // namespace

std::vector<std::string> link_labels(std::size_t n) {
  std::vector<std::string> labels;
  // The two label sets are never mixed. With 34 links the last label is "9"; with 35 all have two
  // letters, from "AA" to "BJ".
  if (n <= kOneCharLabels) {
    for (char c : kLabelChars) labels.emplace_back(1, c);
    for (char c : kDigits) labels.emplace_back(1, c);
  } else {
    for (char a : kLabelChars)
      for (char b : kLabelChars) labels.push_back(std::string{a, b});
  }
  labels.resize(std::min(n, labels.size()));
  return labels;
}

std::string LinkedText::mark(const std::string& target) {
  // The map and the vector grow together: the size before the push is the new target's index, and
  // a known target keeps its old number.
  auto [it, fresh] = ids_.emplace(target, targets_.size());
  if (fresh) targets_.push_back(target);
  return std::string(1, char(kMarkOpen)) + std::to_string(it->second) + char(kMarkClose);
}

std::vector<LinkedText::Part> LinkedText::plan_parts(std::size_t room) const {
  std::size_t bytes = 0;
  for (const auto& l : lines_) bytes += l.size() + 2;
  // The two continuation links are reserved only if the text has to be cut. With 3 key links
  // `room` is 53: 53 targets still fit in one part, while 54 lower the budget to 51 a part.
  const bool one_part = targets_.size() <= room && bytes <= kMaxPartBytes;
  const std::size_t budget = one_part ? room : room - std::min(room, kContinuation);

  std::vector<Part> parts(1);
  std::set<std::size_t> in_part;
  std::size_t part_bytes = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto ids = marks_in(lines_[i]);
    std::size_t fresh = 0;
    // Counts distinct links the part does not hold yet; repeated marks to one target cost nothing.
    for (auto id : std::set<std::size_t>(ids.begin(), ids.end())) fresh += in_part.count(id) ? 0 : 1;
    // A part takes at least one line before it may end, so an oversized line cannot produce empty
    // parts.
    if (!one_part && i > parts.back().begin &&
        (in_part.size() + fresh > budget || part_bytes + lines_[i].size() > kMaxPartBytes)) {
      parts.back().end = i;
      parts.push_back(Part{i, i, {}});
      in_part.clear();
      part_bytes = 0;
    }
    // Marks beyond the budget of a single line stay as their text.
    for (auto id : ids)
      if (in_part.size() < budget && in_part.insert(id).second) parts.back().ids.push_back(id);
    part_bytes += lines_[i].size() + 2;
  }
  parts.back().end = lines_.size();
  return parts;
}

std::string LinkedText::with_marks(const std::string& line, const std::map<std::size_t, std::string>& label_of) const {
  std::string out;
  for (std::size_t at = 0; at < line.size();) {
    if (static_cast<unsigned char>(line[at]) != kMarkOpen) {
      out.push_back(line[at++]);
      continue;
    }
    std::size_t id = 0;
    for (++at; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) id = id * 10 + std::size_t(line[at] - '0');
    if (at < line.size()) ++at;  // the closing byte
    // A number without a label, as for a link beyond the part's budget, loses its placeholder and
    // leaves the plain text after it.
    if (auto it = label_of.find(id); it != label_of.end()) out += "<" + it->second + ">";
  }
  return out;
}

std::size_t LinkedText::write(Volume& volume, const Shape& shape, DocumentNames& names) const {
  const auto parts = plan_parts(kMaxLinks - std::min(kMaxLinks, shape.key_links.size()));
  // All names are settled before any part is written, because each part links forward to the next
  // one's name. The first part takes the given name as it stands.
  std::vector<std::string> part_names{shape.name};
  for (std::size_t k = 1; k < parts.size(); ++k)
    part_names.push_back(names.claim(shape.name + " (part " + std::to_string(k + 1) + ")"));

  for (std::size_t k = 0; k < parts.size(); ++k) {
    const Part& p = parts[k];
    const bool has_prev = k > 0, has_next = k + 1 < parts.size();
    const auto labels = link_labels(p.ids.size() + std::size_t(has_prev) + std::size_t(has_next));
    std::map<std::size_t, std::string> label_of;
    Document doc{.name = part_names[k], .kind = shape.kind};
    // Key links come first and use up none of the labels below.
    doc.links = shape.key_links;
    std::size_t next_label = 0;
    auto take_label = [&](const std::string& target) {
      const std::string& label = labels[next_label++];
      doc.links.push_back(Link{.label = Label(label), .target = Target(target)});
      return label;
    };
    std::string prev_label, next_label_text;
    // The order of these calls fixes the labels: in a middle part with three targets, A leads
    // back, B to D are the targets and E leads on. The count passed to link_labels must cover all
    // of them.
    if (has_prev) prev_label = take_label(part_names[k - 1]);
    for (auto id : p.ids) label_of[id] = take_label(targets_[id]);
    if (has_next) next_label_text = take_label(part_names[k + 1]);

    std::string text;
    auto put = [&](const std::string& line) {
      // Lines are cut after the marks are in place, so the limit applies to the final labels, and
      // each piece is guarded because it starts a line of its own.
      for (auto& piece : cut_line(line, kMaxLineBytes)) text += guard_line_start(piece) + "\n";
    };
    for (std::size_t h = 0; h < shape.header.size(); ++h) {
      std::string line = shape.header[h];
      if (h == 0 && parts.size() > 1)
        line += " (part " + std::to_string(k + 1) + " of " + std::to_string(parts.size()) + ")";
      put(line);
    }
    if (has_prev) put("  <" + prev_label + "> Back to part " + std::to_string(k));
    for (std::size_t i = p.begin; i < p.end; ++i) put(with_marks(lines_[i], label_of));
    if (has_next)
      put("  <" + next_label_text + "> Continued in part " + std::to_string(k + 2) + " of " +
          std::to_string(parts.size()));
    doc.text = std::move(text);
    volume.add_document(std::move(doc));
  }
  return parts.size();
}

}  // namespace hdx
