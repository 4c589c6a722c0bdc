// A displayed picture as the machine thread hands it to the capture workers:
// in mode 13h the frame buffer's indexes and the colour of each index, in
// text mode the 720 x 400 picture. Pictures live in a small pool allocated
// once; a handle keeps one in use, and the last handle let go returns it, so
// a run of any length allocates no picture after its first few frames.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "pc/vga.h"

namespace host {

struct CapturedPicture {
    std::uint8_t mode = 0x03;  // the BIOS mode, as frames.tsv names it
    bool indexed = false;      // mode 13h: indexes and colours hold it, rgb is made from them on demand
    std::array<std::uint8_t, 320 * 200> indexes{};
    std::array<std::uint32_t, 256> colours{};
    pc::RgbFrame rgb;  // text mode; in mode 13h filled by fillRgb()
    bool rgbFilled = false;

    int width() const { return indexed ? 320 : rgb.width; }
    int height() const { return indexed ? 200 : rgb.height; }
    // The same picture shown (and, in mode 13h, the same indexes and colours).
    bool sameAs(const CapturedPicture& other) const;
    // Reads the VGA as it shows now.
    void capture(const pc::Vga& vga);
    // The RGB picture; in mode 13h made from the indexes by the first worker that asks.
    const pc::RgbFrame& rgbPicture();
    std::span<const std::uint32_t> rgbPixels() {
        const pc::RgbFrame& frame = rgbPicture();
        return {frame.pixels.data(), static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)};
    }
    // The picture scaled to width x height (host/capture/screenshot.h), made by the
    // first worker that asks for that size and kept for the others and for
    // the repeats of this picture.
    std::span<const std::uint32_t> scaledPicture(int width, int height);

private:
    friend class PicturePool;
    friend class PictureRef;
    const pc::RgbFrame& filledRgb();  // with made_ held
    std::mutex made_;                 // rgb and scaled_, made on demand
    std::vector<std::uint32_t> scaled_;
    int scaledWidth_ = 0, scaledHeight_ = 0;
    std::atomic<int> users_{0};
    class PicturePool* pool_ = nullptr;
};

// One user of a pooled picture; copies share it.
class PictureRef {
public:
    PictureRef() = default;
    explicit PictureRef(CapturedPicture* picture);
    PictureRef(const PictureRef& other) : PictureRef(other.picture_) {}
    PictureRef(PictureRef&& other) noexcept : picture_(other.picture_) { other.picture_ = nullptr; }
    PictureRef& operator=(PictureRef other) noexcept {
        std::swap(picture_, other.picture_);
        return *this;
    }
    ~PictureRef();

    CapturedPicture* get() const { return picture_; }
    CapturedPicture* operator->() const { return picture_; }
    CapturedPicture& operator*() const { return *picture_; }
    explicit operator bool() const { return picture_ != nullptr; }

private:
    CapturedPicture* picture_ = nullptr;
};

class PicturePool {
public:
    // At most `size` pictures, each made when first needed.
    explicit PicturePool(std::size_t size);
    // A free picture; waits while every one is in use.
    PictureRef acquire();

private:
    friend class PictureRef;
    void release(CapturedPicture* picture);

    std::size_t size_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<CapturedPicture>> pictures_;
    std::vector<CapturedPicture*> free_;
};

}  // namespace host
