/*
 * Reads the command line and brings the reader up. parse_options only fills an Options;
 * Startup::run then finds the library, loads colours and configuration, prepares the screen and
 * keys, opens the first document and enters the command loop. The order matters because later
 * steps use what earlier ones set, such as the folders chosen by locate_library.
 */
#include "reader/control/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/state_dirs.h"
#include "reader/control/long_options.h"
#include "reader/reader.h"

namespace lumo {

ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  for (const std::string& arg : args) {
    if (arg.starts_with("--")) {
      if (!apply_long_option(arg, parsed.options)) {
        parsed.invalid_option = arg;
        return parsed;
      }
    } else if (arg.starts_with('/') && names_library_file(arg)) {
      // Tested before the one-letter options, as an absolute path would otherwise be read as an
      // option. A later library name replaces an earlier one.
      parsed.options.base_name = arg;
    } else if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
      const char letter = arg.size() > 1 ? arg[1] : '\0';
      if (letter == 's' || letter == 'S') {
        // A toggle, so giving it twice cancels it.
        parsed.options.retrace_wait = !parsed.options.retrace_wait;
      } else if (letter == 'c' || letter == 'C') {
        // The name is joined to the letter: "-cmy.hdx" gives "my.hdx".
        parsed.options.color_file_name = arg.substr(2);
        parsed.options.color_file_given = true;
      } else {
        parsed.invalid_option = arg;
        return parsed;
      }
    } else {
      parsed.options.base_name = arg;
    }
  }
  return parsed;
}

std::string invalid_option_message(const std::string& argument) {
  return "Invalid program option: \"" + argument + "\"\n";
}


std::string Startup::locate_library() {
  const std::string& name = options_.base_name;
  if (name.size() > Library::kMaxBaseName) {
    r_.service.set_exit_note("lumo: the library name \"" + name + "\" is too long: " + std::to_string(name.size()) +
                             " characters, at most " + std::to_string(Library::kMaxBaseName) + "\n");
    return {};
  }
  FileSystem& files = r_.pc.files();
  // A library reachable as given wins over the library path, and the empty result tells run that
  // no path configuration is used.
  if (files.resolve(name + ".cfg") || files.resolve(name)) return {};
  const auto found = library_path_.find(name);
  if (!found) {
    r_.service.set_exit_note(library_path_.not_found_note(name));
    return {};
  }
  // The user's own files of a library on the path never go beside it.
  if (!found->user_folder.empty()) {
    LibraryPath::make_folder(found->user_folder);
    files.set_user_dir(found->user_folder);
    // Only a name not given by -c moves to the user folder; one the user typed is kept as it
    // stands.
    if (!options_.color_file_given) options_.color_file_name = found->user_folder + "/" + options_.color_file_name;
  }
  return found->config_path;
}

void Startup::run(const Options& options) {
  options_ = options;
  // Comes before load_colors because it can change color_file_name.
  const std::string found_on_path = locate_library();
  if (options_.retrace_wait) r_.video.flip_retrace_wait();
  r_.colors.load_colors(options_.color_file_name);
  r_.video.screen_init();
  r_.library.read_config(options_.base_name, found_on_path);
  r_.library.use_name_record(library_state_path("names", r_.library.config_path()));

  // The configuration refuses entry names that do not fit; cut all the same
  // so that this buffer can never be overrun.
  const std::string& entry = r_.library.config().entry;
  first_doc_name_.fill('\0');
  std::memcpy(first_doc_name_.data(), "**", 2);
  // Of the 64 bytes, two hold "**" and one the closing NUL, leaving 61 for the entry name: "intro"
  // becomes "**intro".
  std::memcpy(first_doc_name_.data() + 2, entry.data(), std::min(entry.size(), first_doc_name_.size() - 3));

  r_.buffers.init();
  // Has to precede main_control, since until then the dispatch array holds null commands.
  r_.control.build_key_dispatch();
  r_.control.set_cursor_follows(options.cursor_follows);
  r_.pc.set_mouse(options.mouse);
  r_.video.clear_screen();
  r_.screen.win_clear();
  r_.screen.show_message("");
  const bool resumed = options.resume && r_.saved_place.resume();
  // The entry document is opened when resuming was not asked for or failed, so a lost place still
  // leads to a document.
  if (!resumed && !r_.navigator.open_named(first_doc_name_.data()))
    r_.service.internal_error("main", 260, "can't get first document");
  // Shown after the line was cleared and the document opened; the next key clears it.
  if (options.resume && !resumed) r_.screen.show_message("Could not return to where you left off.");
  r_.control.main_control();
  r_.service.internal_error("main", 285, "main: unexpected return from main_control");
}

}  // namespace lumo
