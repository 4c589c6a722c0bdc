/*
 * Describes the intro to the host: its DOS name, both entry points, the Escape key with its two
 * earliest times, and the bank's file name.
 */
#include "intro/description.h"

#include "intro/intro.h"
#include "intro/sound/bank.h"

namespace intro {

host::ProgramDescription Description() {
    return host::DescribeProgram(
        "intro",
        {.dosName = "INTRO",
         .run = &Run,
         .runTellingWords = &RunTellingWords,
         .awaitedKey = host::AwaitedKey{0x01, kSceneTwoBegunAtTheSoonestSeconds, kSceneTwoBegunAfterAnEscapeSeconds},
         .dosFiles = {kBankFileName}});
}

}  // namespace intro
