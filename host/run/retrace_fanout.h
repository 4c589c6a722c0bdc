// One vertical retrace to several listeners (the window's presenter, the
// run's captures, the window's hotkey recordings), in the order added.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "pc/vga.h"

namespace host {

class RetraceFanout final : public pc::RetraceListener {
public:
    static constexpr std::size_t kMaxListeners = 4;

    void add(pc::RetraceListener* listener) {
        if (listener != nullptr && count_ < kMaxListeners) listeners_[count_++] = listener;
    }
    void onRetrace() override {
        for (std::size_t i = 0; i < count_; ++i) listeners_[i]->onRetrace();
    }

private:
    std::array<pc::RetraceListener*, kMaxListeners> listeners_{};
    std::size_t count_ = 0;
};

}  // namespace host
