/*
 * Turns palette pictures into a GIF stream, holding one picture back because its delay is known
 * only when the next stored one arrives. addPicture() derives a start time from the refresh count,
 * then ignores a repeat, replaces the waiting picture, or has writeWaiting() store it first.
 * writeWaiting() builds the file header on its first call, then the changed rectangle, its delay
 * and its LZW data in bytes_, and swaps the picture into shown_ for the next comparison. finish()
 * comes last and only once: it stores the picture still waiting and ends the file.
 */
#include "host/capture/gif_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace host {
namespace {

// The refresh period, 1796 / 125875 s, in 1/100 s: 179600 / 125875.
constexpr std::int64_t kPeriodNumerator = 179600, kPeriodDenominator = 125875;

// Bits of a colour table that holds `count` colours (at least 1: two entries).
int TableBits(int count) {
    // 5 colours need 3 bits (8 entries), 256 need 8; a count of 1 still gives 1 bit.
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    return bits;
}

void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) out.push_back(b);
}

void Put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// GIF's LZW: codes of 3 to 12 bits, least significant bit first, in blocks of
// at most 255 bytes; a clear code starts over when the table is full.
class LzwWriter {
public:
    // The writer keeps a reference to out and appends to it, so out must outlive it and take no
    // other bytes until finish().
    LzwWriter(std::vector<std::uint8_t>& out, int minimumCodeSize) : out_(out), minimum_(minimumCodeSize) {
        out_.push_back(static_cast<std::uint8_t>(minimum_));
        clear_ = 1 << minimum_;
        reset();
        emit(clear_);
    }

    // Extends the current string while the table knows it. Otherwise it writes the code of the
    // known part, enters the longer string and starts again from this pixel.
    void add(std::uint8_t pixel) {
        if (prefix_ < 0) {
            prefix_ = pixel;
            return;
        }
        // A prefix is below 4096, so a key stays under 2^20 and can't equal kEmpty.
        const std::uint32_t key = (static_cast<std::uint32_t>(prefix_) << 8) | pixel;
        std::size_t slot = Hash(key);
        while (keys_[slot] != kEmpty) {
            if (keys_[slot] == key) {
                prefix_ = codes_[slot];
                return;
            }
            // At most 4096 codes share 8192 slots, so the search always reaches an empty slot.
            slot = (slot + 1) & (kTableSize - 1);
        }
        emit(prefix_);
        if (next_ < 4096) {
            keys_[slot] = key;
            codes_[slot] = static_cast<std::int16_t>(next_);
            // The decoder enters each string one code later than this writer, so the width grows
            // when the code just assigned no longer fits. With 3-bit codes, 6 and 7 leave the
            // width alone and assigning 8 makes it 4.
            if (next_ == (1 << bits_) && bits_ < 12) ++bits_;
            ++next_;
        } else {
            // The clear code must go out at the old width, so it is written before reset() narrows
            // the codes.
            emit(clear_);
            reset();
        }
        prefix_ = pixel;
    }

    void finish() {
        if (prefix_ >= 0) emit(prefix_);
        emit(clear_ + 1);
        // Up to 7 bits can be left over; they go out in a last byte with zeros above them.
        if (bitCount_ > 0) byte(static_cast<std::uint8_t>(bitBuffer_));
        if (blockLength_ > 0) closeBlock();
        out_.push_back(0);  // the block terminator
    }

private:
    static constexpr std::size_t kTableSize = 8192;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static std::size_t Hash(std::uint32_t key) { return ((key * 2654435761u) >> 19) & (kTableSize - 1); }

    void reset() {
        keys_.fill(kEmpty);
        bits_ = minimum_ + 1;
        next_ = clear_ + 2;
    }
    void emit(int code) {
        // At most 7 bits wait here before a code of up to 12 joins them, so 32 bits are enough.
        bitBuffer_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += bits_;
        while (bitCount_ >= 8) {
            byte(static_cast<std::uint8_t>(bitBuffer_));
            bitBuffer_ >>= 8;
            bitCount_ -= 8;
        }
    }
    void byte(std::uint8_t value) {
        if (blockLength_ == 0) {
            // Reserves the length byte that closeBlock() fills in. An index is kept, not a
            // pointer, because out_ may move as it grows.
            blockStart_ = out_.size();
            out_.push_back(0);
        }
        out_.push_back(value);
        if (++blockLength_ == 255) closeBlock();
    }
    void closeBlock() {
        out_[blockStart_] = static_cast<std::uint8_t>(blockLength_);
        blockLength_ = 0;
    }

