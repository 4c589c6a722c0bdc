/*
 * Finds the known name nearest to a mistyped one and words it as a hint for a message. Both
 * ClosestName overloads run one template, which measures the candidates with EditDistance and
 * keeps the best within a limit set by the typed length. An empty string stands for "no match"
 * from there on, and DidYouMean turns it into an empty hint.
 */
#include "lib/text/did_you_mean.h"

#include <algorithm>
#include <vector>

#include "lib/text/ascii.h"

namespace xp {

std::size_t EditDistance(std::string_view a, std::string_view b) {
    const std::string x = AsciiLower(a), y = AsciiLower(b);
    // Optimal string alignment: Levenshtein with adjacent transpositions.
    std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
    for (std::size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
            // Delete, insert or replace; the last costs nothing when the two characters are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap adds one edit to the distance before both characters: "ab" to "ba" is d[0][0]
            // + 1 = 1, where two replacements would make 2.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[x.size()][y.size()];
}

namespace {

template <typename Name>
std::string Closest(std::string_view given, std::span<const Name> known) {
    if (given.empty()) return {};
    const std::size_t allowed = given.size() <= 4 ? 1 : given.size() <= 8 ? 2 : 3;
    std::string best;
    // One past the limit, so the strict comparison below rejects names too far off and keeps the
    // first of equals.
    std::size_t bestDistance = allowed + 1;
    for (const Name& name : known) {
        const std::string_view candidate(name);
        std::size_t distance = EditDistance(given, candidate);
        // Without this "max-sec" would miss "max-seconds": 4 characters are lacking, and 7 typed
        // ones allow 2 edits.
        if (given.size() >= 3 && candidate.size() > given.size() &&
            EqualIgnoringAsciiCase(candidate.substr(0, given.size()), given)) {
            distance = std::min<std::size_t>(distance, 1);
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = std::string(candidate);
        }
    }
    return best;
}

std::string Suggestion(const std::string& name) { return name.empty() ? "" : " (did you mean '" + name + "'?)"; }

}  // namespace

std::string ClosestName(std::string_view given, std::span<const std::string_view> known) {
    return Closest(given, known);
}
std::string ClosestName(std::string_view given, std::span<const std::string> known) { return Closest(given, known); }
std::string DidYouMean(std::string_view given, std::span<const std::string_view> known) {
    return Suggestion(ClosestName(given, known));
}
std::string DidYouMean(std::string_view given, std::span<const std::string> known) {
    return Suggestion(ClosestName(given, known));
}

std::string NameList(std::span<const std::string_view> names) {
    std::string text;
    for (const std::string_view name : names) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

}  // namespace xp
