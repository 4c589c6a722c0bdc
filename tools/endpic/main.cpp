/*
 * Hands the arguments after the program name to RunEndpicTool and returns its status, unless a
 * version was printed instead.
 */
#include <iostream>
#include <string>
#include <vector>

#include "lib/files/standard_descriptors.h"
#include "tools/endpic/endpic_tool.h"
#include "tools/tool_version.h"

int main(int argc, char** argv) {
    xp::OpenClosedStandardDescriptors();
    if (xp::PrintedToolVersion(argc, argv, "xp_endpic")) return 0;
    const std::vector<std::string> args(argv + 1, argv + argc);
    return xp::endpic::RunEndpicTool(args, std::cout, std::cerr);
}
