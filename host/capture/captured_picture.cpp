/*
 * Holds displayed pictures for several workers and recycles them through a bounded pool. A picture
 * is acquired, filled by capture and then shared through handles; workers get RGB or scaled forms
 * that are made once under the picture's lock. The last handle returns the picture to its pool, so
 * the pool must outlive the handles.
 */
#include "host/capture/captured_picture.h"

#include <algorithm>
#include <cstring>

#include "host/capture/screenshot.h"
#include "pc/vga_renderer.h"

namespace host {

bool CapturedPicture::sameAs(const CapturedPicture& other) const {
    if (indexed != other.indexed) return false;
    if (indexed) return indexes == other.indexes && colours == other.colours;
    if (rgb.width != other.rgb.width || rgb.height != other.rgb.height) return false;
    const std::size_t pixels = static_cast<std::size_t>(rgb.width) * static_cast<std::size_t>(rgb.height);
    return std::memcmp(rgb.pixels.data(), other.rgb.pixels.data(), pixels * sizeof(std::uint32_t)) == 0;
}

void CapturedPicture::capture(const pc::Vga& vga) {
    mode = vga.biosMode();
    indexed = pc::RenderIndexed(vga, indexes, colours);
    rgbFilled = !indexed;
    if (!indexed) vga.render(rgb);
    // Forgets the scaled copy of the previous picture. No lock is taken here, so capture has to
    // finish before workers share the picture.
    scaledWidth_ = scaledHeight_ = 0;
}

const pc::RgbFrame& CapturedPicture::rgbPicture() {
    const std::lock_guard lock(made_);
    return filledRgb();
}

// Takes no lock itself because scaledPicture already holds made_, which can't be locked twice by
// one thread.
const pc::RgbFrame& CapturedPicture::filledRgb() {
    if (!rgbFilled) {
        rgb.width = 320;
        rgb.height = 200;
        std::transform(indexes.begin(), indexes.end(), rgb.pixels.begin(),
                       [this](std::uint8_t i) { return colours[i]; });
        rgbFilled = true;
    }
    return rgb;
}

std::span<const std::uint32_t> CapturedPicture::scaledPicture(int width, int height) {
    const std::lock_guard lock(made_);
    // Only one size is kept; asking for another overwrites the pixels that earlier spans point to.
    if (scaledWidth_ != width || scaledHeight_ != height) {
        scaled_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        ScalePicture(filledRgb(), width, height, scaled_);
        scaledWidth_ = width;
        scaledHeight_ = height;
    }
    return scaled_;
}

PictureRef::PictureRef(CapturedPicture* picture) : picture_(picture) {
    if (picture_ != nullptr) picture_->users_.fetch_add(1, std::memory_order_relaxed);
}

PictureRef::~PictureRef() {
    // fetch_sub returns the count before the subtraction, so 1 marks the last user. The
    // acquire-release order makes the other users' work on the picture visible before it is
    // reused.
    if (picture_ != nullptr && picture_->users_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        picture_->pool_->release(picture_);
    }
}

PicturePool::PicturePool(std::size_t size) : size_(size) {}

PictureRef PicturePool::acquire() {
    std::unique_lock lock(mutex_);
    if (free_.empty() && pictures_.size() < size_) {
        pictures_.push_back(std::make_unique<CapturedPicture>());
        pictures_.back()->pool_ = this;
        free_.push_back(pictures_.back().get());
    }
    // Once the pool is at its limit, this blocks until another handle lets a picture go.
    freed_.wait(lock, [this] { return !free_.empty(); });
    CapturedPicture* picture = free_.back();
    free_.pop_back();
    return PictureRef(picture);
}

void PicturePool::release(CapturedPicture* picture) {
    {
        const std::lock_guard lock(mutex_);
        free_.push_back(picture);
    }
    freed_.notify_one();
}

}  // namespace host
