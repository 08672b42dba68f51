// The small library the fuzz targets read: menus, an index, a list, text
// with format and end lines over a packed and a plain volume, plain files,
// a contents list and a user copy, written once into a folder.
#pragma once

#include <string>
#include <vector>

#include "platform/pc.h"

#include "hdx/library.h"

namespace lumo::fuzz {

// The model (its configuration base name is "lib").
hdx::Library small_library();

// Writes it into dir (once per process); the configuration is dir/lib.cfg.
void write_small_library(const std::string& dir);

// Starts a fresh reader on the library written in the work folder and runs
// the keys until they are used up or the reader ends.
void run_small_library(const std::vector<KeyCode>& keys);
// The same with keys and mouse reports, each waited for, mouse reporting on.
void run_small_library(const std::vector<Input>& inputs);

}  // namespace lumo::fuzz
