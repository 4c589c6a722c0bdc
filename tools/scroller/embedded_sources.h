// Source files carried by the tool: the starter set's texts, the showcase's
// sources and the built-in picture, as they stand in the repository.
#pragma once

#include <cstdint>
#include <span>

namespace xp::scroller_tool::data {

extern const std::span<const std::uint8_t> StarterReadme;
extern const std::span<const std::uint8_t> StarterConfig;
extern const std::span<const std::uint8_t> StarterScript;
extern const std::span<const std::uint8_t> StarterTune;
extern const std::span<const std::uint8_t> ShowcaseConfig;
extern const std::span<const std::uint8_t> ShowcaseScript;
extern const std::span<const std::uint8_t> ShowcaseTune;
extern const std::span<const std::uint8_t> ShowcaseFont3;
extern const std::span<const std::uint8_t> ShowcaseFont4;
extern const std::span<const std::uint8_t> BuiltinPicturePng;

}  // namespace xp::scroller_tool::data
