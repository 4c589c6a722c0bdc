/*
 * Converts between pixel rectangles and the run-length sprite format. Encoding works row by row:
 * EncodeRow finds the cheapest series of runs by dynamic programming, then writes it out. Decoding
 * walks a block with a Reader, which holds the position and the sprite number that error messages
 * quote. A block stores no sprite count or lengths, so each sprite can be found only by decoding
 * the one before it.
 */
#include "tools/sprite/sprite_codec.h"

#include <array>
#include <limits>
#include <string>

namespace xp::sprite {
namespace {

enum RunCode : std::uint8_t { kSkip = 0, kLiteral = 1, kRepeat = 2 };
constexpr int kMaxCount = 255;
constexpr int kMaxSide = 255;

struct Step {
    int cost = std::numeric_limits<int>::max();
    int start = 0;  // the run covering [start, here)
    RunCode code = kSkip;
};

// Shortest encoding of one row: cost[i] is the fewest bytes for pixels [0, i).
// Transparent pixels can only be skipped, the others only drawn. On a tie the
// literal wins over the repeat, which keeps rows to fewer runs.
void EncodeRow(const std::uint8_t* row, int width, Mode mode, std::optional<std::uint8_t> transparent,
               std::vector<std::uint8_t>& out) {
    // One element more than the widest row, since best[i] describes the first i pixels;
    // EncodeSprite has checked that width is at most 255.
    std::array<Step, kMaxSide + 1> best{};
    best[0].cost = 0;
    auto isClear = [&](int i) { return transparent && row[i] == *transparent; };
    auto offer = [&](int end, int start, RunCode code, int cost) {
        // Only a strictly cheaper offer replaces an earlier one, so the order of the loops below
        // decides ties. For {1, 7, 7, 7} one literal costs 2 + 4 = 6 and a literal plus a repeat 3
        // + 3 = 6; the literal was offered first and stays. The sum cannot overflow, because each
        // earlier position is already reachable by runs of one pixel.
        if (best[start].cost + cost < best[end].cost) best[end] = {best[start].cost + cost, start, code};
    };
    for (int end = 1; end <= width; ++end) {
        const int last = end - 1;
        if (isClear(last)) {
            for (int start = last; start >= 0 && end - start <= kMaxCount && isClear(start); --start) {
                offer(end, start, kSkip, 2);
            }
            continue;
        }
        for (int start = last; start >= 0 && end - start <= kMaxCount && !isClear(start); --start) {
            offer(end, start, kLiteral, 2 + end - start);
        }
        // A glyph row is never offered a repeat, so none can appear in its output.
        if (mode == Mode::Picture) {
            for (int start = last; start >= 0 && end - start <= kMaxCount && !isClear(start) && row[start] == row[last];
                 --start) {
                offer(end, start, kRepeat, 3);
            }
        }
    }
    // Following start back from the row's end finds the runs from right to left, so their ends are
    // stacked and then written in reverse. With T transparent, {T, T, 5, T} stacks 4, 3, 2 and
    // writes skip 2, literal 1, skip 1.
    std::array<int, kMaxSide + 1> runEnds{};
    int runs = 0;
    for (int end = width; end > 0; end = best[end].start) runEnds[runs++] = end;
    while (runs > 0) {
        const int end = runEnds[--runs];
        const Step& step = best[end];
        out.push_back(step.code);
        out.push_back(static_cast<std::uint8_t>(end - step.start));
        if (step.code == kLiteral) out.insert(out.end(), row + step.start, row + end);
        if (step.code == kRepeat) out.push_back(row[step.start]);
    }
}

class Reader {
public:
    Reader(std::span<const std::uint8_t> block, int sprite) : block_(block), sprite_(sprite) {}
    std::size_t position() const { return position_; }
    bool atEnd() const { return position_ == block_.size(); }
    void beginSprite(int sprite) { sprite_ = sprite; }

