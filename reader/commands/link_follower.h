// Following the links of the current document: by label, by key, by typed
// label, and the two document functions (1: the exit prompt, 2: back to the
// document before).
#pragma once

#include <cstdint>
#include <string_view>

#include "reader/keyboard/keyboard.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/service/service.h"
#include "reader/text/document.h"

namespace lumo {

class Navigator;
class Viewer;

class LinkFollower {
 public:
  LinkFollower(Document& document, Navigator& navigator, Viewer& viewer, Screen& screen, Video& video,
               Keyboard& keyboard, Service& service)
      : document_(document),
        navigator_(navigator),
        viewer_(viewer),
        screen_(screen),
        video_(video),
        keyboard_(keyboard),
        service_(service) {}

  // Follows the link with the label, which the document must have.
  void golink(std::string_view label);
  // Runs a function target; false when the target is a document.
  bool run_function(const std::uint8_t* target);
  // A typed letter or digit: the link whose label it begins (with a second
  // key for a two-character label), else the labels that are valid.
  void key_link(std::uint16_t key);

 private:
  // Follows an entry: runs its function or opens the document it names.
  void follow(LinkHandle h, std::string_view typed);

  Document& document_;
  Navigator& navigator_;
  Viewer& viewer_;
  Screen& screen_;
  Video& video_;
  Keyboard& keyboard_;
  Service& service_;
};

}  // namespace lumo
