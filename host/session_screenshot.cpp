// Session::screenshotAt apart from the rest of the session: it is the one
// part that writes PNG files, and the browser build runs sessions without it.
#include <utility>

#include "host/screenshot.h"
#include "host/session.h"

namespace host {

void Session::screenshotAt(double seconds, std::filesystem::path file) {
    at(seconds, [this, file = std::move(file)](pc::Machine& m) {
        std::string error;
        if (!SaveScreenshot(m.vga(), file, error)) errors_.push_back(error);
    });
}

}  // namespace host