    std::vector<std::uint8_t>& out_;
    int minimum_;
    int clear_ = 0, next_ = 0, bits_ = 0;
    int prefix_ = -1;
    std::array<std::uint32_t, kTableSize> keys_{};
    std::array<std::int16_t, kTableSize> codes_{};
    std::uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::size_t blockStart_ = 0;
    int blockLength_ = 0;
};

}  // namespace

std::int64_t GifEncoder::StartCentiseconds(std::uint64_t n) {
    // Adding half the divisor rounds to nearest. Picture 2: (359200 + 62937) / 125875 = 3. Working
    // from n each time keeps rounding errors from piling up.
    return (static_cast<std::int64_t>(n) * kPeriodNumerator + kPeriodDenominator / 2) / kPeriodDenominator;
}

GifEncoder::GifEncoder(const std::filesystem::path& path, int width, int height)
    : file_(path), width_(width), height_(height) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // All three get their full size now, so addPicture() can copy into waiting_ and the swap in
    // writeWaiting() keeps the sizes equal.
    for (Picture* p : {&global_, &shown_, &waiting_}) p->indexes.assign(pixels, 0);
    bytes_.reserve(pixels + pixels / 4 + 1024);
}

void GifEncoder::addFrame(std::span<const std::uint32_t>) {
    throw std::runtime_error(file_.path().string() + ": a GIF takes palette pictures only");
}

bool GifEncoder::SamePalette(const Picture& a, const Picture& b) {
    return a.colourCount == b.colourCount &&
        std::equal(a.colours.begin(), a.colours.begin() + a.colourCount, b.colours.begin());
}

void GifEncoder::addPicture(const PalettePicture& picture) {
    if (finished_) throw std::runtime_error(file_.path().string() + ": picture after the end");
    if (picture.width != width_ || picture.height != height_ || picture.indexes.size() != waiting_.indexes.size() ||
        picture.colours.empty() || picture.colours.size() > 256) {
        throw std::runtime_error(file_.path().string() + ": picture of the wrong size");
    }
    // Repeats are counted too, since the refresh count is the clock; a refused picture is not.
    const std::int64_t start = StartCentiseconds(frames_++);
    if (picture.repeat && anyWaiting_) return;
    // With a new picture each refresh, starts run 0, 1, 3, 4, 6: the one at 1 replaces the one at
    // 0 and keeps its start, and the one at 3 stores it with a delay of 3.
    if (anyWaiting_ && start - waitingStart_ >= kShortestDelay) {
        writeWaiting(start);
        anyWaiting_ = false;
    }
    if (!anyWaiting_) waitingStart_ = start;  // else it takes the waiting one's place
    std::copy(picture.indexes.begin(), picture.indexes.end(), waiting_.indexes.begin());
    std::copy(picture.colours.begin(), picture.colours.end(), waiting_.colours.begin());
    waiting_.colourCount = static_cast<int>(picture.colours.size());
    anyWaiting_ = true;
}

