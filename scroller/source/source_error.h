// Faults in the sources of a content set: one line naming the file, and the
// line and column where they apply.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace scroller::source {

// A place in a source text, counted from 1; 0 where it does not apply.
struct SourcePlace {
    int line = 0;
    int column = 0;
    friend bool operator==(const SourcePlace&, const SourcePlace&) = default;
};

// "FILE:LINE:COLUMN: message", "FILE:LINE: message" or "FILE: message".
inline std::string Located(const std::string& file, SourcePlace place, const std::string& message) {
    std::string where = file;
    if (place.line > 0) where += ":" + std::to_string(place.line);
    if (place.line > 0 && place.column > 0) where += ":" + std::to_string(place.column);
    return where + ": " + message;
}

class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, SourcePlace place, const std::string& message)
        : std::runtime_error(Located(file, place, message)) {}
    SourceError(const std::string& file, const std::string& message) : SourceError(file, {}, message) {}

protected:
    struct WholeLine {};
    SourceError(WholeLine, const std::string& line) : std::runtime_error(line) {}
};

// The faults of one source, all of them up to a cap: a source is read to its
// end so that one run names every slip.
class SourceFaults {
public:
    static constexpr std::size_t kCap = 50;

    explicit SourceFaults(std::string file) : file_(std::move(file)) {}
    void add(const SourceError& e) {
        if (lines_.size() < kCap) lines_.push_back(e.what());
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    // The lines, the last saying how many more there were past the cap.
    std::vector<std::string> lines() const {
        std::vector<std::string> all = lines_;
        if (count_ > lines_.size())
            all.push_back(file_ + ": " + std::to_string(count_ - lines_.size()) + " more faults not shown");
        return all;
    }

private:
    std::string file_;
    std::vector<std::string> lines_;
    std::size_t count_ = 0;
};

// Thrown when a source has faults: every line of them.
class SourceErrors : public SourceError {
public:
    explicit SourceErrors(const SourceFaults& faults) : SourceErrors(faults.lines()) {}
    explicit SourceErrors(std::vector<std::string> all)
        : SourceError(WholeLine{}, all.front()), lines(std::move(all)) {}
    std::vector<std::string> lines;
};

}  // namespace scroller::source
