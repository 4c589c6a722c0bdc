// The ISA bus's lines, which the cards are given when they are plugged in:
// interrupt request lines to the interrupt controller and DMA channels. A
// card raises its line and reads its channel; it never reaches the PIC or
// the DMA controller itself, nor do the drivers reach into a card.
//
//  line   card                channel  card
//  IRQ 7  Sound Blaster       DMA 1    Sound Blaster (8-bit transfers)
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pc {

class Pic;

// An interrupt request line: an edge on it reaches the PIC's input.
class InterruptLine {
public:
    InterruptLine() = default;
    void raise() const;

private:
    friend class IsaBus;
    InterruptLine(Pic& pic, int irq) : pic_(&pic), irq_(irq) {}
    Pic* pic_ = nullptr;
    int irq_ = 0;
};

// A DMA channel as the driver programs it (address and count, single
// mode): the bytes the card's next transfer reads.
class DmaChannel {
public:
    void program(std::span<const std::uint8_t> bytes) { block_ = bytes; }
    std::span<const std::uint8_t> block() const { return block_; }

private:
    std::span<const std::uint8_t> block_;
};

class IsaBus {
public:
    static constexpr int kDmaChannels = 4;  // the 8-bit controller

    explicit IsaBus(Pic& pic) : pic_(pic) {}
    InterruptLine irq(int line) { return InterruptLine(pic_, line); }
    DmaChannel& dma(int channel) { return dma_.at(static_cast<std::size_t>(channel)); }

private:
    Pic& pic_;
    std::array<DmaChannel, kDmaChannels> dma_{};
};

}  // namespace pc
