#include "host/run/display_change_watch.h"

namespace host {

VideoActivity::VideoActivity(pc::Machine& machine, pc::Vga&) : machine_(machine) {
    machine_.addVideoObserver(*this);
    machine_.addPortObserver(*this);
}

VideoActivity::~VideoActivity() {
    machine_.removePortObserver(*this);
    machine_.removeVideoObserver(*this);
}

}  // namespace host
