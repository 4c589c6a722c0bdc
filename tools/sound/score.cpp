/*
 * Turns score text into a Score of flat event lists with absolute ticks. Parser walks the tokens
 * once: settings go straight into the Score, while pattern and voice bodies become trees of Item.
 * Each voice is expanded as soon as its body is read, by a VoiceExpander that plays the tree into
 * the voice's track and counts ticks. That fixes the order of the source: a pattern must be
 * defined before it is played, and settings must precede the voices because they give the bar
 * length. Errors leave as CompileError, with the line at fault where there is one.
 */
#include "tools/sound/score.h"

#include "tools/sound/source_text.h"

#include <algorithm>
#include <map>
#include <set>

namespace sound_tools {

// Stops at the first NUL, so the bytes kept behind it are no part of the name: a field holding
// "harp2", NUL, "rp" gives "harp2".
std::string TimbreEvent::Name() const {
    std::string name;
    for (const std::uint8_t c : field) {
        if (c == 0) break;
        name += static_cast<char>(c);
    }
    return name;
}

namespace {

// The largest signed 16-bit value. Ticks and durations are checked against it before they are
// narrowed to 16 bits.
constexpr int kMaxTicks = 32767;
// Bounds of what a score may ask of the compiler: repeats inside repeats (and
// patterns played inside patterns) this deep, and this many items worked
// through while a voice is expanded. Far beyond any real song.
constexpr int kMaxNesting = 16;
constexpr long kMaxExpandedItems = 1'000'000;
// PitchNumber gives C0 as 12 x (0 + 1) = 12 and B7 as 12 x 8 + 11 = 107. It can return values
// beyond both ends, so its callers must apply this range.
constexpr int kLowestNote = 12;    // C0, block 0
constexpr int kHighestNote = 107;  // B7, block 7

enum class ItemKind { Note, Rest, Param, Len, Bar, BarLine, At, Timbre, Volume, Pitch, Repeat, Play };

// A node of the parsed body; kind decides which of the other fields count. Repeats hold their
// content in body, and a play holds only the pattern's name and its pitches, so the pattern is
// looked up again on expansion.
struct Item {
    ItemKind kind = ItemKind::Note;
    int line = 0;
    int value = 0;     // note, parameter number, len, bar, tick or repeat count
    int duration = 0;  // 0: the current len
    // The last tick of the duration becomes a rest.
    bool detached = false;
    float level = 0.0f;
    std::string name;  // instrument or pattern
    // Bytes to store behind the name's NUL in the 9-byte field.
    std::string leftover;
    std::vector<Item> body;
    std::vector<Item> args;  // pitches given to a pattern: Note or Param items
};

struct Pattern {
    std::vector<Item> body;
    // The highest $ number used in the body, not how many differ: a body with only $3 still takes
    // three pitches.
    int params = 0;
    int line = 0;
};

// "C4" -> 60, "F#4" -> 66, "Bb3" -> 58; -1 when text is no pitch.
int PitchNumber(std::string_view text) {
    // The table starts at A because the index is the letter's distance from 'A', while octaves
    // start at C. A4 is 12 x 5 + 9 = 69.
    static constexpr std::array<int, 7> kSemitone{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return -1;
    int semitone = kSemitone[static_cast<std::size_t>(text[0] - 'A')];
    std::size_t at = 1;
    // An accidental may cross the octave: B#4 gives 72, the same as C5, and Cb4 gives 59. The
    // lowest result is 11 for Cb0, so -1 stays free to mean "no pitch".
    if (text[at] == '#') {
        ++semitone;
        ++at;
    } else if (text[at] == 'b') {
        --semitone;
        ++at;
    }
    // Exactly one digit must be left. The length test comes first, since for "C#" the position is
    // already at the end and reading there would be out of bounds.
    if (at + 1 != text.size() || text[at] < '0' || text[at] > '9') return -1;
    return 12 * (text[at] - '0' + 1) + semitone;
}

bool IsPatternName(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Reads the tokens front to back with one position and no way back. The parse methods take the
// token that opened their construct, and errors about something absent point to it.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    Score Parse();

private:
    bool AtEnd() const { return pos_ >= tokens_.size(); }
    const Token& Peek() const { return tokens_[pos_]; }
    // The caller must have ruled out the end. The returned reference stays valid while later
    // tokens are read, because tokens_ does not change after construction.
    const Token& Next() { return tokens_[pos_++]; }
    const Token& Expect(const Token& after, std::string_view what) {
        if (AtEnd()) throw CompileError(after.line, "'" + after.text + "' needs " + std::string(what));
        return Next();
    }
    // Both bounds are inclusive, as in the decimal variant: voice 11 passes with a high of 11.
    int ExpectInteger(const Token& after, int low, int high, std::string_view what) {
        const Token& token = Expect(after, what);
        return ParseInteger(token, token.text, low, high, what);
    }
    float ExpectDecimal(const Token& after, float low, float high, std::string_view what) {
        const Token& token = Expect(after, what);
        return ParseDecimal(token, token.text, low, high, what);
    }

    void ParseSetting(const Token& head, Score& score);
    std::vector<Item> ParseBody(const Token& opener, bool inPattern, int& maxParam, int depth = 0);
    Item ParseSound(const Token& token, bool inPattern, int& maxParam) const;
    Item ParseTimbre(const Token& token) const;
    Item ParsePlay(const Token& head, bool inPattern, int& maxParam);
    void ExpandVoice(const Token& head, const std::vector<Item>& body, VoiceTrack& track, const Score& score) const;

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    // A pattern is entered only after its closing 'end', so within its own body its name is still
    // unknown.
    std::map<std::string, Pattern> patterns_;
};

// Peels the token from the end: C4:8' loses the apostrophe, then the duration 8, and leaves C4.
// The mark has to go first, or it would be taken as part of the number.
Item Parser::ParseSound(const Token& token, bool inPattern, int& maxParam) const {
    std::string_view text = token.text;
    Item item;
    item.line = token.line;
    if (text.ends_with('\'')) {
        item.detached = true;
        text.remove_suffix(1);
    }
    std::string_view sound = text;
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        sound = text.substr(0, colon);
        // A written duration is at least 1, which leaves 0 to mean that the current len applies.
        item.duration = ParseInteger(token, text.substr(colon + 1), 1, kMaxTicks, "duration");
    }
    if (sound == "r") {
        if (item.detached) throw CompileError(token.line, "a rest cannot be detached");
        item.kind = ItemKind::Rest;
    } else if (sound.starts_with('$')) {
        if (!inPattern) throw CompileError(token.line, "parameter " + std::string(sound) + " outside a pattern");
        item.kind = ItemKind::Param;
        item.value = ParseInteger(token, sound.substr(1), 1, 9, "parameter number");
        // Raises the parameter count of the pattern being read, also when the $ stands inside a
        // repeat or among the pitches of a nested play.
        maxParam = std::max(maxParam, item.value);
    } else {
        item.kind = ItemKind::Note;
        item.value = PitchNumber(sound);
        if (item.value < 0)
            throw CompileError(token.line,
                               "'" + token.text + "' is neither a note (C4, F#4, Bb3), a rest nor a known word");
        if (item.value < kLowestNote || item.value > kHighestNote)
            throw CompileError(token.line,
                               "note " + std::string(sound) + " (" + std::to_string(item.value) +
                                   ") is outside the chip's range C0-B7");
    }
    return item;
}

// Splits @harp2/rp into the name harp2 and the leftover rp. Without a slash, substr gets npos and
// the whole text is the name.
Item Parser::ParseTimbre(const Token& token) const {
    Item item;
    item.kind = ItemKind::Timbre;
    item.line = token.line;
    const std::string text = token.text.substr(1);
    const auto slash = text.find('/');
    item.name = text.substr(0, slash);
    if (slash != std::string::npos) item.leftover = text.substr(slash + 1);
    if (item.name.empty() || item.name.size() > 8)
        throw CompileError(token.line, "instrument name '" + item.name + "' must have 1 to 8 characters");
    // The name, its NUL and the leftover share 9 bytes: harp2/rp needs 5 + 1 + 2 = 8, while an
    // 8-character name leaves no room for a leftover. VoiceExpander copies into the field without
    // a check of its own and relies on this one.
    if (item.name.size() + 1 + item.leftover.size() > kTimbreNameSize)
        throw CompileError(token.line, "'" + token.text + "' does not fit the 9-byte name field");
    return item;
}

Item Parser::ParsePlay(const Token& head, bool inPattern, int& maxParam) {
    Item item;
    item.kind = ItemKind::Play;
    item.line = head.line;
    item.name = Expect(head, "a pattern name").text;
    // The pattern must be known at this point, since only its parameter count tells how many of
    // the following tokens are pitches.
    const auto it = patterns_.find(item.name);
    if (it == patterns_.end()) throw CompileError(head.line, "pattern '" + item.name + "' is not defined (above)");
    for (int i = 0; i < it->second.params; ++i) {
        const Token& arg = Expect(head,
                                  "pitch " + std::to_string(i + 1) + " of " + std::to_string(it->second.params) +
                                      " for pattern '" + item.name + "'");
        Item pitch = ParseSound(arg, inPattern, maxParam);
        // A pitch argument is a bare note or $n. Duration and detachment belong to the place where
        // the pattern uses the parameter, so they are refused here.
        if ((pitch.kind != ItemKind::Note && pitch.kind != ItemKind::Param) || pitch.duration != 0 || pitch.detached)
            throw CompileError(arg.line, "'" + arg.text + "' is no pitch for pattern '" + item.name + "'");
        item.args.push_back(pitch);
    }
    return item;
}

// Reads items up to the matching 'end' and consumes it. A repeat calls this again with its own
// token as opener, so a lacking 'end' is reported at the innermost open block.
std::vector<Item> Parser::ParseBody(const Token& opener, bool inPattern, int& maxParam, int depth) {
    if (depth > kMaxNesting)
        throw CompileError(opener.line, "repeats nested more than " + std::to_string(kMaxNesting) + " deep");
    std::vector<Item> body;
    while (true) {
        if (AtEnd()) throw CompileError(opener.line, "'" + opener.text + "' has no matching 'end'");
        const Token& token = Next();
        const std::string& text = token.text;
        Item item;
        item.line = token.line;
        if (text == "end") {
            return body;
        } else if (text == "|") {
            item.kind = ItemKind::BarLine;
        } else if (text == "len") {
            item.kind = ItemKind::Len;
            item.value = ExpectInteger(token, 1, kMaxTicks, "len");
        } else if (text == "bar") {
            item.kind = ItemKind::Bar;
            item.value = ExpectInteger(token, 1, kMaxTicks, "bar length");
        } else if (text == "at") {
            item.kind = ItemKind::At;
            item.value = ExpectInteger(token, 0, kMaxTicks, "tick");
        } else if (text == "vol") {
            item.kind = ItemKind::Volume;
            item.level = ExpectDecimal(token, 0.0f, 1.0f, "volume");
        } else if (text == "bend") {
            item.kind = ItemKind::Pitch;
            item.level = ExpectDecimal(token, 0.0f, 2.0f, "pitch");
        } else if (text == "repeat") {
            item.kind = ItemKind::Repeat;
            item.value = ExpectInteger(token, 1, 1000, "repeat count");
            // Passes the same maxParam down, so a $ used only inside the repeat still counts for
            // the whole pattern.
            item.body = ParseBody(token, inPattern, maxParam, depth + 1);
        } else if (text == "play") {
            item = ParsePlay(token, inPattern, maxParam);
        } else if (text.starts_with('@')) {
            item = ParseTimbre(token);
        } else {
            // Takes whatever matched no keyword, so a misspelled word is reported there as neither
            // a note nor a known word.
            item = ParseSound(token, inPattern, maxParam);
        }
        body.push_back(std::move(item));
    }
}

// Handles one setting; Parse has already refused a repeated one. The range bounds also hold the
// default bar to at most 960 x 32 = 30720 ticks.
void Parser::ParseSetting(const Token& head, Score& score) {
    const std::string& key = head.text;
    if (key == "signature") {
        score.signature = Expect(head, "a text").text;
        // The image field has 40 bytes, so 39 characters leave one for the NUL.
        if (score.signature.size() > 39) throw CompileError(head.line, "signature is longer than 39 characters");
    } else if (key == "ticks-per-beat") {
        score.ticksPerBeat = ExpectInteger(head, 1, 960, "ticks per beat");
    } else if (key == "beats-per-measure") {
        score.beatsPerMeasure = ExpectInteger(head, 1, 32, "beats per measure");
    } else if (key == "editor-scale") {
        score.editorScaleVertical = ExpectInteger(head, 1, 255, "vertical editor scale");
        score.editorScaleHorizontal = ExpectInteger(head, 1, 255, "horizontal editor scale");
    } else if (key == "mode") {
        const Token& mode = Expect(head, "melodic or rhythm");
        if (mode.text == "melodic") {
            score.mode = SongMode::Melodic;
        } else if (mode.text == "rhythm") {
            score.mode = SongMode::Rhythm;
        } else {
            throw CompileError(mode.line, "mode must be melodic or rhythm, not '" + mode.text + "'");
        }
    } else if (key == "tempo") {
        score.tempo = ExpectDecimal(head, 1.0f, 1000.0f, "tempo");
    } else {
        throw CompileError(head.line, "unknown word '" + key + "' (a setting, define or voice)");
    }
}

// Plays the item tree of one voice into its track. Run calls itself for repeats and patterns, and
// the tick, bar and item counters are members so that they run on through every level. It holds
// references to the patterns and the track, which must outlive it.
class VoiceExpander {
public:
    VoiceExpander(const std::map<std::string, Pattern>& patterns, VoiceTrack& track, int barTicks)
        : patterns_(patterns), track_(track), bar_(barTicks) {}

