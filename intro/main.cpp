/*
 * Starts the intro through the host's ProgramMain with the command line and a description. The
 * description's fields repeat those in Description(), so a change to one set belongs in both.
 */
#include "host/program_main.h"
#include "intro/intro.h"
#include "intro/sound/bank.h"

int main(int argc, char** argv) {
    return host::ProgramMain(argc, argv,
                             {.dosName = "INTRO",
                              .run = &intro::Run,
                              .runTellingWords = &intro::RunTellingWords,
                              .awaitedKey = host::AwaitedKey{0x01, intro::kSceneTwoBegunAtTheSoonestSeconds,
                                                             intro::kSceneTwoBegunAfterAnEscapeSeconds},
                              .dosFiles = {intro::kBankFileName}});
}
