// The instrument bank: the built-in BNK image, replaced by standard.bnk from
// the current directory when that opens, parsed into a name table and an
// instrument table.
#pragma once

#include <optional>
#include <string_view>

#include "intro/sound/sound_state.h"

namespace intro {

struct Intro;

// The bank file, opened in the run's DOS directory.
constexpr std::string_view kBankFileName = "standard.bnk";

// Reads standard.bnk over the bank image; at most the image's 8,096 bytes.
void LoadBank(Intro& intro);
void ParseBank(Intro& intro);
// Looks a 9-byte name up, case-insensitively. Upper-cases `name` and every
// name it compares in place. A name whose index refers to no copied record
// finds nothing.
std::optional<InstrumentRef> FindInstrument(Intro& intro, BankName& name);

}  // namespace intro
