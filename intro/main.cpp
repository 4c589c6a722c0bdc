#include "host/program_main.h"
#include "intro/intro.h"
#include "intro/sound/bank.h"

int main(int argc, char** argv) { return host::ProgramMain(argc, argv, {"INTRO", &intro::Run, {}, {intro::kBankFileName}}); }
