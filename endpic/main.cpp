/*
 * Hands the end screen to the host's program runner as ENDPIC.
 */
#include "endpic/end_screen.h"
#include "host/program_main.h"

int main(int argc, char** argv) { return host::ProgramMain(argc, argv, {.dosName = "ENDPIC", .run = &endpic::Run, .awaitedKey = host::AwaitedKey{}}); }
