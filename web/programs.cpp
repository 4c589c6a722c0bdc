// The programs of the browser module: one line each.
#include "endpic/end_screen.h"
#include "host/web_programs.h"
#include "intro/intro.h"
#include "presentation/program_table.h"
#include "scroller/data/content_sets.h"
#include "scroller/program.h"

namespace host {
namespace {

// The three programs at one DOS prompt, the scroller with its showcase.
std::vector<ProgramInfo> Presentation() {
    std::vector<ProgramInfo> programs = presentation::ParseProgramList(presentation::DefaultProgramList()).programs;
    for (ProgramInfo& program : programs) {
        if (program.withContent) program.run = program.withContent(scroller::kShowcaseSet);
    }
    return programs;
}

// The scroller with its showcase unless the page's `content` names another set.
ProgramInfo ShowcaseScroller() {
    ProgramInfo program = scroller::ScrollerProgram();
    program.run = program.withContent(scroller::kShowcaseSet);
    return program;
}

}  // namespace

std::span<const WebProgram> WebPrograms() {
    static const WebProgram programs[] = {
        {"intro", {{"INTRO", &intro::Run}}},
        {"scroller", {ShowcaseScroller()}},
        {"endpic", {{"ENDPIC", &endpic::Run}}},
        {"presentation", Presentation(), true},
    };
    return programs;
}

}  // namespace host