    void Run(const std::vector<Item>& body, const std::vector<int>& args, int len);
    int tick() const { return tick_; }

private:
    void Sound(const Item& item, int note, int len);
    void CheckEventTick(const Item& item, std::uint16_t last, bool any) const;

    const std::map<std::string, Pattern>& patterns_;
    VoiceTrack& track_;
    int depth_ = 0;  // of the patterns being played
    // Counts items over all levels of recursion and is not reset in between.
    long expanded_ = 0;
    int tick_ = 0;
    int bar_ = 0;
    // Ticks since the last bar line or 'bar' word.
    int sinceBar_ = 0;
    bool pickup_ = true;  // the bar that runs may be short
};

// Appends a note, or a rest when note is 0, and moves both tick counters on. The item's own
// duration wins over len, and len is 0 until the score sets one.
void VoiceExpander::Sound(const Item& item, int note, int len) {
    const int duration = item.duration != 0 ? item.duration : len;
    if (duration == 0) throw CompileError(item.line, "no duration: give NOTE:D or set 'len' first");
    if (item.detached && duration < 2) throw CompileError(item.line, "a detached note needs 2 ticks or more");
    // Tested before the track is changed, so the casts below cannot cut a value.
    if (tick_ + duration > kMaxTicks) throw CompileError(item.line, "the voice runs past tick 32767");
    // A detached note of 8 ticks becomes 7 ticks of note and a rest of 1, which is why it needs at
    // least 2. The voice still advances by 8.
    if (item.detached) {
        track_.notes.push_back({static_cast<std::uint16_t>(note), static_cast<std::uint16_t>(duration - 1)});
        track_.notes.push_back({0, 1});
    } else {
        track_.notes.push_back({static_cast<std::uint16_t>(note), static_cast<std::uint16_t>(duration)});
    }
    tick_ += duration;
    sinceBar_ += duration;
}

// Events of one track must have strictly rising ticks, so two volumes at the same tick are
// refused. The flag any is needed because a last of 0 could also be a real event at tick 0.
void VoiceExpander::CheckEventTick(const Item& item, std::uint16_t last, bool any) const {
    if (any && tick_ <= last)
        throw CompileError(
            item.line,
            "event at tick " + std::to_string(tick_) + " does not follow the one at tick " + std::to_string(last));
    // An event must lie before the end of the track. The exception is tick 0 of a voice of length
    // 0, which lets a silent voice name its instrument.
    if (tick_ >= track_.length && !(tick_ == 0 && track_.length == 0))
        throw CompileError(item.line,
                           "event at tick " + std::to_string(tick_) + " lies past the track's length " +
                               std::to_string(track_.length));
}

// Plays a body once. args are the pitches for $1 and up, already resolved to note numbers. len is
// a copy, so a change made inside a repeat or pattern ends with that pass.
void VoiceExpander::Run(const std::vector<Item>& body, const std::vector<int>& args, int len) {
    for (const Item& item : body) {
        // Every item counts, settings such as len included. One note inside two nested repeats of
        // 1000 already exceeds the limit, as the repeat items are counted too.
        if (++expanded_ > kMaxExpandedItems)
            throw CompileError(item.line,
                               "the voice expands to more than " + std::to_string(kMaxExpandedItems) +
                                   " items (repeats and patterns)");
        switch (item.kind) {
            case ItemKind::Note:
                Sound(item, item.value, len);
                break;
            case ItemKind::Param:
                // The index is in range because ParsePlay collected as many pitches as the highest
                // $ in the pattern, and a voice body may hold no $.
                Sound(item, args[static_cast<std::size_t>(item.value - 1)], len);
                break;
            case ItemKind::Rest:
                Sound(item, 0, len);
                break;
            case ItemKind::Len:
                // Affects the rest of this body only. In "len 4 repeat 2 C4 len 2 D4 end E4" both
                // C4 and the final E4 last 4 ticks, and each D4 lasts 2.
                len = item.value;
                break;
            case ItemKind::Bar:
                bar_ = item.value;
                sinceBar_ = 0;
                pickup_ = true;
                break;
            case ItemKind::BarLine: {
                // Any whole number of bars passes, so bar lines may be left out in between. With
                // bars of 8, "C4:2 | D4:8 |" is accepted through the pickup, but "C4:2 | D4:6 |"
                // fails at the second line, 6 ticks into the bar.
                const bool onBar = sinceBar_ > 0 && sinceBar_ % bar_ == 0;
                const bool pickup = pickup_ && sinceBar_ < bar_;
                if (!onBar && !pickup)
                    throw CompileError(item.line,
                                       "bar line at tick " + std::to_string(tick_) + " falls " +
                                           std::to_string(sinceBar_ % bar_) + " ticks into a bar of " +
                                           std::to_string(bar_));
                // A bar line before any sound leaves the pickup unused, so the first bar after it
                // may still be short.
                if (sinceBar_ > 0) pickup_ = false;
                sinceBar_ = 0;
                break;
            }
            case ItemKind::At:
                // Checks the position and does not move the voice; gaps have to be written as
                // rests.
                if (tick_ != item.value)
                    throw CompileError(
                        item.line,
                        "the voice stands at tick " + std::to_string(tick_) + ", not " + std::to_string(item.value));
                break;
            case ItemKind::Timbre: {
                CheckEventTick(item, track_.timbres.empty() ? 0 : track_.timbres.back().tick, !track_.timbres.empty());
                TimbreEvent event;
                event.tick = static_cast<std::uint16_t>(tick_);
                event.line = item.line;
                // The leftover goes one byte past the end of the name, and the byte skipped
                // between them is the NUL that ends it.
                std::copy(item.name.begin(), item.name.end(), event.field.begin());
                std::copy(item.leftover.begin(), item.leftover.end(),
                          event.field.begin() + static_cast<std::ptrdiff_t>(item.name.size() + 1));
                track_.timbres.push_back(event);
                break;
            }
            case ItemKind::Volume:
            case ItemKind::Pitch: {
                auto& events = item.kind == ItemKind::Volume ? track_.volumes : track_.pitches;
                CheckEventTick(item, events.empty() ? 0 : events.back().tick, !events.empty());
                events.push_back({static_cast<std::uint16_t>(tick_), item.level});
                break;
            }
            case ItemKind::Repeat:
                for (int i = 0; i < item.value; ++i) Run(item.body, args, len);
                break;
            case ItemKind::Play: {
                // Resolves the arguments in the caller's frame: if a pattern played with 60 passes
                // its $1 on, the inner pattern receives 60 and knows nothing of the outer
                // numbering.
                std::vector<int> given;
                for (const Item& arg : item.args)
                    given.push_back(arg.kind == ItemKind::Param ? args[static_cast<std::size_t>(arg.value - 1)]
                                                                : arg.value);
                if (depth_ == kMaxNesting)
                    throw CompileError(
                        item.line,
                        "patterns played inside patterns more than " + std::to_string(kMaxNesting) + " deep");
                try {
                    // A throw skips the decrement, which has no effect since it also ends the
                    // expansion of this voice. The pattern starts with the caller's current len.
                    ++depth_;
                    Run(patterns_.at(item.name).body, given, len);
                    --depth_;
                } catch (const CompileError& error) {
                    // Keeps the line inside the pattern and adds where it was played. With nested
                    // plays each level adds its part, so the message reads from the innermost
                    // pattern outwards.
                    throw CompileError(error.line(),
                                       std::string(error.what()) + " (in '" + item.name + "' played at line " +
                                           std::to_string(item.line) + ")");
                }
                break;
            }
        }
    }
}

// Expands a parsed body into the track and puts the voice number in front of errors, because a
// line in a shared pattern does not tell which voice failed. The default bar is ticks per beat
// times beats per measure, and the first len is 0, meaning none.
void Parser::ExpandVoice(const Token& head, const std::vector<Item>& body, VoiceTrack& track,
                         const Score& score) const {
    const std::string who = "voice " + std::to_string(track.number) + ": ";
    VoiceExpander expander(patterns_, track, score.ticksPerBeat * score.beatsPerMeasure);
    try {
        expander.Run(body, {}, 0);
    } catch (const CompileError& error) {
        throw CompileError(error.line(), who + error.what());
    }
    // The sum must match exactly. The error points to the voice's opening line, where the length
    // is declared or begins.
    if (expander.tick() != track.length)
        throw CompileError(head.line,
                           who + "notes add up to " + std::to_string(expander.tick()) + " ticks, its length is " +
                               std::to_string(track.length));
}

// Reads the top level, where each word opens a pattern, a voice, a tempo change or a setting. The
// voices may come in any order, as each is stored by its number.
Score Parser::Parse() {
    Score score;
    std::set<std::string> settings;
    std::array<bool, kVoiceCount> seen{};
    while (!AtEnd()) {
        const Token& head = Next();
        if (head.text == "define") {
            const Token& name = Expect(head, "a pattern name");
            if (!IsPatternName(name.text))
                throw CompileError(name.line,
                                   "pattern name '" + name.text + "' may hold only letters, digits, '-', '_'");
            if (const auto it = patterns_.find(name.text); it != patterns_.end())
                throw CompileError(
                    name.line,
                    "pattern '" + name.text + "' is already defined at line " + std::to_string(it->second.line));
            Pattern pattern;
            pattern.line = head.line;
            // ParseBody raises pattern.params while it reads. The pattern is stored only
            // afterwards, so it cannot play itself and expansion cannot recurse without end.
            pattern.body = ParseBody(head, true, pattern.params);
            patterns_.emplace(name.text, std::move(pattern));
        } else if (head.text == "voice") {
            const int number = ExpectInteger(head, 1, kVoiceCount, "voice number");
            if (seen[static_cast<std::size_t>(number - 1)])
                throw CompileError(head.line, "voice " + std::to_string(number) + " is given twice");
            seen[static_cast<std::size_t>(number - 1)] = true;
            const Token& word = Expect(head, "'length TICKS'");
            if (word.text != "length") throw CompileError(word.line, "expected 'length' after the voice number");
            VoiceTrack& track = score.voices[static_cast<std::size_t>(number - 1)];
            track.number = number;
            track.line = head.line;
            track.length = ExpectInteger(word, 0, kMaxTicks, "track length");
            // Only fills the parameter slot: with inPattern false a $ throws, so it stays 0.
            int noParams = 0;
            const std::vector<Item> body = ParseBody(head, false, noParams);
            ExpandVoice(head, body, track, score);
        } else if (head.text == "tempo-change") {
            LevelEvent event;
            event.tick = static_cast<std::uint16_t>(ExpectInteger(head, 0, kMaxTicks, "tick"));
            event.value = ExpectDecimal(head, 0.01f, 10.0f, "tempo multiplier");
            if (!score.tempoEvents.empty() && event.tick <= score.tempoEvents.back().tick)
                throw CompileError(head.line,
                                   "tempo change at tick " + std::to_string(event.tick) +
                                       " does not follow the one at tick " +
                                       std::to_string(score.tempoEvents.back().tick));
            score.tempoEvents.push_back(event);
        } else {
            // Voices are checked against the bar length as they are read, so a later setting would
            // leave earlier voices measured by another one.
            if (std::any_of(seen.begin(), seen.end(), [](bool b) { return b; }))
                throw CompileError(head.line, "'" + head.text + "': song settings come before the voices");
            if (!settings.insert(head.text).second) throw CompileError(head.line, "'" + head.text + "' is set twice");
            ParseSetting(head, score);
        }
    }
    for (int v = 0; v < kVoiceCount; ++v)
        if (!seen[static_cast<std::size_t>(v)]) throw CompileError(0, "voice " + std::to_string(v + 1) + " is missing");
    return score;
}

}  // namespace

// The Parser is a temporary that takes over the tokens, so the Score is all that remains after the
// call.
Score ParseScore(std::string_view text) { return Parser(Tokenize(text)).Parse(); }

}  // namespace sound_tools
