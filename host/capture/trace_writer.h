// The machine trace (--trace): one text line for each thing the program does
// to the machine, with the virtual time in nanoseconds, written through
// lib/files/output_file.h. Format (all numbers hex but the time):
//
//   xp-trace 1
//   <ns> out PPPP VV               port write (OUT, OUT DX,AX as two, REP OUTSB one a byte)
//   <ns> in PPPP VV [xN]           port read, with --trace-reads only; N identical reads in a row
//   <ns> int II NAME=VV ... [xN]   BIOS or DOS call: interrupt, function register, the registers it takes
//   <ns> crt NAME ARG=VV ["TEXT"]  console runtime call (text colour, cursor, write, delay)
//   <ns> irq Q vector VV           hardware interrupt delivered: IRQ, vector of its handler
//   <ns> vector VV SSSS:OOOO       interrupt vector set
//   <ns> mode MM                   video mode set (after its BIOS call)
//
// Identical service calls in a row (a key test in a loop) fold like reads.
// Text is quoted, with \" \\ and \xNN for anything outside printable ASCII.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/capture/capture_range.h"
#include "lib/files/output_file.h"
#include "pc/machine_observer.h"

namespace host {

class TraceWriter final : public pc::MachineObserver {
public:
    // Throws xp::OutputError when the file cannot be created.
    TraceWriter(const std::filesystem::path& path, bool withReads, CaptureRange range);

    void onPortAccess(const pc::PortAccess& access) override;
    void onPollsRepeated(std::uint64_t times) override;
    void onServiceCall(pc::Nanoseconds time, const pc::ServiceCall& call) override;
    void onHardwareInterrupt(pc::Nanoseconds time, std::uint8_t irq, std::uint8_t vector) override;
    void onVectorSet(pc::Nanoseconds time, std::uint8_t vector, pc::FarPtr handler) override;
    void onVideoModeSet(pc::Nanoseconds time, std::uint8_t mode) override;

    // Writes what is pending and puts the file in place; false with `error`
    // set when writing failed (then, or during the run).
    bool finish(std::string& error);

private:
    // A line that folds with identical ones that follow it.
    void foldable(pc::Nanoseconds time, const std::string& text);
    void line(pc::Nanoseconds time, const std::string& text);
    void flushPending();
    void emit(pc::Nanoseconds time, const std::string& text, std::uint64_t count);
    void drain();

    xp::OutputFile file_;
    bool withReads_;
    CaptureRange range_;
    std::string buffer_;
    std::string pendingText_;
    pc::Nanoseconds pendingTime_ = 0;
    std::uint64_t pendingCount_ = 0;
    bool lastWasPending_ = false;  // the event just seen is the pending line
    std::string error_;
};

}  // namespace host
