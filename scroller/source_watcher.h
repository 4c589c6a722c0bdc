// Watches a content set's source directory for saves: inotify where the
// system has it, else a look at the files' modification times every 50 ms
// of wall-clock time.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace scroller {

class SourceWatcher {
public:
    enum class Mode { kNotify, kPoll };  // kNotify falls back to kPoll where inotify fails
    explicit SourceWatcher(std::filesystem::path directory, Mode mode = Mode::kNotify,
                           std::chrono::milliseconds pollInterval = std::chrono::milliseconds(50));
    ~SourceWatcher();
    SourceWatcher(const SourceWatcher&) = delete;
    SourceWatcher& operator=(const SourceWatcher&) = delete;

    // True once after the sources changed; never blocks.
    bool changed();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace scroller
