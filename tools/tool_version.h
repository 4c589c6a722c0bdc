// --version for the converters: the same "NAME VERSION" line the programs print.
#pragma once

#include <iostream>
#include <string_view>

#ifndef XP_VERSION
#define XP_VERSION "0.0.0"
#endif

namespace xp {

// Prints the line when any argument is --version; whether it did.
inline bool PrintedToolVersion(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::cout << name << " " XP_VERSION "\n";
            return true;
        }
    }
    return false;
}

}  // namespace xp
