/*
 * Shows frames in a window in two scaling steps. show() copies a frame into a source texture of
 * the same size; draw() enlarges it by whole factors into a second texture and then fits that into
 * a 4:3 area of the window. Both textures are kept between frames and remade only when their sizes
 * change. Since the source texture holds the last frame, redraw() can repaint without a new one.
 * open() has to succeed before anything is drawn.
 */
#include "host/sdl_display.h"

#include <SDL2/SDL.h>

#include <string>

namespace host {

// Textures belong to the renderer and the renderer to the window, so they go in that order;
// destroying the renderer first would already free its textures.
SdlDisplay::~SdlDisplay() {
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    if (source_ != nullptr) SDL_DestroyTexture(source_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlDisplay::open(std::string_view title, int scale, bool fullscreen, std::string& error) {
    // Zero or less asks for an automatic scale, taken from the usable area of the first display,
    // or 2 if that cannot be read.
    if (scale <= 0) {
        SDL_Rect usable{};
        scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? LargestScaleThatFits(usable.w, usable.h) : 2;
    }
    // A string_view need not end in a null character, which SDL_CreateWindow requires.
    const std::string name(title);
    fullscreen_ = fullscreen;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kBaseWidth,
                               scale * kBaseHeight, flags);
    if (window_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kBaseWidth, kBaseHeight);
    // Render targets are asked for because draw() enlarges into a texture. The software renderer
    // is the fallback.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // Paints the window black until the first frame arrives.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

// SDL reports a rate of 0 when it is unknown; that, a failed query and a missing window all give
// 60.
int SdlDisplay::refreshHz() const {
    SDL_DisplayMode mode{};
    if (window_ != nullptr && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

// Makes the texture anew only on a change of size, such as from 320 x 200 to 720 x 400. On failure
// `source_` is null, so redraw() does nothing and the next call tries again.
bool SdlDisplay::prepareSource(int width, int height) {
    if (source_ != nullptr && width == sourceWidth_ && height == sourceHeight_) return true;
    if (source_ != nullptr) SDL_DestroyTexture(source_);
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (source_ == nullptr) return false;
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    sourceWidth_ = width;
    sourceHeight_ = height;
    // No real size equals zero, so the next preparePrescaled() creates a new texture.
    prescaledWidth_ = prescaledHeight_ = 0;  // the prescale depends on the source size
    return true;
}

// With factors of 4 and 5, for example, a 320 x 200 source needs a 1280 x 1000 texture. False
// leaves `prescaled_` null, and draw() then scales in one step.
bool SdlDisplay::preparePrescaled(const Rect& output) {
    const Prescale factor = PrescaleFor(sourceWidth_, sourceHeight_, output);
    const int width = sourceWidth_ * factor.x, height = sourceHeight_ * factor.y;
    if (prescaled_ != nullptr && width == prescaledWidth_ && height == prescaledHeight_) return true;
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (prescaled_ == nullptr) return false;
    // Pixels are already whole blocks at this point, so linear filtering in the last step blends
    // only at their edges.
    SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
    prescaledWidth_ = width;
    prescaledHeight_ = height;
    return true;
}

void SdlDisplay::draw() {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const Rect output = FitFourByThree(outputWidth, outputHeight);
    const SDL_Rect target{output.x, output.y, output.width, output.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (preparePrescaled(output)) {
        SDL_SetRenderTarget(renderer_, prescaled_);
        SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
        // The target must be the window again before the clear, which paints the bars around the
        // picture. The texture needs no clear, as the copy covers all of it.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, prescaled_, nullptr, &target);
    } else {
        // No render targets: plain nearest-neighbour scaling.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, source_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

void SdlDisplay::show(const pc::RgbFrame& frame) {
    // A frame without a picture leaves the previous one on the screen.
    if (frame.width <= 0 || frame.height <= 0 || !prepareSource(frame.width, frame.height)) return;
    // The pitch is the length of a row in bytes, 320 * 4 = 1280 for a 320-pixel frame; rows follow
    // each other without padding.
    SDL_UpdateTexture(source_, nullptr, frame.pixels.data(), frame.width * static_cast<int>(sizeof(std::uint32_t)));
    draw();
}

void SdlDisplay::redraw() {
    if (source_ != nullptr) draw();
}

void SdlDisplay::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The output size has changed, so the last frame is fitted again at once.
    redraw();
}

}  // namespace host
