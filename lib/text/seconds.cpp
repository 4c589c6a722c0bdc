/*
 * Formats seconds with printf's %g, in brief for a message or with enough digits to read back
 * equal.
 */
#include "lib/text/seconds.h"

#include <cstdio>
#include <cstdlib>

namespace xp {

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string ExactSecondsText(double seconds) {
    char text[32];
    // 17 significant digits identify any finite double; trying fewer first keeps 0.1 from becoming
    // 0.10000000000000001.
    for (const int digits : {6, 15, 17}) {
        std::snprintf(text, sizeof text, "%.*g", digits, seconds);
        if (std::strtod(text, nullptr) == seconds) break;
    }
    return text;
}

}  // namespace xp
