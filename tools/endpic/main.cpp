/*
 * Passes the arguments after the program name to RunEndpicTool and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/endpic/endpic_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return xp::endpic::RunEndpicTool(args, std::cout, std::cerr);
}
