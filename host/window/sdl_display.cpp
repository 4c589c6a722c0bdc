#include "host/window/sdl_display.h"

#include <SDL2/SDL.h>

#include "host/window/on_screen_message.h"

#include <cstring>
#include <string>
#include <vector>

namespace host {

SdlDisplay::SdlDisplay() : previous_(std::make_unique<pc::RgbFrame>()) {}

SdlDisplay::~SdlDisplay() {
    if (ownCanvas_ != nullptr) SDL_FreeSurface(ownCanvas_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlDisplay::open(std::string_view title, int scale, bool fullscreen, std::string& error, std::string& note) {
    SDL_Rect usable{0, 0, 0, 0};
    const bool knowDesktop = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const int largest = knowDesktop ? LargestScaleThatFits(usable.w, usable.h) : 2;
    if (scale <= 0) {
        scale = largest;
    } else if (knowDesktop && scale > largest) {
        note = "--scale " + std::to_string(scale) + " does not fit the desktop (" + std::to_string(usable.w) + " x " +
            std::to_string(usable.h) + " usable); the window is --scale " + std::to_string(largest);
        scale = largest;
    }
    const int width = scale * kBaseWidth, height = scale * kBaseHeight;
    const int x = knowDesktop ? usable.x + (usable.w - width) / 2 : SDL_WINDOWPOS_CENTERED;
    const int y = knowDesktop ? usable.y + std::max((usable.h - height) / 2, 0) : SDL_WINDOWPOS_CENTERED;
    // The window's surface straight to the window system (X11: shared
    // memory), not through an OpenGL texture, which is software on many
    // hosts and costs more than all the rest; SDL_FRAMEBUFFER_ACCELERATION
    // in the environment still decides.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const std::string name(title);
    fullscreen_ = fullscreen;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Rect desktop{};
    if (fullscreen && SDL_GetDisplayBounds(0, &desktop) == 0) {
        // Made at the desktop's size, so that it covers it even where no
        // window manager carries out the fullscreen request; the windowed
        // size is for leaving fullscreen.
        window_ = SDL_CreateWindow(name.c_str(), desktop.x, desktop.y, desktop.w, desktop.h, flags);
        if (window_ != nullptr) {
            SDL_SetWindowSize(window_, width, height);
            SDL_SetWindowPosition(window_, x, y);
            windowed_ = SDL_Rect{x, y, width, height};
        }
    } else {
        window_ = SDL_CreateWindow(name.c_str(), x, y, width, height, flags);
    }
    if (window_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kBaseWidth, kBaseHeight);
    if (!prepareCanvas()) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

int SdlDisplay::refreshHz() const {
    SDL_DisplayMode mode{};
    if (window_ != nullptr && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

bool SdlDisplay::prepareCanvas() {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return false;
    if (ownCanvas_ != nullptr) {
        SDL_FreeSurface(ownCanvas_);
        ownCanvas_ = nullptr;
    }
    if (surface_->format->format != SDL_PIXELFORMAT_RGB888) {
        ownCanvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_RGB888);
        if (ownCanvas_ == nullptr) return false;
    }
    area_ = FitFourByThree(surface_->w, surface_->h);
    scaler_.configure(surface_->w, surface_->h, area_);
    hasPrevious_ = false;
    return true;
}

void SdlDisplay::prepare() {
    if (surface_ != nullptr || !prepareCanvas()) return;
    SDL_FillRect(surface_, nullptr, 0);
    if (ownCanvas_ != nullptr) SDL_FillRect(ownCanvas_, nullptr, 0);
    if (SDL_UpdateWindowSurface(window_) != 0) surface_ = nullptr;
}

void SdlDisplay::resized() {
    // Every size event: the drawable may be another size than the last one seen.
    surface_ = nullptr;
}

bool SdlDisplay::show(const pc::RgbFrame& frame) {
    if (surface_ == nullptr && !prepareCanvas()) return false;
    SDL_Surface* canvas = ownCanvas_ != nullptr ? ownCanvas_ : surface_;
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return false;
    const std::vector<RowSpan> spans = scaler_.draw(frame, hasPrevious_ ? previous_.get() : nullptr,
                                                    static_cast<std::uint32_t*>(canvas->pixels), canvas->pitch / 4);
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    if (&frame != previous_.get()) {
        previous_->width = frame.width;
        previous_->height = frame.height;
        std::memcpy(
            previous_->pixels.data(), frame.pixels.data(),
            static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * sizeof(std::uint32_t));
    }
    hasPrevious_ = true;
    if (spans.empty()) return false;
    std::vector<SDL_Rect> rects;
    rects.reserve(spans.size() + 1);
    for (const RowSpan& span : spans) rects.push_back(SDL_Rect{0, span.first, canvas->w, span.count});
    // The picture may have drawn over it: the message again, on top.
    drawMessage(rects);
    flush(rects);
    return true;
}

void SdlDisplay::drawMessage(std::vector<SDL_Rect>& rects) {
    if (message_.empty() || surface_ == nullptr) return;
    SDL_Surface* canvas = ownCanvas_ != nullptr ? ownCanvas_ : surface_;
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return;
    const Rect box = DrawMessage(message_, area_, static_cast<std::uint32_t*>(canvas->pixels), canvas->pitch / 4);
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    if (box.width > 0) rects.push_back(SDL_Rect{box.x, box.y, box.width, box.height});
}

void SdlDisplay::flush(std::vector<SDL_Rect>& rects) {
    if (rects.empty() || surface_ == nullptr) return;
    if (ownCanvas_ != nullptr) {
        for (SDL_Rect& rect : rects) SDL_BlitSurface(ownCanvas_, &rect, surface_, &rect);
    }
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) {
        surface_ = nullptr;  // the surface was lost (resized meanwhile); all again next time
    }
}

void SdlDisplay::setMessage(std::string text) {
    const bool hadMessage = !message_.empty();
    message_ = std::move(text);
    if (surface_ == nullptr && !prepareCanvas()) return;
    if (hadMessage) {
        // What the old message covered comes back from the picture.
        hasPrevious_ = false;
        if (previous_->width > 0) show(*previous_);
        if (!message_.empty() && previous_->width > 0) return;  // show() drew the new one
    }
    std::vector<SDL_Rect> rects;
    drawMessage(rects);
    flush(rects);
}

void SdlDisplay::redraw() {
    if (previous_->width > 0) show(*previous_);
}

void SdlDisplay::setTitle(const std::string& title) {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlDisplay::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    resized();
    if (coveringByHand_) {
        // Back from the desktop-sized window made by hand.
        coveringByHand_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool framed =
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right > 0;
    SDL_Rect desktop{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (fullscreen_ && !framed && display >= 0 && SDL_GetDisplayBounds(display, &desktop) == 0 &&
        (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
        // No window manager framed the window, so likely none runs to carry
        // out SDL's fullscreen request: the window would keep its size while
        // SDL drew for the desktop's, the picture cut off. The window covers
        // the desktop by hand instead, which needs no window manager.
        coveringByHand_ = true;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, desktop.x, desktop.y);
        SDL_SetWindowSize(window_, desktop.w, desktop.h);
        return;
    }
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen_ && windowed_.w > 0) {
        // Out of a fullscreen the run started in: where no window manager
        // carries that out either, the window is put back by hand.
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        windowed_ = {};
    }
}

}  // namespace host
