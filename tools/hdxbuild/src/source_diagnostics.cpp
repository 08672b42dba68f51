#include "source_diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "hdx/cp437.h"
#include "hdx/cp437_fold.h"

namespace hdx {
namespace {

// Letters keep their errors: "Łódź" shown as "Lodz" changes a word, where a
// curly quote shown straight changes nothing the reader of the text needs.
// Combining marks belong to the letter before them.
bool is_letter_or_mark(char32_t c) {
  if (c >= 0x0300 && c <= 0x036F) return true;
  const std::string name = describe_character(c);
  return name.find(" LETTER ") != std::string::npos || name.find(" LIGATURE ") != std::string::npos;
}

// The nearest form the fold table gives a character the code page lacks
// (which may be nothing, as for a soft hyphen).
struct Nearest {
  bool known = false;
  std::string text;
};
Nearest nearest_form(std::string_view utf8_character) {
  FoldCounts counts;
  std::string text = fold_to_cp437(utf8_character, counts);
  if (counts.mapped == 0) return {};
  return {true, std::move(text)};
}

// The "file:line" a message begins with, to report in the order of the
// files and their lines.
struct Place {
  std::string_view file;
  long line = 0;
};
Place place_in(std::string_view message) {
  for (std::size_t colon = message.find(':'); colon != std::string_view::npos; colon = message.find(':', colon + 1)) {
    std::size_t end = colon + 1;
    long line = 0;
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') {
      if (line < 100000000) line = line * 10 + (message[end] - '0');  // a folder's name may hold any digits
      ++end;
    }
    if (end > colon + 1 && end < message.size() && message[end] == ':') return {message.substr(0, colon), line};
  }
  return {message, 0};
}

}  // namespace

SourceErrors::SourceErrors(std::vector<std::string> messages, std::size_t total)
    : BuildError([&] {
        std::string all;
        for (const auto& m : messages) all += (all.empty() ? "" : "\n") + m;
        return all;
      }()),
      messages_(std::move(messages)),
      total_(total) {}

std::vector<std::string> SourceNotes::lines() const {
  std::vector<std::string> out;
  for (const auto& w : warnings) out.push_back("warning: " + w);
  if (mapped)
    out.push_back(std::to_string(mapped) + (mapped == 1 ? " character" : " characters") +
                  " of typographic punctuation or spacing replaced by the plain form code page 437 has");
  if (tabs)
    out.push_back("warning: " + std::to_string(tabs) + (tabs == 1 ? " tab" : " tabs") +
                  " in document text expanded to blanks at 8-column stops");
  return out;
}

void SourceDiagnostics::error(std::string message) {
  ++total_;
  if (errors_.size() < SourceErrors::kMostErrors) errors_.push_back(std::move(message));
}

void SourceDiagnostics::throw_if_failed() const {
  if (!failed()) return;
  std::vector<std::string> shown = errors_;
  std::stable_sort(shown.begin(), shown.end(), [](const std::string& a, const std::string& b) {
    const Place pa = place_in(a), pb = place_in(b);
    return pa.file != pb.file ? pa.file < pb.file : pa.line < pb.line;
  });
  if (total_ > shown.size())
    shown.push_back(std::to_string(total_ - shown.size()) + " more errors not shown (" + std::to_string(total_) +
                    " in all)");
  throw SourceErrors(std::move(shown), total_);
}

std::string clean_source_text(std::string_view text, const std::string& file, SourceDiagnostics& diag) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string out;
  out.reserve(text.size());
  // The line and column of a fault are counted only when there is one: the
  // lines up to it from where the last count stopped, the characters (each
  // step of the decoder) from its line's start.
  int line = 1;
  std::size_t counted = 0;     // the line feeds before this are in `line`
  std::size_t line_start = 0;  // the first byte of that line
  auto at = [&](std::size_t pos) {
    for (std::size_t nl; (nl = text.find('\n', counted)) < pos; counted = nl + 1) {
      ++line;
      line_start = nl + 1;
    }
    counted = pos;
    int column = 0;
    for (std::size_t i = line_start; i <= pos; ++column) decode_utf8_at(text, i);
    return file + ":" + std::to_string(line) + ": character " + std::to_string(column) + ": ";
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t ascii_end = ascii_run_end(text, i);
    out.append(text.substr(i, ascii_end - i));
    i = ascii_end;
    if (i == text.size()) break;
    const std::size_t start = i;
    const long cp = decode_utf8_at(text, i);
    if (cp < 0) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", unsigned(static_cast<unsigned char>(text[start])));
      diag.error(at(start) + "the byte " + byte + " is not UTF-8 (sources are UTF-8 text)");
      out.push_back('?');
      continue;
    }
    const auto c = char32_t(cp);
    if (cp437_has(c)) {
      out.append(text.substr(start, i - start));
      continue;
    }
    const Nearest form = nearest_form(text.substr(start, i - start));
    if (form.known && !is_letter_or_mark(c)) {
      out += form.text;
      diag.mapped();
      continue;
    }
    std::string message = at(start) + describe_character(c) + " has no place in code page 437";
    if (form.known && !form.text.empty()) message += " (its nearest form is \"" + form.text + "\")";
    diag.error(message);
    out.push_back('?');
  }
  return out;
}

std::size_t expand_tabs(std::string& text) {
  if (text.find('\t') == std::string::npos) return 0;
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t tabs = 0;
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\t') {
      ++tabs;
      const std::size_t blanks = 8 - column % 8;
      out.append(blanks, ' ');
      column += blanks;
      continue;
    }
    out.push_back(ch);
    if (ch == '\n')
      column = 0;
    else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)  // UTF-8 continuation bytes add no column
      ++column;
  }
  text = std::move(out);
  return tabs;
}

}  // namespace hdx
