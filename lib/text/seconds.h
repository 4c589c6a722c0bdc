// Seconds of virtual time as text: for messages ("powered off at 2.5 s") and,
// exactly, for values that are read back (a settings file's "keys = 0.1:esc").
#pragma once

#include <string>

namespace xp {

// Six significant digits at most, as printf's %g: "2.5", "0.333333", "1e+10".
std::string SecondsText(double seconds);

// The shortest text that reads back as the same number: "0.1", "2.25", "0.30000000000000004".
std::string ExactSecondsText(double seconds);

}  // namespace xp
