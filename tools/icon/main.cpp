#include "lib/files/standard_descriptors.h"
#include "tools/icon/icon_tool.h"
#include "tools/tool_version.h"

int main(int argc, char** argv) {
    xp::OpenClosedStandardDescriptors();
    if (xp::PrintedToolVersion(argc, argv, "xp_icon")) return 0;
    return xp::icon::Run(argc, argv);
}
