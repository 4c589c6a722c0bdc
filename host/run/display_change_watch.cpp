/*
 * Attaches the object to the machine as video and port observer on construction.
 */
#include "host/run/display_change_watch.h"

namespace host {

VideoActivity::VideoActivity(pc::Machine& machine, pc::Vga&)
    : videoWrites_(machine.attachVideoObserver(*this)), portWrites_(machine.attachPortObserver(*this)) {}

}  // namespace host
