/*
 * Describes the end screen's `Run` as program `endpic`, with an awaited key set.
 */
#include "endpic/description.h"

#include "endpic/end_screen.h"

namespace endpic {

host::ProgramDescription Description() {
    return host::DescribeProgram("endpic", {.dosName = "ENDPIC", .run = &Run, .awaitedKey = host::AwaitedKey{}});
}

}  // namespace endpic
