// The virtual PC: one clock, the port bus, memory, the processor's visible
// state and every device. Programs touch the machine only through it; every
// touch costs what the profile says, and time moves only then.
//
// Interrupts are delivered while time advances and the interrupt flag is set:
// the handler at the vector runs at once with the flag cleared. There are no
// threads inside the machine, so a run is deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "pc/attachment.h"
#include "pc/cpu.h"
#include "pc/isa_bus.h"
#include "pc/machine_observer.h"
#include "pc/machine_part.h"
#include "pc/memory.h"
#include "pc/port_bus.h"
#include "pc/profile.h"
#include "pc/scheduler.h"
#include "pc/types.h"
#include "pc/video_memory.h"

namespace pc {

class Pic;
class Pit;
class BiosTimer;
class Keyboard;
class BiosKeyboard;
class Vga;
class BiosVideo;
class Dos;
class TextConsole;
class Speaker;
class Mixer;
class Opl;
class SoundBlaster;

class Machine {
public:
    explicit Machine(const MachineProfile& profile = DefaultProfile());
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Power-on self test done: BIOS data area, vectors, timer running, VGA in
    // text mode 03h, DOS ready. Call before running a program; a second call
    // resets the same way (the parts registered themselves when made).
    void powerOn();

    const MachineProfile& profile() const { return profile_; }
    Nanoseconds now() const { return now_; }

    // --- time ---------------------------------------------------------------
    // Let `ns` of virtual time pass: due events fire, interrupts are taken.
    void spend(Nanoseconds ns);
    void advanceTo(Nanoseconds target);
    // Program memory work of a string instruction (clears, copies, word
    // blits), charged by the profile's cost per byte.
    void chargeMemory(std::size_t bytes);
    // The same for a loop that moves one byte per round (a clipped blit).
    void chargeByteLoop(std::size_t bytes);
    // Takes any interrupt that may be delivered now (flag set, PIC ready).
    void deliverInterrupts();

    // --- ports (IN, OUT, REP OUTSB) ------------------------------------------
    std::uint8_t in8(std::uint16_t port);
    // One round of a loop that reads a port until the bits `mask` of it
    // change (IN, TEST, Jcc), charged as in8. The loop looks at those bits
    // only, so while they keep their value it skips ahead as pollMemory32
    // does, past changes of the other bits (3DAh's bit 0 in a wait for
    // bit 3). Returns the whole value read.
    std::uint8_t pollPort8(std::uint16_t port, std::uint8_t mask);
    void out8(std::uint16_t port, std::uint8_t value);
    // REP OUTSB: `count` bytes to one port.
    void outBlock8(std::uint16_t port, const std::uint8_t* src, std::size_t count);

    // --- observers (captures, tests, the window, a trace) --------------------
    // Each sees every access, or what the program does (pc/machine_observer.h),
    // for as long as its handle lives.
    [[nodiscard]] Attachment attachPortObserver(PortObserver& observer) { return portObservers_.attach(observer); }
    [[nodiscard]] Attachment attachVideoObserver(VideoObserver& observer) { return videoObservers_.attach(observer); }
    [[nodiscard]] Attachment attachObserver(MachineObserver& observer) { return observers_.attach(observer); }
    // The services report their calls, vectors and mode sets here.
    void noteServiceCall(const ServiceCall& call) {
        observers_.forEach([&](MachineObserver& o) { o.onServiceCall(now_, call); });
    }
    void noteVectorSet(std::uint8_t vector, FarPtr handler) {
        observers_.forEach([&](MachineObserver& o) { o.onVectorSet(now_, vector, handler); });
    }
    void noteVideoModeSet(std::uint8_t mode) {
        observers_.forEach([&](MachineObserver& o) { o.onVideoModeSet(now_, mode); });
    }

    // --- memory (video window charged per byte or word) ----------------------
    std::uint8_t read8(std::uint32_t linear);
    void write8(std::uint32_t linear, std::uint8_t value);
    // REP MOVSB / REP MOVSW / REP STOSB / REP STOSW from program memory.
    void writeBlock8(std::uint32_t linear, const std::uint8_t* src, std::size_t bytes);
    void writeBlock16(std::uint32_t linear, const std::uint8_t* src, std::size_t words);
    void fill8(std::uint32_t linear, std::uint8_t value, std::size_t bytes);
    void fill16(std::uint32_t linear, std::uint16_t value, std::size_t words);
    void readBlock8(std::uint32_t linear, std::uint8_t* dst, std::size_t bytes);
    // One round of a loop that waits for a dword of memory to change (the
    // BIOS tick count): the load with its compare and jump, one busy-wait
    // round. Memory changes only in interrupt handlers, so while no interrupt
    // is pending, polls that find the same value skip ahead to the next event.
    std::uint32_t pollMemory32(std::uint32_t linear);

