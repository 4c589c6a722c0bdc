/*
 * Turns the text of an instrument list into an InstrumentList or throws CompileError at the first
 * fault. The text is split into tokens once, and a single position then moves forward through
 * them: the entry count, then each instrument with its own fields and its two operators. A run of
 * fields ends at the next keyword, not at a line break; line numbers serve the messages. Ranges
 * are checked as values are read, while rules that compare instruments wait until the whole list
 * is there.
 */
#include "tools/sound/instrument_list.h"

#include "tools/sound/source_text.h"

#include <array>
#include <map>
#include <set>

namespace sound_tools {
namespace {

// Ties a field's name in the text to the member it fills. The pointer to member lets one loop
// store any of the fields. Both limits are inclusive, and the lower one is 0 throughout.
struct FieldRule {
    std::string_view name;
    std::uint8_t OperatorParams::*field;
    int modHigh;
    int carHigh;
};

// Serves both as the list of accepted names and as the list of required ones, so a new row makes
// its field mandatory in each operator of each instrument. Only fb has different limits: 7 for the
// modulator and 255 for the carrier.
constexpr std::array<FieldRule, 14> kOperatorFields{{
    {"ksl", &OperatorParams::ksl, 3, 3},
    {"mult", &OperatorParams::mult, 15, 15},
    {"fb", &OperatorParams::fb, 7, 255},
    {"ar", &OperatorParams::ar, 15, 15},
    {"sl", &OperatorParams::sl, 15, 15},
    {"eg", &OperatorParams::eg, 1, 1},
    {"dr", &OperatorParams::dr, 15, 15},
    {"rr", &OperatorParams::rr, 15, 15},
    {"tl", &OperatorParams::tl, 63, 63},
    {"am", &OperatorParams::am, 1, 1},
    {"vib", &OperatorParams::vib, 1, 1},
    {"ksr", &OperatorParams::ksr, 1, 1},
    {"con", &OperatorParams::con, 1, 1},
    {"wave", &OperatorParams::wave, 3, 3},
}};

// These words end a run of fields. Without them here, a field loop would take the next section's
// heading for a field and fail on the missing '='.
bool IsKeyword(const std::string& text) {
    return text == "entries" || text == "instrument" || text == "mod:" || text == "car:";
}

// Splits "key=value"; throws when there is no '='.
std::pair<std::string, std::string> SplitField(const Token& token) {
    const auto eq = token.text.find('=');
    // An empty name is refused too, but an empty value is let through for the caller to judge. The
    // split is at the first '=', so a=b=c gives a and b=c.
    if (eq == std::string::npos || eq == 0)
        throw CompileError(token.line, "expected name=value, found '" + token.text + "'");
    return {token.text.substr(0, eq), token.text.substr(eq + 1)};
}

// Eight characters and a NUL fill the nine bytes that a 12-byte name entry has left after its
// first three. Small letters are refused; the song's names are upper-cased before they are looked
// up.
void CheckName(const Token& token) {
    const std::string& name = token.text;
    if (name.empty() || name.size() > 8)
        throw CompileError(token.line, "instrument name '" + name + "' must have 1 to 8 characters");
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) throw CompileError(token.line, "instrument name '" + name + "' may hold only A-Z, 0-9, '-' and '_'");
    }
}

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    InstrumentList Parse() {
        InstrumentList list;
        if (AtEnd()) throw CompileError(0, "empty instrument list");
        if (Peek().text != "entries") throw CompileError(Peek().line, "the list must start with 'entries N'");
        // Kept for CheckList, which reports too many instruments at the line that set the count.
        const int entriesLine = Next().line;
        // The reference stays valid while the parser moves on, because the token vector is not
        // changed after construction.
        const Token& count = Expect("entry count");
        list.entries = ParseInteger(count, count.text, 1, 65535, "entries");
        while (!AtEnd()) {
            const Token& head = Next();
            if (head.text != "instrument")
                throw CompileError(head.line, "expected 'instrument', found '" + head.text + "'");
            list.instruments.push_back(ParseInstrument(head));
        }
        // Has to follow the loop, since it compares the number of instruments with the count and
        // the instruments with one another.
        CheckList(list, entriesLine);
        return list;
    }

