// The window: a 4:3 picture of what the VGA shows, sharp (whole-factor
// nearest-neighbour enlargement, then linear filtering to the window's size),
// black bars where the window is not 4:3; fullscreen on the desktop's mode.
#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <string>
#include <string_view>

#include "host/display_geometry.h"
#include "pc/vga.h"

namespace host {

class SdlDisplay {
public:
    SdlDisplay() = default;
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // SDL's video subsystem must be initialised. scale 0: the largest that fits.
    bool open(std::string_view title, int scale, bool fullscreen, std::string& error);

    void show(const pc::RgbFrame& frame);  // upload and present
    void redraw();                         // present the last frame again
    void toggleFullscreen();
    int refreshHz() const;

private:
    bool prepareSource(int width, int height);
    bool preparePrescaled(const Rect& output);
    void draw();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* source_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    int prescaledWidth_ = 0, prescaledHeight_ = 0;
    bool fullscreen_ = false;
};

}  // namespace host
