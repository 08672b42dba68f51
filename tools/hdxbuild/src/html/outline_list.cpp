/*
 * Turns a flat run of levels into nested lists. add leaves its item open so that a deeper entry's
 * list can sit inside it; a later add or finish closes it.
 */
#include "html/outline_list.h"

#include <algorithm>
#include <utility>

namespace hdx::html {

void OutlineList::add(int level, const std::string& item) {
  const std::size_t depth = std::size_t(std::clamp(level, 0, 9)) + 1;
  if (open_.empty()) push();
  while (open_.size() > depth) pop();
  while (open_.size() < depth) {
    // Level 0 followed by level 2 needs three open lists; the middle one gets this empty item to
    // hold the third.
    if (!open_.back()) out_ += "<li>";
    open_.back() = true;
    push();
  }
  if (open_.back()) out_ += "</li>\n";
  out_ += "<li>" + item;
  open_.back() = true;
}

std::string OutlineList::finish() {
  while (!open_.empty()) pop();
  return std::exchange(out_, {});
}

void OutlineList::push() {
  out_ += open_.empty() ? "<ul class=\"outline\">\n" : "\n<ul>\n";
  open_.push_back(false);
}

void OutlineList::pop() {
  if (open_.back()) out_ += "</li>\n";
  out_ += "</ul>";
  open_.pop_back();
  if (open_.empty()) out_ += "\n";
}

}  // namespace hdx::html
