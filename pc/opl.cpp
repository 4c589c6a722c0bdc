#include "pc/opl.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {
namespace {

constexpr std::uint8_t kWaveSelectEnableRegister = 0x01;
constexpr std::uint8_t kWaveSelectEnableBit = 0x20;
constexpr std::uint8_t kTimer1Register = 0x02;
constexpr std::uint8_t kTimer2Register = 0x03;
constexpr std::uint8_t kTimerControlRegister = 0x04;
constexpr std::uint8_t kWaveSelectFirst = 0xE0;
constexpr std::uint8_t kWaveSelectLast = 0xF5;
constexpr std::uint8_t kStatusLowBits = 0x06;  // what a YM3812 shows in bits 4-0

constexpr Nanoseconds kTimer1UnitNs = 80'000;
constexpr Nanoseconds kTimer2UnitNs = 320'000;

bool IsWaveSelect(std::uint8_t reg) { return reg >= kWaveSelectFirst && reg <= kWaveSelectLast; }

}  // namespace

Opl::Opl(Machine& machine) : machine_(machine) {
    timers_[0].unitNs = kTimer1UnitNs;
    timers_[1].unitNs = kTimer2UnitNs;
    ports_ = machine.ports().claim({kOplAddressPort, kOplDataPort}, *this);
    mixerInput_ = machine.mixer().addSource(*this, kFmGain);
}

Opl::~Opl() { ahead_.reset(); }

bool Opl::setCore(std::string_view name) {
    const std::optional<OplCore> core = OplCoreNamed(name);
    if (!core) return false;
    coreKind_ = *core;
    makeCore();
    return true;
}

// A new core gets a thread of its own, which knows how it may cut its frames.
void Opl::makeCore() {
    stopRenderingAhead();
    ahead_.reset();
    core_.reset();
    core_ = MakeOplEmulator(coreKind_, Mixer::kSampleRate);
    resetChip();
}

void Opl::resetChip() {
    stopRenderingAhead();
    core_->reset();
    coreSilent_ = false;
    owedFrames_ = 0;
    registers_.fill(0);
    for (Timer& timer : timers_) timer = Timer{timer.unitNs};
    address_ = 0;
}

void Opl::powerOn() {
    if (!core_) makeCore();
    resetChip();
    nextFrame_ = machine_.mixer().frameAt(machine_.now());
    captured_.clear();
}

void Opl::setCaptureEnabled(bool enabled) {
    capturing_ = enabled;
    // Room for a long run up front: about 100 writes a second for an hour.
    if (enabled) captured_.reserve(1u << 19);
}

std::uint8_t Opl::readPort(std::uint16_t port) { return port == kOplAddressPort ? status() : 0xFF; }

void Opl::writePort(std::uint16_t port, std::uint8_t value) {
    if (port == kOplAddressPort) {
        address_ = value;
        return;
    }
    const Nanoseconds now = machine_.now();
    machine_.mixer().renderUntil(now);
    if (capturing_) captured_.push_back(OplWrite{now, address_, value});
    writeRegister(address_, value);
}

void Opl::writeRegister(std::uint8_t reg, std::uint8_t value) {
    const bool waveSelectWasEnabled = (registers_[kWaveSelectEnableRegister] & kWaveSelectEnableBit) != 0;
    registers_[reg] = value;
    switch (reg) {
        case kTimer1Register:
            timers_[0].preset = value;
            return;
        case kTimer2Register:
            timers_[1].preset = value;
            return;
        case kTimerControlRegister:
            writeTimerControl(value);
            return;
        default:
            break;
    }
    if (IsWaveSelect(reg)) {
        if ((registers_[kWaveSelectEnableRegister] & kWaveSelectEnableBit) != 0) applyToCore(reg, value);
        return;
    }
    applyToCore(reg, value);
    if (reg == kWaveSelectEnableRegister && waveSelectWasEnabled != ((value & kWaveSelectEnableBit) != 0)) {
        applyWaveSelects();
    }
}

void Opl::applyToCore(std::uint8_t reg, std::uint8_t value) {
    if (renderingAhead_) {
        ahead_->queueWrite(reg, value);
    } else {
        writeCore(reg, value);
    }
}

void Opl::writeCore(std::uint8_t reg, std::uint8_t value) {
    if (owedFrames_ > 0) core_->generate(nullptr, static_cast<std::size_t>(owedFrames_));
    owedFrames_ = 0;
    coreSilent_ = false;
    core_->write(reg, value);
}

