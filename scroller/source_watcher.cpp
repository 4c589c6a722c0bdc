/*
 * Tells whether files in a source directory or its fonts/ have changed since the last question.
 * Where inotify can be set up, pending events answer it; otherwise snapshots of times and sizes
 * are compared, at most once per interval. The constructor settles which way is used, and a valid
 * descriptor marks it from then on.
 */
#include "scroller/source_watcher.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <system_error>

#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace scroller {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every regular file of the directory and of fonts/, with its time and size.
std::map<fs::path, std::pair<fs::file_time_type, std::uintmax_t>> Snapshot(const fs::path& directory) {
    std::map<fs::path, std::pair<fs::file_time_type, std::uintmax_t>> files;
    for (const fs::path& dir : {directory, directory / "fonts"}) {
        std::error_code error;
        for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            std::error_code e;
            // A separate error code, so a file that vanishes during the scan does not end the loop
            // over the others.
            if (!it->is_regular_file(e)) continue;
            files[it->path()] = {it->last_write_time(e), it->file_size(e)};
        }
    }
    return files;
}

}  // namespace

struct SourceWatcher::State {
    fs::path directory;
    int inotify = -1;
    std::chrono::milliseconds pollInterval{};
    Clock::time_point nextPoll{};
    decltype(Snapshot({})) files;
};

SourceWatcher::SourceWatcher(fs::path directory, Mode mode, std::chrono::milliseconds pollInterval)
    : state_(std::make_unique<State>()) {
    state_->directory = std::move(directory);
    state_->pollInterval = pollInterval;
#if defined(__linux__)
    // Non-blocking, so that the reading loop in changed() ends once the queue is empty.
    if (mode == Mode::kNotify) state_->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->inotify >= 0) {
        // IN_MOVED_TO catches editors that write a temporary file and rename it over the old one.
        constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
        const bool watched = ::inotify_add_watch(state_->inotify, state_->directory.c_str(), kEvents) >= 0;
        (void)::inotify_add_watch(state_->inotify, (state_->directory / "fonts").c_str(), kEvents);
        // The main directory must be watched, or polling takes over; fonts/ may be missing.
        if (!watched) {
            ::close(state_->inotify);
            state_->inotify = -1;
        }
    }
#else
    (void)mode;
#endif
    // The starting point for polling, so files already there do not count as a change.
    if (state_->inotify < 0) state_->files = Snapshot(state_->directory);
}

SourceWatcher::~SourceWatcher() {
    if (state_->inotify >= 0) ::close(state_->inotify);
}

bool SourceWatcher::changed() {
    if (state_->inotify >= 0) {
        alignas(8) std::array<char, 4096> events;
        bool any = false;
        while (::read(state_->inotify, events.data(), events.size()) > 0) any = true;
        // The loop has drained the queue, so the several events of one save give a single true.
        return any;
    }
    const Clock::time_point now = Clock::now();
    if (now < state_->nextPoll) return false;
    state_->nextPoll = now + state_->pollInterval;
    auto files = Snapshot(state_->directory);
    if (files == state_->files) return false;
    // The new snapshot becomes the base, so one change is reported once.
    state_->files = std::move(files);
    return true;
}

}  // namespace scroller
