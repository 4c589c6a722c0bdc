/*
 * Passes the command line, without the program name, to RunSpriteTool and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/sprite/sprite_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return xp::sprite::RunSpriteTool(args, std::cout, std::cerr);
}
