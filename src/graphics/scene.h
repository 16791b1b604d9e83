// The scene and its refresh: the standing pictures, bars, numbers and layer
// slots beside the sprite table, the composition of the layers into
// SrcSurface, the cell animation of the waiting loops, and the transition
// effects that bring the composed picture to the window.
//
// Part of the graphics face (graphics/graphics.h includes it).
#pragma once

#include <cstdint>
#include <string>

#include "script/limits.h"
#include "graphics/surface.h"

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::gfx {

// ---------------------------------------------------------------------------
// Scene data
// ---------------------------------------------------------------------------

// Standing picture positions.
enum StandingPosition : int { kStandLeft = 0, kStandCentre = 1, kStandRight = 2 };

struct StandingPicture {
  Surface surface;              // the picture, its mode and alpha (`tal`)
  std::string name;             // the tag given to `ld`; empty = none
  int32_t x = 0, y = 0;         // screen position of the cell's top-left corner
};

// A bar (`bar`): value * width / maximum pixels of colour.
struct BarSlot {
  int32_t x = -1;               // -1: free
  int32_t y = 0, width = 0, height = 0;
  int32_t value = 0, maximum = 0;
  int32_t colour = 0;           // 0xRRGGBB
};

// A number (`prnum`): "%3d" in three cells of cw x ch pixels.
struct NumberSlot {
  int32_t x = -1;               // -1: free
  int32_t y = 0, cw = 0, ch = 0;
  int32_t value = 0;
  int32_t colour = 0;           // 0xRRGGBB
};

// The functions a layer plug-in library may export (plain C linkage).
using LayerInitializeFn = int32_t (*)(const char* parameters);
using LayerFinalizeFn = int32_t (*)();
using LayerTimerFn = int32_t (*)();
// `rect` is left, top, right, bottom with right and bottom excluded.
using LayerDrawFn = int32_t (*)(uint8_t* srcPixels, int32_t* rect);
using LayerMessageFn = int32_t (*)(const char* message, int32_t* number, char* text);

// One layer plug-in; shown by the sprite slots named "*" and its number.
struct LayerSlot {
  int32_t interval = 0;         // ms between Timer calls; 0: no timer
  uint32_t lastTick = 0;        // ms clock of the last Timer call
  LayerInitializeFn initialize = nullptr;
  LayerFinalizeFn finalize = nullptr;
  LayerTimerFn timer = nullptr;
  LayerDrawFn draw = nullptr;
  LayerMessageFn message = nullptr;
  std::string parameters;       // the text after the "/" of `setlayer` (CP932)
};

// How a text sprite is laid out: the text window's layout with the
// command's own settings put in.
struct TextSpriteLayout {
  int columns = 0, rows = 0;          // characters per line, lines
  int charWidth = 0, charHeight = 0;  // glyph cell
  int pitchX = 0, pitchY = 0;         // distances between cell origins
  bool bold = false, shadow = false;
  std::string face;                   // CP932 face name
  int rubyWidth = -1, rubyHeight = -1;  // `rubyon` size; -1: half the glyph cell
  bool kinsokuOff = false;            // lines may break anywhere
  std::string kinsokuStart;           // two-byte characters that may not begin a line
  std::string kinsokuEnd;             // ... that may not end one
  bool operator==(const TextSpriteLayout&) const = default;
};

// The background tag of a background copied from the screen (`bgcopy`): it
// has no file, so a save keeps the picture itself.
inline constexpr const char* kCopiedBackground = "*bgcpy";

struct SceneState {
  StandingPicture standing[3];        // left, centre, right
  int32_t centreLine[3] = {160, 320, 480};  // x of each position's centre (`humanpos`)
  int32_t baseLine = 480;             // y of the pictures' bottom (`underline`)
  int32_t humanz = 499;               // sprites above this number lie behind the standing pictures
  std::string order;                  // `humanorder`: drawing order letters, first on top
  int32_t allHidden = 0;              // `allsphide`
  int32_t aliasX = -1, aliasY = 0, aliasW = 0, aliasH = 0;  // `bgalia`; aliasX -1: none
  std::string bgTag = "black";        // the argument of the last `bg` (CP932), or kCopiedBackground
  int32_t modeTovi = 0;               // `mode_tovi`
  // Flags the text subsystem sets through SetKeepStanding and SetMenuBackdrop.
  int32_t keepStanding = 0;           // `noteraseman`: standing pictures stay when all sprites hide
  int32_t menuBackdrop = 0;           // the system menu composes the scene without the window
  BarSlot bars[limits::kBars];
  NumberSlot numbers[limits::kNumbers];
  LayerSlot layers[limits::kLayers];
};

// ---------------------------------------------------------------------------
// Transition data
// ---------------------------------------------------------------------------

struct EffectDefinition {
  int32_t type = -1;                  // -1 undefined
  int32_t duration = 0;               // ms
  std::string mask;                   // mask tag of types 15 and 18 (CP932)
};

struct EffectState {
  EffectDefinition table[limits::kEffects];
  int32_t speedMode = 0;              // 0 normal, 1 durations halved, 2 every transition instant
  int32_t skipCut = 0;                // `effectcut`: instant while the player skips
  int32_t pause = 30;                 // `effectblank`: ms after every transition but type 1
  Surface window;                     // what the window shows: frames are drawn here
  int paced = 0;                      // PacedFrames alive: the frames keep their loop's time
  bool shownBefore = false;           // a frame has been shown
  uint32_t lastShownAt = 0;           // the clock when the last frame was shown
  uint32_t lastShownStep = 0;         // and the command count (Engine::busySteps) then
};

// While one lives, the frames shown are paced by the loop that shows them
// (a transition, a screen effect, text printed character by character),
// which waits out its own frame times. Any other frame shown by a later
// command than the one before, with no time between them (an animation
// the script draws without waiting), takes the time a real frame takes
// (kFrameMs), so that on the virtual clock such a loop, too, comes to its
// end.
class PacedFrames {
 public:
  explicit PacedFrames(Engine& e);
  ~PacedFrames();
  PacedFrames(const PacedFrames&) = delete;
  PacedFrames& operator=(const PacedFrames&) = delete;

 private:
  Engine& e_;
};

// ---------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------

// Composes the rectangle (inclusive; null = the whole screen) of the scene
// into SrcSurface, layer by layer.
void Compose(Engine& e, const Rect* rect);

// Advances the cell animations and the layer timers; when anything changed,
// shows the dirty rectangle at once. Every waiting loop calls it each pass.
void AnimationTick(Engine& e);

// Brings SrcSurface over `rect` (inclusive; null = the whole screen) to
// DestSurface and the window with transition `type` of `duration` ms;
// `mask` is the mask tag of types 15 and 18 or the library string of 99.
// Consumes the dirty rectangle.
void RunTransition(Engine& e, int type, int duration, const std::string& mask, const Rect* rect);

// Reads the effect arguments at the cursor (number [, duration [, mask]])
// and shows the dirty rectangle with that transition.
void EffectArguments(Engine& e);

// Composes the dirty rectangle and shows it with a transition: what a
// transition command does once its arguments are known.
void ShowDirty(Engine& e, int type, int duration, const std::string& mask);

// Marks standing picture `pos` (0..2) dirty.
void MarkStanding(Engine& e, int pos);

// Runs a sprite command string (the actions of extended buttons and
// `spstr`): C n[-m] hides, M n,x,y moves and shows, P n[,cell] shows with a
// cell, S ch,(file) plays or stops a sound channel.
void RunSpriteActions(Engine& e, const std::string& actions);
// Reads a sprite command string without carrying it out: its error, if any.
void CheckSpriteActions(Engine& e, const std::string& actions);

// --- hooks of the graphics subsystem (graphics.cpp calls them) -------------------

void InitSceneDefaults(Engine& e);
void InitSceneAfterScript(Engine& e);
void ResetScene(Engine& e);

}  // namespace mrv::gfx