private:
    bool AtEnd() const { return pos_ >= tokens_.size(); }
    // Neither this nor Next checks the end, so a caller must have ruled out AtEnd first; Expect
    // does that and throws instead.
    const Token& Peek() const { return tokens_[pos_]; }
    const Token& Next() { return tokens_[pos_++]; }
    const Token& Expect(std::string_view what) {
        // At the end there is no token to blame, so the line of the last one is given, or 0 if
        // there are none.
        if (AtEnd()) throw CompileError(tokens_.empty() ? 0 : tokens_.back().line, "missing " + std::string(what));
        return Next();
    }

    // Expects the word 'instrument' to have been taken already. Reads the name, the instrument's
    // own fields in any order, then the modulator and the carrier in that fixed order.
    Instrument ParseInstrument(const Token& head) {
        Instrument instrument;
        instrument.line = head.line;
        const Token& name = Expect("instrument name");
        CheckName(name);
        instrument.name = name.text;
        bool haveIndex = false, haveVoice = false;
        while (!AtEnd() && !IsKeyword(Peek().text)) {
            const Token& token = Next();
            const auto [key, value] = SplitField(token);
            if (key == "index") {
                instrument.index = ParseInteger(token, value, 0, 65535, "index");
                haveIndex = true;
            } else if (key == "perc") {
                instrument.percussive = static_cast<std::uint8_t>(ParseInteger(token, value, 0, 1, "perc"));
            } else if (key == "voice") {
                instrument.voice = static_cast<std::uint8_t>(ParseInteger(token, value, 6, 10, "voice"));
                haveVoice = true;
            } else {
                throw CompileError(token.line, "unknown instrument field '" + key + "' (index, perc, voice)");
            }
        }
        if (!haveIndex) throw CompileError(head.line, "instrument " + instrument.name + " has no index=");
        // Whether voice= is needed depends on perc=, and the two may come in either order, so they
        // are compared only after the field loop has ended.
        if (instrument.percussive == 1 && !haveVoice)
            throw CompileError(head.line, "percussion instrument " + instrument.name + " needs voice=6..10");
        if (instrument.percussive == 0 && haveVoice)
            throw CompileError(head.line, "melodic instrument " + instrument.name + " takes no voice= (add perc=1)");
        instrument.mod = ParseOperator("mod:", instrument.name);
        instrument.car = ParseOperator("car:", instrument.name);
        return instrument;
    }

    // Reads one operator, whose fields may come in any order but must each be given exactly once.
    // The label selects the upper limits and appears in the messages.
    OperatorParams ParseOperator(std::string_view label, const std::string& name) {
        if (AtEnd() || Peek().text != label)
            throw CompileError(AtEnd() ? tokens_.back().line : Peek().line,
                               "instrument " + name + ": expected '" + std::string(label) + "' line");
        const bool carrier = label == "car:";
        Next();
        OperatorParams params;
        std::set<std::string> seen;
        while (!AtEnd() && !IsKeyword(Peek().text)) {
            const Token& token = Next();
            const auto [key, value] = SplitField(token);
            const FieldRule* rule = nullptr;
            for (const FieldRule& r : kOperatorFields)
                if (r.name == key) rule = &r;
            if (rule == nullptr) throw CompileError(token.line, "unknown operator field '" + key + "'");
            // The insertion fails for a name that is already in the set, which catches a repeated
            // field before its second value is stored.
            if (!seen.insert(key).second) throw CompileError(token.line, "field '" + key + "' given twice");
            // Drops the colon from the label, so a bad value is reported as "mod ksl" and not
            // "mod: ksl".
            const std::string what = std::string(label.substr(0, 3)) + " " + key;
            // No limit in the table is above 255, so once the range check has passed, the cast to
            // a byte loses nothing.
            params.*(rule->field) =
                static_cast<std::uint8_t>(ParseInteger(token, value, 0, carrier ? rule->carHigh : rule->modHigh, what));
        }
        // The first missing field in table order is reported, at the line of the last token read.
        // At least the label has been taken by then, so pos_ - 1 is a valid index.
        for (const FieldRule& r : kOperatorFields)
            if (!seen.contains(std::string(r.name)))
                throw CompileError(
                    tokens_[pos_ - 1].line,
                    "instrument " + name + ": " + std::string(label) + " lacks " + std::string(r.name) + "=");
        return params;
    }

    // Checks what a single instrument cannot show: the number of instruments, unique names and
    // unique indices. Indices need not be consecutive, and fewer instruments than entries are
    // accepted.
    static void CheckList(const InstrumentList& list, int entriesLine) {
        if (static_cast<int>(list.instruments.size()) > list.entries)
            throw CompileError(entriesLine,
                               std::to_string(list.instruments.size()) + " instruments do not fit in " +
                                   std::to_string(list.entries) + " entries");
        std::map<std::string, int> names;
        std::map<int, std::string> indices;
        for (const Instrument& instrument : list.instruments) {
            // When the name is already present, emplace leaves the map as it was and returns the
            // earlier entry, so the message can give the line of the first definition.
            if (const auto [it, fresh] = names.emplace(instrument.name, instrument.line); !fresh)
                throw CompileError(
                    instrument.line,
                    "instrument " + instrument.name + " is already defined at line " + std::to_string(it->second));
            // Indices count from 0: with 'entries 2' they may be 0 or 1.
            if (instrument.index >= list.entries)
                throw CompileError(instrument.line,
                                   "index " + std::to_string(instrument.index) + " of " + instrument.name +
                                       " is not below the entry count " + std::to_string(list.entries));
            if (const auto [it, fresh] = indices.emplace(instrument.index, instrument.name); !fresh)
                throw CompileError(instrument.line,
                                   "index " + std::to_string(instrument.index) + " of " + instrument.name +
                                       " is already taken by " + it->second);
        }
    }

    std::vector<Token> tokens_;
    // The next token to read. Next is the one method that moves it, and it does not go back, so a
    // parser object serves for a single Parse.
    std::size_t pos_ = 0;
};

}  // namespace

InstrumentList ParseInstrumentList(std::string_view text) { return Parser(Tokenize(text)).Parse(); }

}  // namespace sound_tools