    // A poll that found the same value as the two before it with nothing
    // else done in between is taken for a polling loop: jump ahead by whole
    // polls to just before `stableUntil` or the next event, as if the program
    // had polled all that time. The loop cannot tell the difference.
    void skipIdenticalPolls(const void* source, std::uint32_t value, Nanoseconds pollCost, Nanoseconds stableUntil);

    // --- power ----------------------------------------------------------------
    // Thrown as PowerOff from inside the program at the next time advance.
    void requestPowerOff() { powerOffRequested_ = true; }
    void setTimeLimit(Nanoseconds limit);

    // --- parts ------------------------------------------------------------------
    Cpu& cpu() { return cpu_; }
    Memory& memory() { return *memory_; }
    PortBus& ports() { return *ports_; }
    Scheduler& scheduler() { return scheduler_; }
    IsaBus& isa() { return *isa_; }
    Pic& pic() { return *pic_; }
    Pit& pit() { return *pit_; }
    Keyboard& keyboard() { return *keyboard_; }
    BiosKeyboard& biosKeyboard() { return *biosKeyboard_; }
    Vga& vga() { return *vga_; }
    BiosVideo& biosVideo() { return *biosVideo_; }
    Dos& dos() { return *dos_; }
    TextConsole& console() { return *console_; }
    Speaker& speaker() { return *speaker_; }
    Mixer& mixer() { return *mixer_; }
    // The cards the profile has: nullptr for one it has not (not built).
    Opl* opl() { return opl_; }
    SoundBlaster* soundBlaster() { return soundBlaster_; }

    // The VGA, when it is made: what decodes the A000:0000-B000:FFFF window.
    void decodeVideoWindow(VideoMemory& video) { video_ = &video; }

private:
    class TimeLimit final : public TimedEvent {
    public:
        void fire(Nanoseconds) override { throw PowerOff{PowerOff::Reason::TimeLimit}; }
    };

    void noteOperation() { ++operations_; }
    void chargePicoseconds(std::int64_t ps);

    MachineProfile profile_;
    Nanoseconds now_ = 0;
    std::int64_t memoryPicoseconds_ = 0;  // charged but not yet a whole nanosecond
    std::uint64_t operations_ = 0;
    bool powerOffRequested_ = false;

    const void* lastPollSource_ = nullptr;
    std::uint32_t lastPollValue_ = 0;
    std::uint64_t operationsAfterLastPoll_ = ~std::uint64_t{0};
    int identicalPolls_ = 0;

    Scheduler scheduler_;
    Cpu cpu_;
    TimeLimit timeLimit_;
    void notifyPorts(const PortAccess& access) {
        portObservers_.forEach([&](PortObserver& o) { o.onPortAccess(access); });
        observers_.forEach([&](MachineObserver& o) { o.onPortAccess(access); });
    }
    void notifyVideo(std::uint32_t linear, std::size_t count, const std::uint8_t* bytes, std::uint8_t fill) {
        videoObservers_.forEach([&](VideoObserver& o) { o.onVideoWrite({now_, linear, count, bytes, fill}); });
    }

    Attachments<PortObserver> portObservers_;
    Attachments<VideoObserver> videoObservers_;
    Attachments<MachineObserver> observers_;
    VideoMemory* video_ = nullptr;

    // Makes a part, which keeps its place in the power-on order.
    template <typename Part, typename... Args>
    Part* install(Args&&... args) {
        auto part = std::make_unique<Part>(std::forward<Args>(args)...);
        Part* made = part.get();
        parts_.push_back(std::move(part));
        return made;
    }

    std::unique_ptr<Memory> memory_;
    std::unique_ptr<PortBus> ports_;
    std::unique_ptr<IsaBus> isa_;
    std::vector<std::unique_ptr<MachinePart>> parts_;
    Pic* pic_ = nullptr;
    Pit* pit_ = nullptr;
    Mixer* mixer_ = nullptr;
    Speaker* speaker_ = nullptr;
    Keyboard* keyboard_ = nullptr;
    BiosKeyboard* biosKeyboard_ = nullptr;
    Vga* vga_ = nullptr;
    BiosVideo* biosVideo_ = nullptr;
    Dos* dos_ = nullptr;
    TextConsole* console_ = nullptr;
    Opl* opl_ = nullptr;
    SoundBlaster* soundBlaster_ = nullptr;
};

}  // namespace pc