void Opl::runCore(float* out, std::size_t frames) {
    if (coreSilent_) {
        owedFrames_ += frames;  // its samples are 0: out stays as it is
        return;
    }
    core_->generate(out, frames);
    coreSilent_ = core_->silentUntilWritten();
}

// The wave selects the chip shows: the stored values while 01h bit 5 is set,
// sine (0) while it is clear. Done for every core, so that the OPL3 cores,
// which know no such bit, sound like the YM3812.
void Opl::applyWaveSelects() {
    const bool enabled = (registers_[kWaveSelectEnableRegister] & kWaveSelectEnableBit) != 0;
    for (unsigned reg = kWaveSelectFirst; reg <= kWaveSelectLast; ++reg) {
        applyToCore(static_cast<std::uint8_t>(reg), enabled ? registers_[reg] : std::uint8_t{0});
    }
}

// Timer flags are worked out from the clock when they are looked at: a
// running, unmasked timer sets its flag at each overflow, (256 - preset)
// units after its start and every such period after that.
void Opl::latchTimerFlag(Timer& timer, Nanoseconds now) {
    if (!timer.running || timer.masked || timer.flag) return;
    const Nanoseconds period = (256 - timer.preset) * timer.unitNs;
    if (now - timer.start < period) return;
    const Nanoseconds lastOverflow = timer.start + (now - timer.start) / period * period;
    if (lastOverflow > timer.countFrom) timer.flag = true;
}

void Opl::writeTimerControl(std::uint8_t value) {
    const Nanoseconds now = machine_.now();
    for (Timer& timer : timers_) latchTimerFlag(timer, now);
    if ((value & 0x80) != 0) {
        for (Timer& timer : timers_) {
            timer.flag = false;
            timer.countFrom = now;
        }
        return;
    }
    for (int i = 0; i < 2; ++i) {
        Timer& timer = timers_[i];
        timer.masked = (value & (i == 0 ? 0x40 : 0x20)) != 0;
        const bool start = (value & (1 << i)) != 0;
        if (start && !timer.running) {
            timer.start = now;
            timer.countFrom = now;
        }
        timer.running = start;
    }
}

std::uint8_t Opl::status() {
    const Nanoseconds now = machine_.now();
    for (Timer& timer : timers_) latchTimerFlag(timer, now);
    std::uint8_t value = kStatusLowBits;
    if (timers_[0].flag) value |= 0x40;
    if (timers_[1].flag) value |= 0x20;
    if (timers_[0].flag || timers_[1].flag) value |= 0x80;
    return value;
}

void Opl::render(std::int64_t firstFrame, float* out, std::size_t frames) {
    stopRenderingAhead();
    produce(firstFrame, out, frames);
}

void Opl::produce(std::int64_t firstFrame, float* out, std::size_t frames) {
    const std::int64_t end = firstFrame + static_cast<std::int64_t>(frames);
    if (firstFrame > nextFrame_) {
        // Frames nobody asked for: the chip runs on through them all the same.
        runCore(nullptr, static_cast<std::size_t>(firstFrame - nextFrame_));
        nextFrame_ = firstFrame;
    }
    if (end <= nextFrame_) return;
    const std::int64_t skip = nextFrame_ - firstFrame;
    runCore(out + skip, static_cast<std::size_t>(end - nextFrame_));
    nextFrame_ = end;
}

// Nobody listens to these frames: the core is not run through them, which is
// what makes a run without audio fast. Notes then resume where they stood.
void Opl::discardUntil(std::int64_t frame) {
    stopRenderingAhead();
    nextFrame_ = std::max(nextFrame_, frame);
}

void Opl::renderAhead(std::int64_t firstFrame, std::size_t frames) {
    if (!ahead_) {
        ahead_ = std::make_unique<RenderAhead>(
            [this](std::int64_t first, float* out, std::size_t n) { produce(first, out, n); },
            [this](std::uint8_t reg, std::uint8_t value) { writeCore(reg, value); }, core_->sameHoweverCut());
    }
    renderingAhead_ = true;
    ahead_->queueRender(firstFrame, frames);
}

std::int64_t Opl::readyAhead() { return ahead_ ? ahead_->readyUntil() : 0; }

void Opl::collectAhead(std::int64_t firstFrame, float* out, std::size_t frames) {
    if (ahead_) ahead_->collect(firstFrame, out, frames);
}

void Opl::awaitAhead(std::int64_t frame) {
    if (ahead_) ahead_->awaitFrame(frame);
}

void Opl::stopRenderingAhead() {
    if (!renderingAhead_) return;
    ahead_->drain();
    renderingAhead_ = false;
}

}  // namespace pc
