#include "host/main/program_main.h"
#include "scroller/program.h"

int main(int argc, char** argv) { return host::ProgramMain(argc, argv, scroller::ScrollerProgram()); }
