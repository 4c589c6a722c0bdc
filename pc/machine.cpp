/*
 * Holds the virtual PC together: it builds the parts, keeps the virtual clock and carries out the
 * program's port and memory accesses. Time passes through advanceTo(), which fires the events that
 * fall due and lets pending interrupts run; only skipIdenticalPolls() moves the clock directly,
 * across a busy-wait loop. An access to a port, to video memory or to a block charges its time
 * before it takes effect, so events and handlers due by then come first. Such a call can therefore
 * run interrupt handlers or end in a PowerOff exception.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstring>

#include "pc/bios_keyboard.h"
#include "pc/bios_timer.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/mixer.h"
#include "pc/opl.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/sound_blaster.h"
#include "pc/speaker.h"
#include "pc/text_console.h"
#include "pc/vga.h"
#include "pc/video_memory.h"

namespace pc {

// Every part of the machine, in the order it is made and powered on. A new
// device is one line here (and an accessor above if others reach it).
Machine::Machine(const MachineProfile& profile)
    : profile_(profile), cpu_(*this), memory_(std::make_unique<Memory>()), ports_(std::make_unique<PortBus>()) {
    scheduler_.add(timeLimit_);
    pic_ = install<Pic>(*ports_);
    isa_ = std::make_unique<IsaBus>(*pic_);
    pit_ = install<Pit>(*this);
    install<BiosTimer>(*this);
    mixer_ = install<Mixer>(*this);
    speaker_ = install<Speaker>(*this);
    keyboard_ = install<Keyboard>(*this);
    biosKeyboard_ = install<BiosKeyboard>(*this);
    vga_ = install<Vga>(*this);
    biosVideo_ = install<BiosVideo>(*this);
    dos_ = install<Dos>(*this);
    console_ = install<TextConsole>(*this);
    if (profile_.hasAdlib) opl_ = install<Opl>(*this);
    if (profile_.hasSoundBlaster) soundBlaster_ = install<SoundBlaster>(*this, *isa_);
}

// Taken down in the reverse order: a part may hold on to one made before it.
Machine::~Machine() {
    while (!parts_.empty()) parts_.pop_back();
}

// Every vector first gets the do-nothing BIOS entry, so an interrupt without a handler just
// returns; the parts power on afterwards and can set their own vectors over it. Interrupts are
// enabled last, when all parts are ready.
void Machine::powerOn() {
    for (int n = 0; n < 256; ++n) memory_->setVector(static_cast<std::uint8_t>(n), kBiosIretEntry);
    cpu_.defineCodeAt(
        kBiosIretEntry, [](Machine&, void*) {}, nullptr);
    memory_->setBda16(bda::kEquipment, 0x0021);  // colour 80x25, no floppies beyond A:
    for (const std::unique_ptr<MachinePart>& part : parts_) part->powerOn();
    cpu_.sti();
}

void Machine::spend(Nanoseconds ns) { advanceTo(now_ + ns); }

// Each round delivers interrupts first, since a handler may spend time or schedule events itself,
// and then fires the earliest event up to the target. With the clock at 0, a target of 100 and an
// event due at 40, the event fires at 40, an interrupt it raises is served there, and the clock
// ends at 100.
void Machine::advanceTo(Nanoseconds target) {
    noteOperation();
    if (powerOffRequested_) throw PowerOff{PowerOff::Reason::HostRequest};
    for (;;) {
        deliverInterrupts();
        TimedEvent* event = scheduler_.earliest();
        if (event == nullptr || event->due > target) break;
        const Nanoseconds due = event->due;
        // The clock never runs backwards here: a handler's own calls may have taken it past this
        // event, or past the target.
        now_ = std::max(now_, due);
        event->due = kNever;
        event->fire(due);
        if (powerOffRequested_) throw PowerOff{PowerOff::Reason::HostRequest};
    }
    now_ = std::max(now_, target);
}

void Machine::chargePicoseconds(std::int64_t ps) {
    memoryPicoseconds_ += ps;
    const Nanoseconds whole = memoryPicoseconds_ / 1000;
    // The remainder is kept for the next charge: two charges of 1,500 ps spend 1 ns and then 2 ns.
    // It is settled before spend(), because a handler run there may charge memory itself.
    memoryPicoseconds_ -= whole * 1000;
    spend(whole);
}

void Machine::chargeMemory(std::size_t bytes) {
    chargePicoseconds(static_cast<std::int64_t>(bytes) * profile_.memoryBytePs);
}

void Machine::chargeByteLoop(std::size_t bytes) {
    chargePicoseconds(static_cast<std::int64_t>(bytes) * profile_.byteLoopPs);
}

void Machine::deliverInterrupts() {
    // Waiting requests are served in turn for as long as the flag stays set. The request number is
    // the vector's distance from the base, so vector 9 with base 8 is IRQ 1.
    while (cpu_.interruptsEnabled()) {
        const auto vector = pic_->acknowledge();
        if (!vector) break;
        const auto irq = static_cast<std::uint8_t>(*vector - pic_->vectorBase());
        observers_.forEach([&](MachineObserver& o) { o.onHardwareInterrupt(now_, irq, *vector); });
        cpu_.hardwareInterrupt(*vector);
    }
}

void Machine::setTimeLimit(Nanoseconds limit) { timeLimit_.due = limit; }

// Moves the clock over rounds of a busy-wait loop that would all read the same value, instead of
// running them one by one. A poll counts as a repeat only if source and value match the last one
// and nothing else, such as an interrupt handler, spent time in between.
void Machine::skipIdenticalPolls(const void* source, std::uint32_t value, Nanoseconds pollCost,
                                 Nanoseconds stableUntil) {
    // This poll's own charge is the one operation since the previous poll.
    const bool repeat =
        source == lastPollSource_ && value == lastPollValue_ && operations_ == operationsAfterLastPoll_ + 1;
    lastPollSource_ = source;
    lastPollValue_ = value;
    identicalPolls_ = repeat ? identicalPolls_ + 1 : 0;
    // Two reads alike may be chance; from the third on it is a polling loop.
    if (identicalPolls_ >= 2 && pollCost > 0) {
        const Nanoseconds limit = std::min(stableUntil, scheduler_.nextDue());
        if (limit != kNever && limit > now_ + pollCost) {
            // The skip stops short of the limit so that the next real poll reaches it. With now
            // 1,000, a cost of 100 and a limit of 1,450, (1,450 - 1 - 1,000) / 100 = 4 polls bring
            // the clock to 1,400. The limit is no later than the next event, so bypassing
            // advanceTo() misses none.
            const Nanoseconds polls = (limit - 1 - now_) / pollCost;
            now_ += polls * pollCost;
            if (polls > 0)
                observers_.forEach([&](MachineObserver& o) { o.onPollsRepeated(static_cast<std::uint64_t>(polls)); });
        }
    }
    operationsAfterLastPoll_ = operations_;
}

std::uint8_t Machine::in8(std::uint16_t port) { return pollPort8(port, 0xFF); }

// Only the bits in mask take part in the comparison, so a change in the others does not break up a
// polling loop; the caller still gets the whole byte.
std::uint8_t Machine::pollPort8(std::uint16_t port, std::uint8_t mask) {
    spend(profile_.portAccessNs);
    const std::uint8_t value = ports_->read(port);
    notifyPorts({now_, port, value, PortAccessKind::In});
    if (PortDevice* device = ports_->owner(port)) {
        const Nanoseconds stable = device->stableUntil(port, mask, now_);
        if (stable > now_) {
            skipIdenticalPolls(device, (std::uint32_t{mask} << 16) | (std::uint32_t{port} << 8) | (value & mask),
                               profile_.portAccessNs, stable);
        }
    }
    return value;
}

void Machine::out8(std::uint16_t port, std::uint8_t value) {
    spend(profile_.portAccessNs);
    notifyPorts({now_, port, value, PortAccessKind::Out});
    ports_->write(port, value);
}

void Machine::outBlock8(std::uint16_t port, const std::uint8_t* src, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        spend(profile_.portAccessNs);
        notifyPorts({now_, port, src[i], PortAccessKind::OutBlock});
        ports_->write(port, src[i]);
    }
}

std::uint8_t Machine::read8(std::uint32_t linear) {
    if (video_ && InVideoWindow(linear)) {
        spend(profile_.videoByteNs);
        return video_->readVideo(linear);
    }
    return memory_->read8(linear);
}

void Machine::write8(std::uint32_t linear, std::uint8_t value) {
    if (video_ && InVideoWindow(linear)) {
        spend(profile_.videoByteNs);
        video_->writeVideo(linear, value);
        notifyVideo(linear, 1, &value, 0);
        return;
    }
    memory_->write8(linear, value);
}

void Machine::writeBlock8(std::uint32_t linear, const std::uint8_t* src, std::size_t bytes) {
    // The start address alone decides, so a block must lie wholly inside the video window or
    // wholly outside it.
    if (video_ && InVideoWindow(linear)) {
        spend(static_cast<Nanoseconds>(bytes) * profile_.videoByteNs);
        video_->writeVideoBlock(linear, src, bytes);
        notifyVideo(linear, bytes, src, 0);
        return;
    }
    chargeMemory(bytes);
    for (std::size_t i = 0; i < bytes; ++i) memory_->write8(static_cast<std::uint32_t>(linear + i), src[i]);
}

void Machine::writeBlock16(std::uint32_t linear, const std::uint8_t* src, std::size_t words) {
    if (video_ && InVideoWindow(linear)) {
        spend(static_cast<Nanoseconds>(words) * profile_.videoWordNs);
        video_->writeVideoBlock(linear, src, words * 2);
        notifyVideo(linear, words * 2, src, 0);
        return;
    }
    chargeMemory(words * 2);
    for (std::size_t i = 0; i < words * 2; ++i) memory_->write8(static_cast<std::uint32_t>(linear + i), src[i]);
}

void Machine::fill8(std::uint32_t linear, std::uint8_t value, std::size_t bytes) {
    if (video_ && InVideoWindow(linear)) {
        spend(static_cast<Nanoseconds>(bytes) * profile_.videoByteNs);
        video_->fillVideo(linear, value, bytes);
        notifyVideo(linear, bytes, nullptr, value);
        return;
    }
    chargeMemory(bytes);
    for (std::size_t i = 0; i < bytes; ++i) memory_->write8(static_cast<std::uint32_t>(linear + i), value);
}

void Machine::fill16(std::uint32_t linear, std::uint16_t value, std::size_t words) {
    const auto low = static_cast<std::uint8_t>(value);
    const auto high = static_cast<std::uint8_t>(value >> 8);
    if (video_ && InVideoWindow(linear)) {
        spend(static_cast<Nanoseconds>(words) * profile_.videoWordNs);
        // Equal halves make this a plain byte fill, reported once. Otherwise the word is written
        // low byte first and reported word by word: 0720h becomes 20h, 07h.
        if (low == high) {
            video_->fillVideo(linear, low, words * 2);
            notifyVideo(linear, words * 2, nullptr, low);
        } else {
            const std::uint8_t pair[2] = {low, high};
            for (std::size_t i = 0; i < words; ++i) {
                video_->writeVideo(static_cast<std::uint32_t>(linear + 2 * i), low);
                video_->writeVideo(static_cast<std::uint32_t>(linear + 2 * i + 1), high);
                notifyVideo(static_cast<std::uint32_t>(linear + 2 * i), 2, pair, 0);
            }
        }
        return;
    }
    chargeMemory(words * 2);
    for (std::size_t i = 0; i < words; ++i) memory_->write16(static_cast<std::uint32_t>(linear + 2 * i), value);
}

void Machine::readBlock8(std::uint32_t linear, std::uint8_t* dst, std::size_t bytes) {
    if (video_ && InVideoWindow(linear)) {
        spend(static_cast<Nanoseconds>(bytes) * profile_.videoByteNs);
        video_->readVideoBlock(linear, dst, bytes);
        return;
    }
    chargeMemory(bytes);
    for (std::size_t i = 0; i < bytes; ++i) dst[i] = memory_->read8(static_cast<std::uint32_t>(linear + i));
}

// No device owns this memory to say how long a value will last, so the next scheduled event is
// taken as the limit.
std::uint32_t Machine::pollMemory32(std::uint32_t linear) {
    const Nanoseconds cost = profile_.busyWaitRoundNs;
    spend(cost);
    const std::uint32_t value = memory_->read32(linear);
    // With an interrupt held off (the loop polls with the flag clear), the
    // handler runs at the next STI: the value may change before the next event.
    if (!pic_->hasDeliverable()) skipIdenticalPolls(memory_.get(), value, cost, scheduler_.nextDue());
    return value;
}

}  // namespace pc
