// config.txt: the engine configuration as "key = value" lines over the
// built-in values.
//
//   text_exit_effect = 0..3        entry_effect = 0..10    exit_effect = 0..10
//   slot N = first, last, delay, mode, counter     (N 0-15, each 0-255)
//   font N = height, selector                      (N 0-7, each 0-65535)
//   font_plane_access = II:VV II:VV II:VV II:VV II:VV   (hex; two sequencer
//   text_mode_access  = ...                              then three graphics-
//                                                        controller pairs)
//
// '#' starts a comment; blank lines are ignored; a key may be given once.
#pragma once

#include <string>
#include <string_view>

#include "scroller/content.h"

namespace scroller::source {

// Throws SourceError naming file and line.
scroller::EngineConfig ParseConfigSource(std::string_view text, const std::string& file);

}  // namespace scroller::source
