// The browser module's C interface, called by the page's script (web/player.js).
// One run at a time; a string returned stays valid until the next call that
// returns one (xp_error's until the next xp_start).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/options/key_map.h"
#include "host/options/page_options.h"
#include "host/web/web_programs.h"
#include "host/web/web_run.h"
#include "pc/mixer.h"
#include "pc/types.h"

namespace {

std::unique_ptr<host::WebRun> g_run;
std::string g_text;   // the last string handed out
std::string g_error;  // why the last xp_start refused

const char* Hand(std::string text) {
    g_text = std::move(text);
    return g_text.c_str();
}

pc::Nanoseconds ToNanoseconds(double seconds) {
    return static_cast<pc::Nanoseconds>(seconds * static_cast<double>(pc::kNanosecondsPerSecond));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int xp_program_count() { return static_cast<int>(host::WebPrograms().size()); }

EMSCRIPTEN_KEEPALIVE const char* xp_program_name(int index) {
    const auto programs = host::WebPrograms();
    if (index < 0 || static_cast<std::size_t>(index) >= programs.size()) return Hand("");
    return Hand(std::string(programs[static_cast<std::size_t>(index)].name));
}

EMSCRIPTEN_KEEPALIVE int xp_audio_rate() { return pc::Mixer::kSampleRate; }

// Ends any run and starts `program` with host options one per line. 0, or 2
// with the problem in xp_error()'s line.
EMSCRIPTEN_KEEPALIVE int xp_start(const char* program, const char* optionLines) {
    g_run.reset();
    g_error.clear();
    host::PageStart start = host::ParsePageStart(host::WebPrograms(), program, optionLines);
    if (!start.error.empty()) {
        g_error = start.error;
        return 2;
    }
    try {
        g_run = std::make_unique<host::WebRun>(start.programs, std::move(start.session));
    } catch (const std::invalid_argument& e) {
        g_error = std::string("--opl-core: ") + e.what();
        return 2;
    }
    return 0;
}

// Checks what xp_start would be given without starting: 0, or 2 with the
// problem in xp_error()'s line.
EMSCRIPTEN_KEEPALIVE int xp_check(const char* program, const char* optionLines) {
    g_error = host::ParsePageStart(host::WebPrograms(), program, optionLines).error;
    return g_error.empty() ? 0 : 2;
}

EMSCRIPTEN_KEEPALIVE const char* xp_error() { return g_error.c_str(); }

// Runs virtual time up to `seconds` (or until the run is over).
EMSCRIPTEN_KEEPALIVE void xp_run_to(double seconds) {
    if (g_run) g_run->runTo(ToNanoseconds(seconds));
}

EMSCRIPTEN_KEEPALIVE double xp_seconds() {
    return g_run ? static_cast<double>(g_run->now()) / static_cast<double>(pc::kNanosecondsPerSecond) : 0.0;
}

// 0 no run, 1 running, 2 over.
EMSCRIPTEN_KEEPALIVE int xp_state() { return !g_run ? 0 : g_run->over() ? 2 : 1; }
EMSCRIPTEN_KEEPALIVE int xp_exit_status() { return g_run ? g_run->exitStatus() : 0; }
EMSCRIPTEN_KEEPALIVE const char* xp_end_message() { return Hand(g_run ? g_run->endMessage() : ""); }

// A key by its KeyboardEvent.code; 1 when the PC keyboard has it.
EMSCRIPTEN_KEEPALIVE int xp_key(const char* domCode, int down) {
    const auto key = host::PcKeyForDomCode(domCode);
    if (!key) return 0;
    if (g_run) g_run->key(*key, down != 0);
    return 1;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t xp_frame_serial() { return g_run ? g_run->frameSerial() : 0; }
EMSCRIPTEN_KEEPALIVE int xp_frame_width() { return g_run ? g_run->frameWidth() : 0; }
EMSCRIPTEN_KEEPALIVE int xp_frame_height() { return g_run ? g_run->frameHeight() : 0; }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* xp_frame_rgba() { return g_run ? g_run->frame() : nullptr; }
EMSCRIPTEN_KEEPALIVE void xp_render_now() {
    if (g_run) g_run->renderNow();
}

EMSCRIPTEN_KEEPALIVE const float* xp_audio_samples() { return g_run ? g_run->audio().data() : nullptr; }
EMSCRIPTEN_KEEPALIVE int xp_audio_count() { return g_run ? static_cast<int>(g_run->audio().size()) : 0; }
EMSCRIPTEN_KEEPALIVE void xp_audio_clear() {
    if (g_run) g_run->clearAudio();
}

EMSCRIPTEN_KEEPALIVE const char* xp_text_screen() { return Hand(g_run ? g_run->textScreen() : ""); }

// The caption a viewer reads now (UTF-8, lines apart by newlines); empty when none.
EMSCRIPTEN_KEEPALIVE const char* xp_caption_text() { return Hand(g_run ? g_run->captionText() : ""); }

}  // extern "C"
