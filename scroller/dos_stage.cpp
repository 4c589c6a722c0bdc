/*
 * Puts a DOS session on the text screen by sending a fixed text through the BIOS, character by
 * character, as typed commands and their output would arrive.
 */
#include "scroller/dos_stage.h"

#include <string_view>

#include "pc/bios_video.h"
#include "pc/machine.h"

namespace scroller {
namespace {

constexpr std::uint8_t kMode3 = 0x03;

// The 24 lines are shorter than 80 columns and each ends in CR LF, so they fill a 25-row screen
// without scrolling the first away. The directory's byte total is the sum of the sizes listed;
// change them together.
constexpr std::string_view kSession =
    "C:\\>CD \\SNOWDRIFT\r\n"
    "\r\n"
    "C:\\SNOWDRIFT>DIR\r\n"
    "\r\n"
    " Volume in drive C is XMAS DISK\r\n"
    " Directory of C:\\SNOWDRIFT\r\n"
    "\r\n"
    ".            <DIR>     12-20-93   6:12p\r\n"
    "..           <DIR>     12-20-93   6:12p\r\n"
    "INTRO    EXE    61204  12-20-93   6:14p\r\n"
    "STANDARD BNK     8096  12-20-93   6:14p\r\n"
    "SCROLLER EXE    88313  12-20-93   6:15p\r\n"
    "ENDPIC   EXE    49872  12-20-93   6:15p\r\n"
    "ARTICLES DAT   311442  12-19-93  11:50p\r\n"
    "README   TXT     4211  12-18-93   9:03p\r\n"
    "GO       BAT       64  12-18-93   9:01p\r\n"
    "        8 file(s)     523202 bytes\r\n"
    "                     1052672 bytes free\r\n"
    "\r\n"
    "C:\\SNOWDRIFT>TYPE README.TXT\r\n"
    "SNOWDRIFT - the Christmas issue. Start GO.BAT, or the parts on their own:\r\n"
    "INTRO, SCROLLER, ENDPIC. Any key ends the scroller. Merry Christmas!\r\n"
    "\r\n"
    "C:\\SNOWDRIFT>SCROLLER\r\n";

}  // namespace

void ShowDiskSession(pc::Machine& machine) {
    pc::BiosVideo& bios = machine.biosVideo();
    // Setting the mode clears the screen and homes the cursor, so the text starts at the top left.
    bios.setVideoMode(kMode3);
    for (const char c : kSession) bios.teletype(c);
}

}  // namespace scroller
