/*
 * Runs the icon command line and returns its exit status.
 */
#include "tools/icon/icon_tool.h"
#include "lib/files/standard_descriptors.h"

int main(int argc, char** argv) {
    xp::OpenClosedStandardDescriptors();
    return xp::icon::Run(argc, argv);
}
