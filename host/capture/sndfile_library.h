// libsndfile and the codec libraries it brings, loaded at the first audio
// file written rather than at every start.
#pragma once

#include <sndfile.h>

namespace host {

struct SndfileLibrary {
    decltype(&sf_open_virtual) openVirtual = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_error_number) errorNumber = nullptr;
    decltype(&sf_command) command = nullptr;
    decltype(&sf_write_short) writeShort = nullptr;
    decltype(&sf_close) close = nullptr;
};

// Loaded once; throws std::runtime_error when the library cannot be loaded.
const SndfileLibrary& Sndfile();

}  // namespace host
