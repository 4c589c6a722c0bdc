/*
 * Turns machine events into text lines and collects them in a buffer that goes to the file in
 * blocks. Events that may repeat pass through foldable(), which holds one line back and counts its
 * repeats; the others pass through line(), which first writes out the held line so that the file
 * keeps the order of events. A write error is kept while the run goes on, and finish() has to come
 * last, since it writes the held line and commits the file.
 */
#include "host/capture/trace_writer.h"

#include <cstdio>
#include <span>

namespace host {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    // The width is a minimum, so a larger value still prints in full; eight digits are the most a
    // 32-bit value needs.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // A plain char may be signed; without the cast a byte such as 0xE1 could turn negative and
        // print as FFFFFFE1.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x" + Hex(byte, 2);
        }
    }
    return out + "\"";
}

std::string Describe(const pc::ServiceCall& call) {
    std::string text(call.service);
    text += ' ';
    text += call.function;
    for (std::size_t i = 0; i < call.registerCount; ++i) {
        const pc::CallRegister& r = call.registers[i];
        text += ' ';
        text += r.name;
        text += '=';
        switch (r.width) {
            case pc::CallRegister::Width::Byte:
                text += Hex(r.value, 2);
                break;
            case pc::CallRegister::Width::Word:
                text += Hex(r.value, 4);
                break;
            case pc::CallRegister::Width::Far:
                // The segment is the high word: 0xA0000010 prints as A000:0010.
                text += Hex(r.value >> 16, 4) + ":" + Hex(r.value & 0xFFFF, 4);
                break;
        }
    }
    // Console output is quoted even when empty (WriteLn of nothing).
    if (!call.text.empty() || call.function == "write" || call.function == "writeln") text += ' ' + Quoted(call.text);
    return text;
}

}  // namespace

TraceWriter::TraceWriter(const std::filesystem::path& path, bool withReads, CaptureRange range)
    : file_(path), withReads_(withReads), range_(range) {
    buffer_ = "xp-trace 1\n";
}

void TraceWriter::emit(pc::Nanoseconds time, const std::string& text, std::uint64_t count) {
    buffer_ += std::to_string(time);
    buffer_ += ' ';
    buffer_ += text;
    if (count > 1) buffer_ += " x" + std::to_string(count);
    buffer_ += '\n';
    if (buffer_.size() >= kFlushBytes) drain();
}

void TraceWriter::drain() {
    // After a failure the lines are dropped, so the buffer does not grow for the rest of the run
    // and no block is written after a lost one.
    if (!error_.empty()) {
        buffer_.clear();
        return;
    }
    try {
        file_.write(std::string_view(buffer_));
    } catch (const std::exception& e) {
        error_ = e.what();  // the run goes on; finish() reports it
    }
    buffer_.clear();
}

void TraceWriter::flushPending() {
    // The line carries the time of its first event: three equal ones at 100, 200 and 300 give one
    // line at 100 ending in x3.
    if (pendingCount_ > 0) emit(pendingTime_, pendingText_, pendingCount_);
    pendingCount_ = 0;
    pendingText_.clear();
}

void TraceWriter::foldable(pc::Nanoseconds time, const std::string& text) {
    if (!range_.contains(time)) {
        // The held line stays held, but repeats reported after this event are not its own and must
        // not be added to it.
        lastWasPending_ = false;
        return;
    }
    // Only the text is compared, not the time. Events that leave no line, such as port reads
    // without withReads_, do not break a fold.
    if (pendingCount_ > 0 && text == pendingText_) {
        ++pendingCount_;
    } else {
        flushPending();
        pendingText_ = text;
        pendingTime_ = time;
        pendingCount_ = 1;
    }
    lastWasPending_ = true;
}

void TraceWriter::line(pc::Nanoseconds time, const std::string& text) {
    lastWasPending_ = false;
    if (!range_.contains(time)) return;
    flushPending();
    emit(time, text, 1);
}

void TraceWriter::onPortAccess(const pc::PortAccess& access) {
    const std::string text = Hex(access.port, 4) + " " + Hex(access.value, 2);
    if (access.kind == pc::PortAccessKind::In) {
        if (withReads_) {
            foldable(access.time, "in " + text);
        } else {
            lastWasPending_ = false;
        }
        return;
    }
    line(access.time, "out " + text);
}

void TraceWriter::onPollsRepeated(std::uint64_t times) {
    // The count is of further repeats: a held line seen once and then repeated 500 times ends in
    // x501. After an event that was not held the report is ignored.
    if (lastWasPending_) pendingCount_ += times;
}

void TraceWriter::onServiceCall(pc::Nanoseconds time, const pc::ServiceCall& call) {
    const std::string text = Describe(call);
    // Console calls are not folded, so each keeps a line and a time of its own even when the text
    // is the same.
    if (call.service == "crt") {
        line(time, text);
    } else {
        foldable(time, text);
    }
}

void TraceWriter::onHardwareInterrupt(pc::Nanoseconds time, std::uint8_t irq, std::uint8_t vector) {
    line(time, "irq " + Hex(irq, 1) + " vector " + Hex(vector, 2));
}

void TraceWriter::onVectorSet(pc::Nanoseconds time, std::uint8_t vector, pc::FarPtr handler) {
    line(time, "vector " + Hex(vector, 2) + " " + Hex(handler.segment, 4) + ":" + Hex(handler.offset, 4));
}

void TraceWriter::onVideoModeSet(pc::Nanoseconds time, std::uint8_t mode) { line(time, "mode " + Hex(mode, 2)); }

bool TraceWriter::finish(std::string& error) {
    // The held line has to reach the buffer before the buffer is written, and both before the
    // commit, which is skipped after any error.
    flushPending();
    drain();
    if (error_.empty()) {
        try {
            file_.commit();
        } catch (const std::exception& e) {
            error_ = e.what();
        }
    }
    error = error_;
    return error_.empty();
}

}  // namespace host
