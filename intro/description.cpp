#include "intro/description.h"

#include "intro/intro.h"

namespace intro {

host::ProgramDescription Description() {
    return host::DescribeProgram("intro", {.dosName = "INTRO",
                                           .run = &Run,
                                           .runTellingWords = &RunTellingWords,
                                           .awaitedKey = host::AwaitedKey{0x01, kSceneTwoBegunAtTheSoonestSeconds,
                                                                          kSceneTwoBegunAfterAnEscapeSeconds}});
}

}  // namespace intro
