#include "tools/sound/source_text.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <sstream>

#include "lib/files/input_file.h"
#include "lib/files/output_file.h"
#include "lib/text/printable.h"

namespace sound_tools {

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            // The comment branch below stops at the newline without consuming it, so this is the
            // one place that counts lines.
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else {
            const std::size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') ++i;
            tokens.push_back(Token{std::string(text.substr(start, i - start)), line});
        }
    }
    return tokens;
}

std::string FormatError(const std::string& file, const CompileError& error) {
    std::ostringstream out;
    out << file;
    if (error.line() > 0) out << ":" << error.line();
    out << ": " << error.what();
    return out.str();
}

std::string ReadTextFile(const std::string& path) {
    try {
        const std::vector<std::uint8_t> bytes = xp::ReadInputFile(path);
        return std::string(bytes.begin(), bytes.end());
    } catch (const xp::InputError& e) {
        throw CompileError(0, e.reason());
    }
}

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    try {
        xp::WriteOutputFile(path, bytes);
    } catch (const xp::OutputError& e) {
        throw CompileError(0, e.reason());
    }
}

// token supplies only the line number; text is what gets parsed. from_chars skips no blanks and
// takes no plus sign, and the test against end rejects 12x, where parsing stops at the x. A number
// too big for int also gets the first message.
int ParseInteger(const Token& token, std::string_view text, int low, int high, std::string_view what) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw CompileError(token.line, std::string(what) + " '" + std::string(text) + "' is not a whole number");
    if (value < low || value > high)
        throw CompileError(token.line,
                           std::string(what) + " " + std::to_string(value) + " is out of range " + std::to_string(low) +
                               "-" + std::to_string(high));
    return value;
}

float ParseDecimal(const Token& token, std::string_view text, float low, float high, std::string_view what) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent: 1e3 stops at the e and is rejected.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw CompileError(token.line, std::string(what) + " '" + std::string(text) + "' is not a decimal number");
    // Negated so that nan, which from_chars accepts, fails too; testing value < low || value >
    // high would let it through.
    if (!(value >= low && value <= high)) {
        std::ostringstream range;
        range << what << " " << text << " is out of range " << low << "-" << high;
        throw CompileError(token.line, range.str());
    }
    return value;
}

int CompileFile(const std::string& input, const std::string& output,
                const std::function<std::vector<std::uint8_t>(const std::string& text)>& compile) {
    // Refused before anything is read, since writing the image would replace the source.
    if (xp::SameOutputFile(input, output)) {
        std::cerr << output << ": is the input; it cannot be the output too\n";
        return 1;
    }
    // The image is complete before the output is touched, so a fault in the source leaves an
    // existing output as it was.
    std::vector<std::uint8_t> image;
    try {
        image = compile(ReadTextFile(input));
    } catch (const CompileError& error) {
        // CompileError is a std::exception too, so its handler has to come first for the line
        // number to be printed.
        std::cerr << FormatError(input, error) << "\n";
        return 1;
    } catch (const std::exception& error) {  // e.g. out of memory
        std::cerr << input << ": " << error.what() << "\n";
        return 1;
    }
    try {
        WriteFileAtomically(output, image);
    } catch (const CompileError& error) {
        std::cerr << FormatError(output, error) << "\n";
        return 1;
    }
    return 0;
}

bool CompilerCommandLine::has(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<int> ReadCompilerCommandLine(int argc, char** argv, std::string_view tool, std::string_view usage,
                                           std::initializer_list<std::string_view> flags, std::string_view files,
                                           CompilerCommandLine& line) {
    std::vector<std::string> named;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            // Arguments are taken in order: --help ends the run with 0 whatever follows it, but an
            // unknown option before it has already returned 2.
            std::cout << usage;
            return 0;
        }
        if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            line.flags.push_back(arg);
        } else if (arg.starts_with("-")) {
            std::cerr << tool << ": unknown option " << xp::Printable(arg) << " (see --help)\n";
            return 2;
        } else {
            named.push_back(arg);
        }
    }
    if (named.size() != 2) {
        std::cerr << tool << ": expected " << files << " (see --help)\n";
        return 2;
    }
    line.input = named[0];
    line.output = named[1];
    return std::nullopt;
}

}  // namespace sound_tools
