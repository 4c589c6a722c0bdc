// Writes a captured FM register stream as a DOSBox Raw OPL file, version 2.0.
//
//  offset  size  field
//  0       8     "DBRAWOPL"
//  8       2+2   version 2.0 (major, minor)
//  12      4     length: register/value pairs in the data, delays included
//  16      4     length in milliseconds
//  20      1     hardware type 0 (OPL2)
//  21      1     format 0 (pairs interleaved), 22: compression 0
//  23      1     short delay code: pair (FFh, n) waits n + 1 ms
//  24      1     long delay code: pair (FEh, n) waits (n + 1) x 256 ms
//  25      1     codemap length, then the codemap: code k stands for that register
//  26+n    ...   data: pairs (code, value) and delay pairs
//
// Times are rounded to whole milliseconds from power-on and each delay is the
// difference of two rounded times, so rounding never accumulates. Writes to
// addresses that are not YM3812 registers change nothing on the chip and are
// left out; the chip's 123 registers fit the 127 codes a codemap can hold.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "pc/opl.h"

namespace host {

// False with a one-line reason in `error` when the file cannot be written; a
// file is never left half-written.
bool WriteDro(const std::filesystem::path& path, std::span<const pc::OplWrite> writes, std::string& error);

}  // namespace host
