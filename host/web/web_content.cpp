// The page's own content sets: the checks of a scroll script as the page's
// greeting panel shows them, and the showcase's blocks written into the
// module's file system, for a greeting laid over them (then run with
// --content DIR like any directory).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "scroller/content.h"
#include "scroller/content_check.h"
#include "scroller/data/content_sets.h"

namespace {

std::string g_findings;

bool Write(const std::string& file, std::span<const std::uint8_t> bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

extern "C" {

// What the checker says of a script block: one line per finding in script
// order, "OFFSET\tSEVERITY\tPHRASE" (OFFSET the byte it points at, SEVERITY
// "error", "warning" or "note"), and "-1\terror\tPHRASE" when the block is refused.
EMSCRIPTEN_KEEPALIVE const char* xp_script_findings(const std::uint8_t* bytes, int size) {
    const std::span<const std::uint8_t> script(bytes, size > 0 ? static_cast<std::size_t>(size) : 0);
    g_findings.clear();
    if (const std::string fault = scroller::BlockFault(scroller::Block::kScript, script); !fault.empty()) {
        g_findings += "-1\terror\t" + fault + "\n";
    }
    if (script.size() <= scroller::BlockMaxBytes(scroller::Block::kScript)) {
        for (const scroller::ScriptFinding& f : scroller::FindDrawnCommands(script)) {
            g_findings += std::to_string(f.offset) + "\t" + std::string(scroller::SeverityName(f.severity)) + "\t" +
                f.message + "\n";
        }
    }
    return g_findings.c_str();
}

EMSCRIPTEN_KEEPALIVE int xp_script_max_bytes() {
    return static_cast<int>(scroller::BlockMaxBytes(scroller::Block::kScript));
}

// The showcase's blocks but its script into `directory` (which exists): 0,
// or 1 when one cannot be written.
EMSCRIPTEN_KEEPALIVE int xp_write_showcase(const char* directory) {
    const scroller::Content& c = scroller::ShowcaseContent();
    const std::string dir = std::string(directory) + "/";
    const bool written = Write(dir + "config.bin", scroller::EncodeEngineConfig(c.config)) &&
        Write(dir + "tune.bin", c.tune) && Write(dir + "fonts.bin", c.fonts) && Write(dir + "palette.bin", c.palette) &&
        Write(dir + "picture.bin", c.picture);
    return written ? 0 : 1;
}

}  // extern "C"
