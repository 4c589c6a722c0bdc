// The scroller's running order: the text screen taken down, the picture
// brought up, the frame loop until a key, the picture taken down, text mode.
#include "scroller/main_sequence.h"

#include <memory>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "scroller/colour_cycling.h"
#include "scroller/effects.h"
#include "scroller/script.h"
#include "scroller/scroll.h"
#include "scroller/scroller.h"
#include "scroller/tune.h"
#include "scroller/video_ops.h"

namespace scroller {
namespace {

constexpr std::uint8_t kMode13h = 0x13;  // 320 x 200, 256 colours
constexpr std::uint8_t kMode3 = 0x03;    // 80 x 25 colour text
constexpr std::uint8_t kExitCode = 0;
constexpr std::uint8_t kInstant = 0;
constexpr std::uint8_t kFadeOutWhileScrolling = 10;

// The handler gets this scroller's address, so the object has to stay alive and in place until the
// vector is set to something else.
void HookTick(Scroller& scroller) {
    scroller.machine.dos().setVector(kTickVector, scroller.machine.cpu().defineCode(&TickHandler, &scroller));
}

}  // namespace

void StartUp(Scroller& scroller) {
    pc::Machine& machine = scroller.machine;
    const EngineConfig& config = scroller.content.config;

    RunTextEffect(scroller, config.textExitEffect);
    machine.biosVideo().setVideoMode(kMode13h);
    TuneInit(scroller);
    // Read before the hook goes in; afterwards the vector would give this scroller's own handler,
    // and ShutDown would leave that installed.
    scroller.previousTickHandler = machine.dos().getVector(kTickVector);
    HookTick(scroller);
    LoadPicturePalette(scroller);
    RunPictureEffect(scroller, config.entryEffect);
    FontSetup(scroller);
}

void TakeOver(Scroller& scroller, const Scroller& previous) {
    SpeakerOff(scroller.machine);
    TuneInit(scroller);
    // The vector still points to the previous scroller's handler, so the one from before both is
    // passed on here for ShutDown to restore.
    scroller.previousTickHandler = previous.previousTickHandler;
    HookTick(scroller);
    LoadPicturePalette(scroller);
    RunPictureEffect(scroller, kInstant);
    FontSetup(scroller);
}

// Returns true once a key is waiting. The key is only looked at here and stays in the buffer for
// ShutDown to read.
bool Frame(Scroller& scroller) {
    CycleColours(scroller);
    ScrollStep(scroller);
    WaveStep(scroller);
    DrawStrip(scroller);
    return scroller.machine.biosKeyboard().keyAvailable().has_value();
}

void ShutDown(Scroller& scroller) {
    pc::Machine& machine = scroller.machine;
    // Takes the key that ended the frame loop, so that it is not left for the DOS prompt.
    machine.biosKeyboard().readKey();
    // With the picture cleared, the wipes draw colour 0 over the screen.
    if (scroller.content.config.exitEffect != kFadeOutWhileScrolling) ClearPicture(scroller);
    RunPictureEffect(scroller, scroller.content.config.exitEffect);
    // The vector goes back before the speaker is turned off, so no tick of this scroller can
    // follow.
    machine.dos().setVector(kTickVector, scroller.previousTickHandler);
    SpeakerOff(machine);
    machine.biosVideo().setVideoMode(kMode3);
    machine.dos().terminate(kExitCode);
}

Scroller::Scroller(pc::Machine& m, const Content& c) : machine(m), content(c), cycleSlots(c.config.cycleSlots) {
    // The copy lets ClearPicture wipe the scroller's picture while the content stays as it was.
    picture = c.picture;
}

namespace {

void RunScroller(Scroller& scroller, std::optional<std::uint16_t> startIndex) {
    StartUp(scroller);
    if (startIndex) SeekScript(scroller, *startIndex);
    while (!Frame(scroller)) {}
    ShutDown(scroller);
}

}  // namespace

void Run(pc::Machine& machine, const Content& content, std::optional<std::uint16_t> startIndex) {
    // The program's records, made once at the start; nothing is allocated later.
    const auto scroller = std::make_unique<Scroller>(machine, content);
    RunScroller(*scroller, startIndex);
}

void RunTellingWords(pc::Machine& machine, const Content& content, pc::ShownWords& words,
                     std::optional<std::uint16_t> startIndex) {
    const auto scroller = std::make_unique<Scroller>(machine, content);
    // Set before the run starts, so that it is in place from the first frame; the object must
    // outlive the run.
    scroller->shownWords = &words;
    RunScroller(*scroller, startIndex);
}

}  // namespace scroller
