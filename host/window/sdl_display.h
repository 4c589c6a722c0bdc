// The window: a 4:3 picture of what the VGA shows, black bars where the
// window is not 4:3, fullscreen on the desktop's mode. The picture is scaled
// on the CPU by area in one pass (PictureScaler) into the window's own
// surface, and only the rows that changed are scaled and sent: with the
// picture this small that is the cheapest path on every host, and on one
// whose OpenGL is itself software (Xvfb, virtual machines, remote X) by far.
// Runs on the thread that handles the window's events.
#pragma once

#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_surface.h>
#include <SDL2/SDL_video.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/window/display_geometry.h"
#include "host/window/picture_scaler.h"
#include "pc/vga.h"

namespace host {

class SdlDisplay {
public:
    SdlDisplay();
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // SDL's video subsystem must be initialised. scale 0: the largest that
    // fits the usable desktop; a larger one is reduced to it, with `note`
    // saying so.
    bool open(std::string_view title, int scale, bool fullscreen, std::string& error, std::string& note);

    // The window black and its surface made, before the first picture
    // arrives: that first show then only draws.
    void prepare();
    // Draws what changed since the last show; false when nothing did.
    bool show(const pc::RgbFrame& frame);
    // The window's size or contents were lost: the next show draws everything.
    void resized();
    // Draws the last picture shown again (after resized()).
    void redraw();
    void toggleFullscreen();
    // A line over the picture (host/window/on_screen_message.h) until the next
    // call; empty: none, and the picture drawn whole again.
    void setMessage(std::string text);
    void setTitle(const std::string& title);
    int refreshHz() const;

private:
    bool prepareCanvas();
    // The message into the canvas, its rows added to `rects`.
    void drawMessage(std::vector<SDL_Rect>& rects);
    void flush(std::vector<SDL_Rect>& rects);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;    // the window's, valid until its size changes
    SDL_Surface* ownCanvas_ = nullptr;  // 0x00RRGGBB pixels, when the window's surface has another format
    PictureScaler scaler_;
    std::unique_ptr<pc::RgbFrame> previous_;
    bool hasPrevious_ = false;
    bool fullscreen_ = false;
    bool coveringByHand_ = false;
    SDL_Rect windowed_{};  // where the window was before that
    std::string message_;
    Rect area_;  // where the picture goes in the canvas
};

}  // namespace host
