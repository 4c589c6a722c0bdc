// Reading and writing for the sound compilers: the token stream of a text
// source, the error that names a line, and the all-or-nothing output file.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sound_tools {

// A whitespace-separated word of a source and the line it stands on (from 1).
struct Token {
    std::string text;
    int line = 0;
};

// A fault in a source. line 0 means the source as a whole.
class CompileError : public std::runtime_error {
public:
    CompileError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_ = 0;
};

// Splits text into tokens. A '#' that begins a token starts a comment that runs
// to the end of the line (so "F#4" is a word, "# note" a comment).
std::vector<Token> Tokenize(std::string_view text);

// "file:line: message", or "file: message" for line 0.
std::string FormatError(const std::string& file, const CompileError& error);

// Whole file as text (a regular file only); throws CompileError(0, ...) when
// it cannot be read.
std::string ReadTextFile(const std::string& path);

// Writes bytes through lib/files/output_file.h, so that path is either the old
// file or the complete new one. Throws CompileError(0, ...) on failure.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// A compiler's command line: the flags given and its input and output file.
struct CompilerCommandLine {
    std::vector<std::string> flags;
    std::string input, output;
    bool has(std::string_view flag) const;
};

// Reads a compiler's arguments: `flags` are the ones `tool` takes, `files`
// names its two files ("SCORE.txt and OUTPUT.rol"). Returns the exit status
// when the run ends here: 0 after printing `usage` for --help, 2 after saying
// on stderr what is wrong; nothing when `line` holds the command.
std::optional<int> ReadCompilerCommandLine(int argc, char** argv, std::string_view tool, std::string_view usage,
                                           std::initializer_list<std::string_view> flags, std::string_view files,
                                           CompilerCommandLine& line);

// The common end of a compiler's main: reads `input`, turns its text into an
// image with `compile`, writes it atomically to `output`. A fault is reported
// on stderr as one line naming the file; returns the exit status (0 or 1).
int CompileFile(const std::string& input, const std::string& output,
                const std::function<std::vector<std::uint8_t>(const std::string& text)>& compile);

// Parses a whole decimal number in [low, high]; throws CompileError naming what.
int ParseInteger(const Token& token, std::string_view text, int low, int high, std::string_view what);

// Parses a decimal fraction ("0.75", "1") in [low, high].
float ParseDecimal(const Token& token, std::string_view text, float low, float high, std::string_view what);

}  // namespace sound_tools
