// Session::screenshotAt apart from the rest of the session: it is the one
// part that writes PNG files, and the browser build runs sessions without it.
#include <utility>

#include "host/capture/screenshot.h"
#include "host/run/session.h"

namespace host {

void Session::screenshotAt(double seconds, std::filesystem::path file, CaptureSize size) {
    at(seconds, [this, file = std::move(file), size](pc::Machine& m) {
        std::string error;
        if (!SaveScreenshot(m.vga(), file, error, size)) errors_.push_back(error);
    });
}

}  // namespace host