void GifEncoder::writeColourTable(const Picture& picture) {
    const int entries = 1 << TableBits(picture.colourCount);
    for (int i = 0; i < entries; ++i) {
        // Table sizes are powers of two, so 5 colours are followed by 3 black entries.
        const std::uint32_t c = i < picture.colourCount ? picture.colours[static_cast<std::size_t>(i)] : 0;
        bytes_.push_back(static_cast<std::uint8_t>(c >> 16));
        bytes_.push_back(static_cast<std::uint8_t>(c >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(c));
    }
}

void GifEncoder::writeWaiting(std::int64_t endCentiseconds) {
    bytes_.clear();
    if (!anyShown_) {
        // Set before the comparison below, so the first picture never gets a local table.
        global_.colours = waiting_.colours;
        global_.colourCount = waiting_.colourCount;
        const std::uint8_t header[] = {'G', 'I', 'F', '8', '9', 'a'};
        Append(bytes_, header);
        Put16(bytes_, width_);
        Put16(bytes_, height_);
        const int bits = TableBits(global_.colourCount);
        // For 16 colours bits is 4, and the byte is 0x80 | 0x30 | 0x03 = 0xB3.
        bytes_.push_back(static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));  // global table, its size
        bytes_.push_back(0);                                                                 // background colour
        bytes_.push_back(0);  // square pixels: the 4:3 shape is the viewer's to give
        writeColourTable(global_);
        // Loop for ever.
        const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                     'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
        Append(bytes_, loop);
    }
    // The rectangle that changed; all of it when the palette did or nothing was shown yet.
    const bool local = !SamePalette(waiting_, global_);
    int left = 0, top = 0, right = width_, bottom = height_;
    // This compares with the last stored picture, not the global table: under a new palette, equal
    // indexes can mean other colours, so the whole picture is needed.
    if (anyShown_ && SamePalette(waiting_, shown_)) {
        // The box starts inside out, so the first differing row sets each edge. Changes at (10,
        // 50) and (200, 60) give left 10, right 201, top 50, bottom 61.
        left = width_, top = height_, right = 0, bottom = 0;
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* now = &waiting_.indexes[static_cast<std::size_t>(y) * width_];
            const std::uint8_t* before = &shown_.indexes[static_cast<std::size_t>(y) * width_];
            // Skipping equal rows also guarantees that the two scans below stop inside the row.
            if (std::equal(now, now + width_, before)) continue;
            top = std::min(top, y);
            bottom = y + 1;
            int x0 = 0, x1 = width_;
            while (now[x0] == before[x0]) ++x0;
            while (now[x1 - 1] == before[x1 - 1]) --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
        }
        if (right <= left) left = top = 0, right = bottom = 1;  // a picture the same as the last: one pixel
    }
    // The delay field has 16 bits, so 655.35 s is the longest it can hold.
    const std::int64_t delay = std::clamp<std::int64_t>(endCentiseconds - waitingStart_, 1, 65535);
    const std::uint8_t control[] = {0x21,
                                    0xF9,
                                    0x04,
                                    0x04,  // left in place, no transparency
                                    static_cast<std::uint8_t>(delay & 0xFF),
                                    static_cast<std::uint8_t>(delay >> 8),
                                    0x00,
                                    0x00};
    Append(bytes_, control);
    bytes_.push_back(0x2C);
    Put16(bytes_, left);
    Put16(bytes_, top);
    Put16(bytes_, right - left);
    Put16(bytes_, bottom - top);
    const int bits = TableBits(waiting_.colourCount);
    bytes_.push_back(local ? static_cast<std::uint8_t>(0x80 | (bits - 1)) : 0x00);
    if (local) writeColourTable(waiting_);
    // GIF's smallest LZW code size is 2, even for a table of two colours.
    LzwWriter lzw(bytes_, std::max(2, TableBits(local ? waiting_.colourCount : global_.colourCount)));
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = &waiting_.indexes[static_cast<std::size_t>(y) * width_];
        for (int x = left; x < right; ++x) lzw.add(row[x]);
    }
    lzw.finish();
    file_.write(bytes_);
    // The old shown_ becomes scratch space, which addPicture() overwrites before it is used again.
    std::swap(shown_, waiting_);
    anyShown_ = true;
}

void GifEncoder::finish() {
    if (finished_) throw std::runtime_error(file_.path().string() + ": finished twice");
    // Set before writing, so a finish() that throws can't be called again.
    finished_ = true;
    // frames_ is now the number of the picture that would come next, so its start is the end of
    // the run. After 7 new pictures that is 10, but the last began at 9, so it ends at 11.
    if (anyWaiting_) writeWaiting(std::max(StartCentiseconds(frames_), waitingStart_ + kShortestDelay));
    if (!anyShown_) {
        throw std::runtime_error(file_.path().string() + ": no picture to write");
    }
    const std::uint8_t trailer = 0x3B;
    file_.write(std::span(&trailer, 1));
    file_.commit();
}

}  // namespace host
