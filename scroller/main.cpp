/*
 * Runs the scroller's program through the host and returns its result.
 */
#include "host/program_main.h"
#include "scroller/studio_program.h"

int main(int argc, char** argv) { return host::ProgramMain(argc, argv, scroller::ScrollerStudioProgram()); }
