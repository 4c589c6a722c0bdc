// The DOS screen that the showcase starts from when it runs on its own: a
// session on the magazine's disk (a directory listing, the read-me, then the
// scroller typed at the prompt), so that its opening effect takes down a
// full screen of text. Written through the BIOS before the program starts,
// as DOS and the user would have left it; the program reads it as it finds it.
#pragma once

namespace pc {
class Machine;
}

namespace scroller {

void ShowDiskSession(pc::Machine& machine);

}  // namespace scroller
