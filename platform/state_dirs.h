// Where the reader keeps its own files: its state (bookmarks, the saved
// place) in $XDG_STATE_HOME/lumo, else ~/.local/state/lumo, and its
// preferences in $XDG_CONFIG_HOME/lumo; never a library's folder.
#pragma once

#include <string>

namespace lumo {

// The reader's state folder; empty when neither XDG_STATE_HOME (an absolute
// path) nor HOME is set.
std::string reader_state_dir();
// The reader's preferences folder: $XDG_CONFIG_HOME/lumo, else
// ~/.config/lumo; empty when neither is set.
std::string reader_config_dir();
// Makes the folder and the folders above it (mode 0700 for new ones); true
// when it exists as a folder afterwards.
bool make_state_dir(const std::string& path);
// The path with symbolic links and "." and ".." resolved; the path itself
// when it cannot be resolved.
std::string real_path(const std::string& path);
// A state file of one library: the state folder's "<kind>-<hash>", the hash
// (64-bit FNV-1a, in hex) of the configuration file's real path; empty when
// there is no state folder or no configuration path.
std::string library_state_path(const std::string& kind, const std::string& config_path);

}  // namespace lumo
