/*
 * Passes the arguments after the program name to RunSpriteTool and returns its result as exit
 * status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/sprite/sprite_tool.h"
#include "lib/files/standard_descriptors.h"

int main(int argc, char** argv) {
    xp::OpenClosedStandardDescriptors();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return xp::sprite::RunSpriteTool(args, std::cout, std::cerr);
}