    std::uint8_t next(const char* what) {
        if (position_ >= block_.size()) fail(std::string("block ends inside ") + what);
        return block_[position_++];
    }
    std::span<const std::uint8_t> take(std::size_t n, const char* what) {
        // position_ never passes the block's size, so this subtraction cannot wrap, whereas
        // position_ + n could for a huge n.
        if (block_.size() - position_ < n) fail(std::string("block ends inside ") + what);
        const auto bytes = block_.subspan(position_, n);
        position_ += n;
        return bytes;
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw FormatError("sprite " + std::to_string(sprite_) + " at byte " + std::to_string(position_) + ": " + what);
    }

private:
    std::span<const std::uint8_t> block_;
    std::size_t position_ = 0;
    int sprite_ = 1;
};

DecodedSprite DecodeSprite(Reader& in, std::uint8_t transparent) {
    DecodedSprite sprite;
    sprite.offset = in.position();
    const int width = in.next("the header");
    const int height = in.next("the header");
    if (width == 0 || height == 0) in.fail("width and height must be 1 to 255");
    // Filling the area with the transparent index first means a skip run has only to move x
    // forward.
    sprite.area = {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, transparent)};
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            const std::uint8_t code = in.next("a run");
            const int count = in.next("a run");
            // Both bytes of the run are already read, so the reported position is the one after
            // them: a bad code at byte 2 is reported at byte 4.
            if (code > kRepeat) in.fail("run code " + std::to_string(code) + " in row " + std::to_string(y));
            // A run must stay within its row; this also keeps the pixel writes below inside the
            // area.
            if (count == 0 || x + count > width) {
                in.fail("run of " + std::to_string(count) + " at column " + std::to_string(x) + " of row " +
                        std::to_string(y) + " does not fit the width " + std::to_string(width));
            }
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (code == kLiteral) {
                const auto data = in.take(static_cast<std::size_t>(count), "a literal run");
                for (int i = 0; i < count; ++i) sprite.area.pixels[at + i] = data[i];
                ++sprite.runs.literal;
            } else if (code == kRepeat) {
                const std::uint8_t colour = in.next("a repeat run");
                for (int i = 0; i < count; ++i) sprite.area.pixels[at + i] = colour;
                ++sprite.runs.repeat;
            } else {
                ++sprite.runs.skip;
            }
            x += count;
        }
    }
    sprite.bytes = in.position() - sprite.offset;
    return sprite;
}

}  // namespace

void EncodeSprite(const PixelArea& area, Mode mode, std::optional<std::uint8_t> transparent,
                  std::vector<std::uint8_t>& out) {
    // Width and height are stored in one byte each, so larger values would be cut off without
    // notice.
    if (area.width < 1 || area.width > kMaxSide || area.height < 1 || area.height > kMaxSide) {
        throw std::invalid_argument("a sprite is 1 to 255 pixels wide and high, not " + std::to_string(area.width) +
                                    "x" + std::to_string(area.height));
    }
    if (area.pixels.size() != static_cast<std::size_t>(area.width) * area.height) {
        throw std::invalid_argument("pixel count does not match the sprite size");
    }
    out.push_back(static_cast<std::uint8_t>(area.width));
    out.push_back(static_cast<std::uint8_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
        EncodeRow(&area.pixels[static_cast<std::size_t>(y) * area.width], area.width, mode, transparent, out);
    }
}

std::vector<DecodedSprite> DecodeBlock(std::span<const std::uint8_t> block, std::uint8_t transparent) {
    std::vector<DecodedSprite> sprites;
    Reader in(block, 1);
    // An empty block gives no sprites and no error. Stray bytes after the last sprite are read as
    // the header of another one.
    while (!in.atEnd()) {
        in.beginSprite(static_cast<int>(sprites.size()) + 1);
        sprites.push_back(DecodeSprite(in, transparent));
    }
    return sprites;
}

}  // namespace xp::sprite
