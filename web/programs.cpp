// The programs of the browser module: one line each.
#include "endpic/end_screen.h"
#include "host/web_programs.h"
#include "intro/intro.h"
#include "scroller/program.h"

namespace host {

std::span<const WebProgram> WebPrograms() {
    static const WebProgram programs[] = {
        {"intro", {"INTRO", &intro::Run}},
        {"scroller", scroller::ScrollerProgram()},
        {"endpic", {"ENDPIC", &endpic::Run}},
    };
    return programs;
}

}  // namespace host
