// The text dump: the 80 x 25 text page at the end of a run, for scripts and
// tests. Format (UTF-8, LF line ends; see README.md):
//
//   xp-text-dump 1
//   mode 03
//   cursor row 2 column 2 visible
//   characters
//   <25 lines of exactly 80 characters, code page 437 as Unicode>
//   attributes
//   <25 lines of 80 two-digit hex attributes separated by spaces>
//
// The mode is the BIOS video mode in hex; the cursor is 1-based, row first,
// then "visible" or "hidden".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pc/vga.h"

namespace host {

std::string FormatTextDump(const pc::TextScreen& screen, std::uint8_t videoMode);
// Written through lib/files/output_file.h; false with a one-line `error` on failure.
bool WriteTextDump(const std::filesystem::path& file, const pc::TextScreen& screen, std::uint8_t videoMode,
                   std::string& error);

}  // namespace host
