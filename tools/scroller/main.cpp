/*
 * Passes the arguments after the program name to RunScrollerTool and returns its result as the
 * exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "lib/files/standard_descriptors.h"
#include "tools/scroller/scroller_tool.h"

int main(int argc, char** argv) {
    xp::OpenClosedStandardDescriptors();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return xp::scroller_tool::RunScrollerTool(args, std::cout, std::cerr);
}
