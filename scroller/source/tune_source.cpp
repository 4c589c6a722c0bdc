/*
 * Turns the text of a tune into a byte block of a header and four-byte events. The text is first
 * cut into tokens that remember their line and column, then one compiler object takes them in
 * order, carrying tempo, default articulation and elapsed time from item to item. Time is summed
 * as an exact fraction and rounded only where an event ends, so rounding errors do not add up. A
 * faulty item is noted and reading goes on; the bytes are handed out only if no fault was noted,
 * otherwise the faults are thrown together.
 */
#include "scroller/source/tune_source.h"

#include <charconv>
#include <numeric>
#include <optional>

#include "scroller/source/source_error.h"
#include "scroller/source/source_lines.h"

namespace scroller::source {
namespace {

// __extension__ keeps GCC and Clang from warning about the non-standard 128-bit type in pedantic
// builds.
__extension__ typedef __int128 Wide;

constexpr std::size_t kHeaderBytes = 36;
constexpr std::size_t kCountAt = 20;
// 36 + 4 x 2,491 = 10,000 bytes for the fullest tune.
constexpr std::size_t kMaxEvents = 2491;
constexpr int kMaxTicks = 255;
constexpr int kDurationPerTick = 48;
// Ticks per minute: 60 x 1,193,182 / 65,536, reduced.
constexpr std::int64_t kTicksPerMinuteNum = 8948865, kTicksPerMinuteDen = 8192;

// The text is a view into the source, which must outlive the tokens.
struct Token {
    std::string_view text;
    SourcePlace place;
};

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    int lineNumber = 0;
    for (std::string_view line : Lines(text)) {
        ++lineNumber;
        std::size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && IsBlank(line[at])) ++at;
            // Only a '#' at the start of a token opens a comment, so the sharp in "F#4" survives.
            if (at == line.size() || line[at] == '#') break;
            const std::size_t start = at;
            while (at < line.size() && !IsBlank(line[at])) ++at;
            // Columns count bytes from 1, so a tab moves the column by one.
            tokens.push_back({line.substr(start, at - start), {lineNumber, static_cast<int>(start) + 1}});
        }
    }
    return tokens;
}

// Terms of lengths and tempos stay below 10^9, so that the exact running
// total (64-bit terms) times one of them fits the 128-bit products.
constexpr std::int64_t kLargestTerm = 999'999'999;

// A positive rational, kept reduced.
struct Fraction {
    std::int64_t num = 0, den = 1;
};

std::optional<std::int64_t> Digits(std::string_view text) {
    // Nine characters at most keep the value below 10^9, within kLargestTerm.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end is compared too;
    // without that "12x" would pass as 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "3", "3/2", "1.5".
std::optional<Fraction> ParseFraction(std::string_view text) {
    Fraction f;
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        const auto num = Digits(text.substr(0, slash)), den = Digits(text.substr(slash + 1));
        if (!num || !den || *den == 0) return std::nullopt;
        f = {*num, *den};
    } else if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        const std::string_view whole = text.substr(0, dot), part = text.substr(dot + 1);
        if (part.empty() || part.size() > 6) return std::nullopt;
        // An empty whole part counts as 0, so ".25" is read as 25/100 and reduced to 1/4.
        const auto w = whole.empty() ? std::optional<std::int64_t>(0) : Digits(whole);
        const auto p = Digits(part);
        if (!w || !p) return std::nullopt;
        std::int64_t scale = 1;
        for (std::size_t i = 0; i < part.size(); ++i) scale *= 10;
        // "1.5" gives 1 x 10 + 5 = 15 over 10, reduced below to 3/2. At most nine digits times
        // 10^6 still fits 64 bits before the range check.
        f = {*w * scale + *p, scale};
    } else {
        const auto whole = Digits(text);
        if (!whole) return std::nullopt;
        f = {*whole, 1};
    }
    if (f.num <= 0 || f.num > kLargestTerm) return std::nullopt;
    const std::int64_t g = std::gcd(f.num, f.den);
    return Fraction{f.num / g, f.den / g};
}

// What an event sounds: the engine's octave 0-8 and note 1-12 (semitone + 1
// above C), or note 0 for a rest.
struct Pitch {
    std::uint8_t octave = 0;
    std::uint8_t note = 0;
};

// Holds the running state of one tune. Call item() for the tokens in source order, since tempo and
// articulation affect only what follows, and finish() once at the end.
class TuneCompiler {
public:
    explicit TuneCompiler(const std::string& file) : file_(file), bytes_(kHeaderBytes, 0) {}

