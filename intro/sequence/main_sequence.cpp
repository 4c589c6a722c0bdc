// The intro's running order: start-up, scene 1, scene 2, the closing.
#include <memory>

#include "intro/graphics/drawing_window.h"
#include "intro/graphics/sprite.h"
#include "intro/graphics/sprite_table.h"
#include "intro/intro.h"
#include "intro/sequence/fades.h"
#include "intro/sequence/keyboard_handler.h"
#include "intro/sequence/scene_table.h"
#include "intro/sequence/scroll_line.h"
#include "intro/sound/sound.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/shown_words.h"

namespace intro {
namespace {

constexpr std::uint8_t kGraphicsMode = 0x13;
constexpr std::uint8_t kTextMode = 0x03;
// The terminate call passes no value of its own; DOS gets 0.
constexpr std::uint8_t kExitCode = 0;

SpritePointer ScenePicture(const Intro& intro, const Scene& scene, const PicturePlacement& picture) {
    const SpriteTable& sprites = intro.graphics.sprites;
    const std::size_t index = picture.sprite - 1u;
    return scene.spriteBlock == 1 ? sprites.block1[index] : sprites.block2[index];
}

void DrawPicture(Intro& intro, const Scene& scene, const PicturePlacement& picture) {
    DrawSprite(intro.machine, intro.graphics.page, ScenePicture(intro, scene, picture), picture.x, picture.y);
}

void SetClipWindow(Intro& intro, std::int16_t left, std::int16_t top, std::int16_t width, std::int16_t height) {
    intro.graphics.clipWindow = {width, height, left, top};
}

void StartUp(Intro& intro) {
    pc::Machine& machine = intro.machine;
    VoiceInit(intro);
    StartScroll(intro.sequence.scroll, kScene1.sectionStart, kScene1.sectionLength);
    InstallKeyboardHandler(intro);
    intro.sequence.sequencer.sceneEnd = 0;
    CheckProcessor(intro);
    machine.biosVideo().setVideoMode(kGraphicsMode);
    ClearPage(machine, intro.graphics.page, 0);
    UploadPalette(machine);  // the screen is still black: nothing shows
    intro.sequence.sequencer.songRunning = 0;
    LoadBank(intro);
    ParseBank(intro);
    ParseSong(intro);
    StartMusic(intro);
    SaveTickVector(intro);
    InstallTickHandler(intro);  // ticks run, the song waits for the first frame
}

// One pass of a scene: strip cleared, scroll line, overlays, strip to the screen.
void SceneFrame(Intro& intro, const Scene& scene) {
    pc::Machine& machine = intro.machine;
    GraphicsState& graphics = intro.graphics;
    intro.sequence.sequencer.songRunning = 1;
    graphics.clipWindow.width = kScreenWidth;
    graphics.clipWindow.height = kStripHeight;
    FillRect(machine, graphics.page, graphics.clipWindow, 0, kStripTop, 0);
    intro.sequence.scroll.cursor = intro.sequence.scroll.firstIndex;
    const ScrollState drawn = intro.sequence.scroll;
    DrawScrollLine(intro);
    for (std::size_t i = 0; i < scene.overlayCount; ++i) DrawPicture(intro, scene, scene.overlays[i]);
    SetClipWindow(intro, 0, kCopyTop, kScreenWidth, kCopyHeight);
    CopyWindowToScreen(machine, graphics.page, graphics.clipWindow);
    if (intro.shownWords != nullptr) intro.shownWords->wordsShown(VisibleWords(drawn, graphics.sprites, intro.words));
    // The frame that found the wrap has been drawn and shown.
    if (scene.endsOnWrap && intro.sequence.scroll.textWrapped == 1) intro.sequence.sequencer.sceneEnd = 1;
}

// Page cleared, palette darkened, pictures drawn, the first frame composed and
// the whole page shown (still dark), then the fade-in.
void SetUpScene(Intro& intro, const Scene& scene) {
    ClearPage(intro.machine, intro.graphics.page, 0);
    intro.sequence.palette.fadeLevel = 64;
    intro.sequence.palette.fadeStep = -2;
    FadeStep(intro);  // IntroPalette less 62: in effect black
    for (const PicturePlacement& picture : scene.backgrounds) DrawPicture(intro, scene, picture);
    SceneFrame(intro, scene);
    SetClipWindow(intro, 0, 0, kScreenWidth, kScreenHeight);
    CopyWindowToScreen(intro.machine, intro.graphics.page, intro.graphics.clipWindow);
    FadeIn(intro);
}

void FrameLoop(Intro& intro, const Scene& scene) {
    do {
        SceneFrame(intro, scene);
        FlushKeyboard(intro);
    } while (intro.sequence.sequencer.sceneEnd != 1);
}

[[noreturn]] void Closing(Intro& intro) {
    pc::Machine& machine = intro.machine;
    PlayVoice(intro);  // the sample once more, from its beginning
    RestoreKeyboardHandler(intro);
    RestoreTickVector(intro);  // the song stops; the chip holds its notes
    FadeOut(intro);
    FlushKeyboard(intro);
    machine.biosVideo().setVideoMode(kTextMode);
    // Until a key is waiting (it stays in the buffer here) or the voice has ended.
    while (!machine.biosKeyboard().keyAvailable() && intro.sound.voiceStatus != 0) {}
    FlushKeyboard(intro);
    VoiceTerminate(intro);
    // The first keys every voice off and clears its note registers, the
    // second writes the cleared registers: no pitch is left behind.
    ResetSong(intro);
    ResetSong(intro);
    machine.dos().terminate(kExitCode);
}

[[noreturn]] void RunIntro(Intro& intro) {
    StartUp(intro);

    SetUpScene(intro, kScene1);
    PlayVoice(intro);
    FrameLoop(intro, kScene1);
    FadeOut(intro);
    FlushKeyboard(intro);

    StartScroll(intro.sequence.scroll, kScene2.sectionStart, kScene2.sectionLength);
    SetUpScene(intro, kScene2);
    // Only now: an Escape left from scene 1 or its set-up does not end scene 2.
    intro.sequence.sequencer.sceneEnd = 0;
    FrameLoop(intro, kScene2);

    Closing(intro);
}

}  // namespace

Intro::Intro(pc::Machine& m) : machine(m) { graphics.sprites = BuiltInSprites(); }

void Run(pc::Machine& machine) {
    // The program's records, allocated once at load; nothing is allocated later.
    const auto intro = std::make_unique<Intro>(machine);
    RunIntro(*intro);
}

void RunTellingWords(pc::Machine& machine, pc::ShownWords& words) {
    const auto intro = std::make_unique<Intro>(machine);
    intro->shownWords = &words;
    RunIntro(*intro);
}

}  // namespace intro
