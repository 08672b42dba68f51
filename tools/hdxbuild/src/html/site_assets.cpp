/*
 * Holds the search page's script as one string. On load the script copies the q parameter of the
 * address into the input box, then filters at once, on each input event and on submit. It finds
 * its way by the ids q, status and search, by section.index and ul.outline, and by an .entry label
 * directly inside each list item, so the pages' markup and these names must change together.
 */
#include "html/site_assets.h"

namespace hdx::html {

// filterList passes a hit down through its argument above and up through its return value. With B
// under A, C under B, and D beside A, a hit on B alone keeps A, B and C and hides D. The status
// line counts sections with a hit, not entries: three hits in one index read "Found in 1 index."
std::string_view search_script() {
  // The reader's index search, over the outlines of the page: a line holds
  // the pattern when, from a letter that is the pattern's first (either
  // case), every character folded matches; an entry stays when it holds the
  // pattern, lies above one that does, or below one that does.
  static constexpr std::string_view kScript = R"js(// Filters the index outlines of this page as the words are typed.
(function () {
  'use strict';
  var FOLD = {
    'Ç': 'c', 'ç': 'c',
    'ü': 'u', 'û': 'u', 'ù': 'u', 'Ü': 'u', 'ú': 'u',
    'é': 'e', 'ê': 'e', 'ë': 'e', 'è': 'e', 'É': 'e',
    'â': 'a', 'ä': 'a', 'à': 'a', 'å': 'a', 'Ä': 'a', 'Å': 'a', 'á': 'a',
    'ï': 'i', 'î': 'i', 'ì': 'i', 'í': 'i',
    'ô': 'o', 'ö': 'o', 'ò': 'o', 'Ö': 'o', 'ó': 'o',
    'ÿ': 'y', 'ñ': 'n', 'Ñ': 'n'
  };
  var SAME = 'æÆ¢£¥₧ƒªº¿⌐¬½¼¡«»';

  function fold(ch) {
    var c = ch.codePointAt(0);
    if (c < 0x80) return c >= 0x41 && c <= 0x5a ? String.fromCharCode(c + 0x20) : ch;
    if (Object.prototype.hasOwnProperty.call(FOLD, ch)) return FOLD[ch];
    return SAME.indexOf(ch) >= 0 ? ch : null;
  }

  function foldPattern(text) {
    var out = [];
    for (var ch of text) {
      var f = fold(ch);
      if (f === null) break;
      out.push(f);
    }
    return out;
  }

  function holds(text, pattern) {
    var chars = Array.from(text);
    for (var i = 0; i < chars.length; i++) {
      var c = chars[i].codePointAt(0);
      if (c >= 0x80 || String.fromCharCode(c | 0x20) !== pattern[0]) continue;
      var k = 0;
      while (k < pattern.length && i + k < chars.length && fold(chars[i + k]) === pattern[k]) k++;
      if (k === pattern.length) return true;
    }
    return false;
  }

  // Shows or hides the entries of one list; true when one of them holds the pattern.
  function filterList(list, pattern, above) {
    var found = false;
    for (var li of list.children) {
      var label = li.querySelector(':scope > .entry');
      var self = pattern.length > 0 && label !== null && holds(label.textContent, pattern);
      var sub = li.querySelector(':scope > ul');
      var below = sub ? filterList(sub, pattern, above || self) : false;
      li.hidden = pattern.length > 0 && !(above || self || below);
      if (self || below) found = true;
    }
    return found;
  }

  function run(input, status) {
    var pattern = foldPattern(input.value);
    var hits = 0;
    for (var section of document.querySelectorAll('section.index')) {
      var list = section.querySelector('ul.outline');
      var found = list ? filterList(list, pattern, false) : false;
      section.hidden = pattern.length > 0 && !found;
      if (found) hits++;
    }
    if (pattern.length === 0) status.textContent = '';
    else status.textContent = hits > 0 ? 'Found in ' + hits + (hits === 1 ? ' index.' : ' indexes.') : 'Not found.';
  }

  document.addEventListener('DOMContentLoaded', function () {
    var input = document.getElementById('q');
    var status = document.getElementById('status');
    if (!input || !status) return;
    var asked = new URLSearchParams(window.location.search).get('q');
    if (asked) input.value = asked;
    input.addEventListener('input', function () { run(input, status); });
    document.getElementById('search').addEventListener('submit', function (e) {
      e.preventDefault();
      run(input, status);
    });
    run(input, status);
  });
})();
)js";
  // Only the first character of a match must be ASCII; the rest are folded, so "cafe" finds "Café"
  // but "ecole" does not find "École". The pattern is cut at the first character that fold does
  // not know, and an empty pattern shows every entry and clears the status. The view points at
  // static storage and stays valid.
  return kScript;
}

}  // namespace hdx::html