    // Reads the item at tokens[i]. For tempo and articulation it also moves i onto the value, so
    // the caller's own step then passes both.
    void item(const std::vector<Token>& tokens, std::size_t& i) {
        const Token& t = tokens[i];
        if (t.text.find_first_not_of('|') == std::string_view::npos) return;
        if (t.text == "tempo" || t.text == "articulation") {
            if (i + 1 == tokens.size()) fail(t, std::string(t.text) + " needs a value");
            // i moves before the value is checked, so a bad value is not read again as an item of
            // its own: after "tempo 0" reading resumes at the next token.
            const Token& value = tokens[++i];
            if (t.text == "tempo") {
                const auto tempo = ParseFraction(value.text);
                if (!tempo) fail(value, "tempo \"" + std::string(value.text) + "\" is not a positive number");
                tempo_ = *tempo;
            } else {
                articulation_ = articulationValue(value, value.text);
            }
            return;
        }
        const std::size_t colon = t.text.find(':');
        if (colon == std::string_view::npos) {
            fail(t, "\"" + std::string(t.text) + "\" is no item (tempo B, articulation A, NOTE:LENGTH, r:LENGTH)");
        }
        const std::string_view name = t.text.substr(0, colon);
        std::string_view length = t.text.substr(colon + 1);
        std::string_view articulation;
        // "A4:1/2:3" splits into name "A4", length "1/2" and articulation "3"; without a second
        // colon the running default applies.
        if (const std::size_t second = length.find(':'); second != std::string_view::npos) {
            articulation = length.substr(second + 1);
            length = length.substr(0, second);
        }
        const bool rest = name == "r" || name == "R";
        if (rest && !articulation.empty()) fail(t, "a rest takes no articulation");
        const Pitch pitch = rest ? Pitch{} : pitchOf(t, name);
        const std::uint8_t a = articulation.empty() ? articulation_ : articulationValue(t, articulation);
        const auto beats = ParseFraction(length);
        if (!beats) fail(t, "length \"" + std::string(length) + "\" is not a positive number of beats (2, 1/2, 1.5)");
        // Reached only when name, articulation and length have all passed, so an item with a bad
        // part adds no event.
        event(t, pitch, a, *beats);
    }

    // Writes the event count into the header, low byte first, and moves the bytes out, which
    // leaves the compiler spent.
    std::vector<std::uint8_t> finish() {
        const std::size_t count = (bytes_.size() - kHeaderBytes) / 4;
        if (count == 0) throw SourceError(file_, "has no notes or rests (a tune needs at least one)");
        bytes_[kCountAt] = static_cast<std::uint8_t>(count & 0xFF);
        bytes_[kCountAt + 1] = static_cast<std::uint8_t>(count >> 8);
        return std::move(bytes_);
    }

private:
    [[noreturn]] void fail(const Token& t, const std::string& message) const {
        throw SourceError(file_, t.place, message);
    }

    std::uint8_t articulationValue(const Token& t, std::string_view text) const {
        const auto value = Digits(text);
        if (!value || *value > 10) fail(t, "articulation \"" + std::string(text) + "\" is not 0-10");
        return static_cast<std::uint8_t>(*value);
    }

