// The words a program's picture shows where it draws text as pictures (a
// scroll line of sprite letters), for a host that also tells them in words
// (captions). A program that draws such a line reports, each time it has
// put a new picture of it on the screen, the words at least partly visible
// there, in order, one space between them, in code page 437 as the fonts
// draw them; a text page needs none (the host reads it). The machine does
// nothing with them.
#pragma once

#include <string_view>

namespace pc {

class ShownWords {
public:
    virtual ~ShownWords() = default;
    virtual void wordsShown(std::string_view words) = 0;
};

}  // namespace pc
