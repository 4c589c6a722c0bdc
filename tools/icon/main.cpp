/*
 * Forwards the command line to the icon tool and returns its status.
 */
#include "tools/icon/icon_tool.h"

int main(int argc, char** argv) { return xp::icon::Run(argc, argv); }
