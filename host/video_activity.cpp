#include "host/video_activity.h"

namespace host {

VideoActivity::VideoActivity(pc::Machine& machine, pc::Vga& vga) : machine_(machine), vga_(vga) {
    machine_.setVideoMemory(this);
    machine_.setPortObserver(this);
}

VideoActivity::~VideoActivity() {
    machine_.setPortObserver(nullptr);
    machine_.setVideoMemory(&vga_);
}

}  // namespace host