    Pitch pitchOf(const Token& t, std::string_view name) const {
        static constexpr int kSemitoneOf[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        const auto bad = [&] {
            fail(t, "\"" + std::string(name) + "\" is no note (C4, F#4, Bb3; octaves 1-9, or r for a rest)");
        };
        if (name.empty()) bad();
        // Setting bit 0x20 turns ASCII capitals into small letters, so "e5" and "E5" are the same
        // note.
        const char letter = static_cast<char>(name[0] | 0x20);
        if (letter < 'a' || letter > 'g') bad();
        int semitone = kSemitoneOf[letter - 'a'];
        std::size_t at = 1;
        // Only the second character can be an accidental, so in "Bb3" the first letter is the note
        // B and the second a flat: 11 - 1 = 10.
        if (at < name.size() && (name[at] == '#' || name[at] == 'b')) semitone += name[at++] == '#' ? 1 : -1;
        const auto octave = Digits(name.substr(at));
        // The length test refuses "C10", which Digits alone would accept; a missing octave, as in
        // "A#", already fails in Digits.
        if (!octave || name.substr(at).size() > 1) bad();
        const int absolute = static_cast<int>(*octave) * 12 + semitone;  // semitones above C0
        // The range is tested after the accidental is applied: Cb1 comes to 11 and is refused,
        // while B#0 comes to 12 and is C1.
        if (absolute < 12 || absolute >= 10 * 12) {
            fail(t, "\"" + std::string(name) + "\" lies outside C1-B9, the speaker's range");
        }
        // A4 is 4 x 12 + 9 = 57, giving octave 57 / 12 - 1 = 3 and note 57 % 12 + 1 = 10. Cb4 is
        // 47 and so falls into the octave below, as octave 2, note 12.
        return {static_cast<std::uint8_t>(absolute / 12 - 1), static_cast<std::uint8_t>(absolute % 12 + 1)};
    }

    void event(const Token& t, Pitch pitch, std::uint8_t articulation, Fraction beats) {
        if ((bytes_.size() - kHeaderBytes) / 4 == kMaxEvents) fail(t, "more than 2,491 notes and rests");
        // elapsed += beats / tempo, in minutes, kept exact.
        const Wide num = Wide{elapsed_.num} * beats.den * tempo_.num + Wide{beats.num} * tempo_.den * elapsed_.den;
        const Wide den = Wide{elapsed_.den} * beats.den * tempo_.num;
        // Reducing at every event keeps the terms small: at tempo 60 two beats give 1/60, then
        // 2/60 = 1/30.
        const Wide g = Gcd(num, den);
        if (num / g > INT64_MAX || den / g > INT64_MAX) fail(t, "the timing has become too fine to keep exact");
        elapsed_ = {static_cast<std::int64_t>(num / g), static_cast<std::int64_t>(den / g)};
        const Wide scaledNum = Wide{elapsed_.num} * kTicksPerMinuteNum;
        const Wide scaledDen = Wide{elapsed_.den} * kTicksPerMinuteDen;
        // Adding half before the division rounds to the nearest tick: one beat at tempo 60 is
        // 18.2065 ticks, and 18.7065 is cut to 18.
        const auto nearest = static_cast<std::int64_t>((2 * scaledNum + scaledDen) / (2 * scaledDen));
        // An event that rounds to no length still gets one tick. Later ends are again taken from
        // the exact total, so the borrowed time is paid back.
        const std::int64_t end = std::max(nearest, placedEnd_ + 1);
        const std::int64_t ticks = end - placedEnd_;
        if (ticks > kMaxTicks) {
            fail(t,
                 std::string(t.text) + " lasts " + std::to_string(ticks) +
                     " ticks, more than 255 (split it or raise the tempo)");
        }
        placedEnd_ = end;
        // At most 255 x 48 = 12,240, which fits the two bytes written below.
        const auto duration = static_cast<std::uint16_t>(ticks * kDurationPerTick);
        bytes_.push_back(pitch.octave);
        // Note in the high four bits, articulation in the low four: A4 with articulation 3 is
        // 0xA3. A rest is stored as 0, whatever the default articulation.
        bytes_.push_back(pitch.note == 0 ? 0 : static_cast<std::uint8_t>((pitch.note << 4) | articulation));
        bytes_.push_back(static_cast<std::uint8_t>(duration & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(duration >> 8));
    }

    // Euclid's algorithm, written out because std::gcd need not accept the 128-bit extension type.
    static Wide Gcd(Wide a, Wide b) {
        while (b != 0) {
            const Wide r = a % b;
            a = b;
            b = r;
        }
        return a;
    }

    // A reference, so the name passed to the constructor must outlive the compiler.
    const std::string& file_;
    std::vector<std::uint8_t> bytes_;
    Fraction tempo_{120, 1};
    std::uint8_t articulation_ = 0;
    Fraction elapsed_{0, 1};      // minutes since the tune's start
    std::int64_t placedEnd_ = 0;  // tick at which the last event ends
};

}  // namespace

std::vector<std::uint8_t> CompileTuneSource(std::string_view text, const std::string& file) {
    const std::vector<Token> tokens = Tokenize(text);
    TuneCompiler compiler(file);
    SourceFaults faults(file);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        try {
            compiler.item(tokens, i);
        } catch (const SourceError& e) {
            faults.add(e);
        }
    }
    try {
        std::vector<std::uint8_t> bytes = compiler.finish();
        // A block is returned only for a source without faults, as items that failed are absent
        // from it.
        if (faults.empty()) return bytes;
    } catch (const SourceError& e) {
        // When every note failed, finish() also finds the tune empty; that is a mere consequence
        // and is not reported beside the real faults.
        if (faults.empty()) faults.add(e);
    }
    // At least one fault is recorded by now, which SourceErrors needs because it takes the first
    // line as its message.
    throw SourceErrors(faults);
}

}  // namespace scroller::source
