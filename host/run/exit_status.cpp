/*
 * Turns a finished session into what its caller sees: a process status, and text listing the
 * interrupt vectors left changed.
 */
#include "host/run/exit_status.h"

#include <cstdio>

namespace host {
namespace {

std::string FormatFarPtr(pc::FarPtr p) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
    return text;
}

}  // namespace

int ExitStatus(const SessionResult& result, bool outputsWritten) {
    // The order of the checks is the precedence: a run stopped at the time limit with a vector
    // changed gives 3, not 124.
    if (!outputsWritten) return 1;
    if (!result.changedVectors.empty()) return 3;
    if (result.end == SessionEnd::TimeLimit) return 124;
    if (result.end == SessionEnd::PowerOff) return 0;
    return result.exitCode;
}

std::string DescribeVectorChanges(const SessionResult& result) {
    std::string text;
    // A line reads "  INT 08h was F000:FEA5, now 1000:0100"; without changes the text stays empty.
    for (const VectorChange& c : result.changedVectors) {
        char number[8];
        std::snprintf(number, sizeof number, "%02Xh", c.vector);
        text +=
            std::string("  INT ") + number + " was " + FormatFarPtr(c.before) + ", now " + FormatFarPtr(c.after) + "\n";
    }
    return text;
}

}  // namespace host
