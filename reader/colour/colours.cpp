/*
 * Takes the file name and leaves the colour set untouched.
 */
#include "reader/colour/colours.h"

#include "reader/reader.h"

namespace lumo {

void Colours::load_colors(const std::string& file_name) { (void)file_name; }

}  // namespace lumo
