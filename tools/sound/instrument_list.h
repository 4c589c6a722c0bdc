// The instrument list: the editable source of an instrument bank.
//
//   entries 192                      # name/data entries of the bank (once, first)
//   instrument BELLS index=16        # name, data record number [perc=1 voice=6..10]
//     mod: ksl=1 mult=7 fb=4 ar=15 sl=6 eg=0 dr=2 rr=0 tl=15 am=0 vib=0 ksr=0 con=1 wave=0
//     car: ksl=0 mult=2 fb=4 ar=15 sl=7 eg=0 dr=2 rr=2 tl=0 am=0 vib=0 ksr=1 con=1 wave=0
//
// Every operator field must be given once. Ranges: ksl 0-3, mult 0-15, fb 0-7,
// ar/sl/dr/rr 0-15, tl 0-63, eg/am/vib/ksr/con 0-1, wave 0-3. The carrier's fb
// feeds no register; its byte is kept as written (0-255). con=1 is frequency
// modulation, con=0 additive. perc=1 marks a percussion instrument, whose voice
// is 6 bass drum, 7 snare drum, 8 tom-tom, 9 top cymbal or 10 hi-hat.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sound_tools {

struct OperatorParams {
    std::uint8_t ksl = 0;
    std::uint8_t mult = 0;
    std::uint8_t fb = 0;
    std::uint8_t ar = 0;
    std::uint8_t sl = 0;
    std::uint8_t eg = 0;
    std::uint8_t dr = 0;
    std::uint8_t rr = 0;
    std::uint8_t tl = 0;
    std::uint8_t am = 0;
    std::uint8_t vib = 0;
    std::uint8_t ksr = 0;
    std::uint8_t con = 0;
    std::uint8_t wave = 0;
};

struct Instrument {
    std::string name;  // 1 to 8 of A-Z, 0-9, '-', '_'
    int index = 0;     // number of its data record
    std::uint8_t percussive = 0;
    std::uint8_t voice = 0;
    OperatorParams mod;
    OperatorParams car;
    int line = 0;  // where its block starts
};

struct InstrumentList {
    int entries = 0;
    std::vector<Instrument> instruments;  // in the order of the source
};

// Parses and checks a list: field ranges, unique names and indices, every index
// below the entry count. Throws CompileError with the line at fault.
InstrumentList ParseInstrumentList(std::string_view text);

}  // namespace sound_tools
