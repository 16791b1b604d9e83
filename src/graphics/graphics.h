// Graphics: surfaces, image loading, the scene, transitions, drawing
// commands, the plug-in interface and movies.
#pragma once

#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/memory.h"
#include "script/limits.h"
#include "graphics/movie.h"
#include "graphics/scene.h"
#include "graphics/surface.h"

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::gfx {

// One sprite of the scene; a lower number lies on top.
struct SpriteSlot {
  Surface surface;              // the picture, its mode, alpha and cells
  std::string name;             // the tag given to `lsp`; empty = free
  int32_t visible = 0;          // 1 shown
  int32_t x = 0, y = 0;         // screen position of the cell's top-left corner
};

// The sprite slots of the scene. They are made on the first change of any
// slot; until then every slot reads as free, and a game that never shows a
// sprite never makes them. A slot, once made, stays where it is.
class SpriteSlots {
 public:
  SpriteSlot& operator[](int n) {
    if (!slots_) slots_ = std::make_unique<SpriteSlot[]>(limits::kSprites);
    return slots_[n];
  }
  const SpriteSlot& operator[](int n) const { return slots_ ? slots_[n] : Free(); }
  bool Made() const { return slots_ != nullptr; }
  // Every slot free again.
  void Clear() {
    if (slots_)
      for (int n = 0; n < limits::kSprites; ++n) slots_[n] = {};
  }

 private:
  static const SpriteSlot& Free() {
    static const SpriteSlot free;
    return free;
  }
  std::unique_ptr<SpriteSlot[]> slots_;
};

// What a string sprite (":s" tag) asks for. The renderer sizes the surface
// and draws the text; the loader sets the attributes afterwards.
struct StringImageRequest {
  std::vector<uint32_t> colours;  // 0xRRGGBB, one per cell (1..11)
  std::string text;               // CP932
  bool metricsGiven = false;      // the tag gave W, H and a spacing
  int glyphWidth = 0, glyphHeight = 0, spacing = 0;
  bool typeGiven = false;         // the tag gave a drawing type
  int drawType = 0;
  bool operator==(const StringImageRequest&) const = default;
};

// The sprite font of `spfont`.
struct SpriteFont {
  std::string face;                     // CP932
  int32_t charWidth = -1;               // -1: text sprites follow the text window
  int32_t charHeight = 0, pitchX = 0, pitchY = 0, bold = 0, shadow = 0;
  bool operator==(const SpriteFont&) const = default;
};

// The text settings a text picture (a text sprite, a ":s" string image) is
// set in, as the text subsystem holds them when the picture is made
// (Upcalls::textLook).
struct TextLook {
  TextSpriteLayout window;              // the text window's layout, face, ruby and line breaking
  SpriteFont spriteFont;                // `spfont`
  int32_t drawType = 0;                 // `mojitype`: 0 smoothed, 1 plain, 2 outlined
  bool shadeSet = false;                // `shadedistance`: shades at (shadeDx, shadeDy), else one right
  int32_t shadeDx = 0, shadeDy = 0;
  bool operator==(const TextLook&) const = default;
};

// String images drawn before, kept by what decides their pixels: the
// request (text, colours, metrics) under the text look they were drawn in.
// A string image asked for in another look drops them all; they hold at
// most limits::kStringImageBytes of pixels, the least recently used going
// first.
struct StringImageCache {
  struct Entry {
    StringImageRequest request;
    Surface picture;
  };
  struct Hash {
    size_t operator()(const StringImageRequest& r) const;
  };
  TextLook look;
  std::list<Entry> entries;     // the most recently used first
  std::unordered_map<StringImageRequest, std::list<Entry>::iterator, Hash> index;
  size_t bytes = 0;             // pixel bytes of all entries
};

// The text of the text window's page: its coverage, one byte a pixel of the
// screen, and its premultiplied colours.
struct TextLayer {
  int width = 0, height = 0;
  ZeroedBlock coverage;                 // top-down rows; 0 = no text
  Surface colours;                      // 24-bit, the screen's size
};

// The text window as a layer of the scene. The text subsystem keeps this
// record up to date (UpdateWindowLayer); composition draws the window from
// it alone and marks it visible.
struct WindowLayer {
  bool shown = false;           // composition draws the window
  bool visible = false;         // composed on screen since it was last hidden
  bool back = false;            // `windowback`: composed below the front sprites
  bool drawn = true;            // false: `textmode` 0, the window is never drawn
  bool textHidden = false;      // `texthide`: the frame without the text
  Rect frame{0, 0, 640, 480};   // inclusive; may reach past the screen
  int32_t tint = 0x999999;      // 0xRRGGBB multiplied into the scene; -1: `picture` is the frame
  Surface picture;              // the frame picture
  std::string pictureTag;       // its image tag (CP932)
  bool shadow = true;           // the text casts a shade
  bool shadeSet = false;        // `shadedistance`: at (shadeDx, shadeDy), else one pixel right
  int32_t shadeDx = 0, shadeDy = 0;
  TextLayer layer;              // the text of the page
};

// Settings of the picture loader.
struct LoaderSettings {
  int32_t defaultMode = LeftUp;       // `transmode`: the mode before a tag's options
  bool jpegFallback = false;          // `jpegmode`: retry a missing picture as .jpg
  bool placeholder = false;           // a picture missing everywhere becomes 2 x 2
  std::vector<std::string> decoders;  // `spi`: "library|ext", lower case, in order
  bool jpegFromMemory = true;         // archived JPEGs decode from memory
};

// What the movie player keeps between commands and what the window reads.
struct MovieState {
  std::unique_ptr<MoviePlayback> playback;  // the movie of `mpegplay` or `movie` or `avi`
  bool moviePlaying = false;    // a `mpegplay` or `movie` movie exists (no voice ducking)
  bool movieAsync = false;      // the current `movie` was started with `async`
  bool movieLoop = false;       // ... with `loop`
  bool paintSuppressed = false; // a movie or a command plug-in owns the window
  int32_t x = 0, y = 0;         // `movie` position: the picture's top-left corner
  int32_t width = 0, height = 0;//   and size
  std::string tempFile;         // a movie taken out of the archives; deleted at the end
};

// The screen-wide colour filters.
struct ScreenFilters {
  int32_t monoEnabled = 0;      // `monocro` on
  int32_t monoRed = 0, monoGreen = 0, monoBlue = 0;  // the tint
  int32_t negaMode = 0;         // 0 off; 1 before the tint, 2 after it
};

struct GraphicsState {
  // --- the global surfaces ------------------------------------------------------
  Surface DestSurface;          // what the window shows
  Surface SrcSurface;           // the composed scene
  Surface BGSurface;            // the background picture
  Surface PrevSurface;          // the window's picture when a transition starts
  Surface ScreenshotSurface;    // `getscreenshot` until it is saved or deleted; not saved with the game

  ScreenFilters filters;        // saved with the game

  // --- the scene ------------------------------------------------------------------
  SpriteSlots sprites;
  Rect dirty;                   // inclusive; empty when all four are 0
  SceneState scene;             // standing pictures, bars, numbers, layers, scene settings
  EffectState effects;          // the effect definitions and settings, the window's picture
  WindowLayer window;           // the text window

  Surface buttonPicture;        // `btndef`: the picture buttons' hover picture, `blt`'s source
  LoaderSettings loader;
  StringImageCache stringImages;
  MovieState movie;

  // A script error or the end of the run met inside an exported function
  // while a plug-in called it: raised again once the plug-in returns, so
  // that it never unwinds through the plug-in's own frames.
  std::exception_ptr pluginFault;
};

void RegisterCommands(CommandTable& table);
void InitDefaults(Engine& e);
// (Re)creates the off-screen surfaces at the picture size.
void InitAfterScript(Engine& e);
void ResetGame(Engine& e);
// Brings the window picture (DestSurface) to the platform window.
void Present(Engine& e);

// Grows the dirty rectangle by (l, t, r, b), clamped to the screen.
void AddDirty(Engine& e, int left, int top, int right, int bottom);
// Marks sprite n's area dirty.
void MarkSprite(Engine& e, int n);
// Draws the window layer over `target` (a screen-sized 24-bit surface)
// within the inclusive rectangle `area`: the frame (tint or picture), then
// the text with its shade. Marks the window visible when any of it is on
// the screen.
void DrawWindowLayer(Engine& e, Surface& target, const Rect& area);
// The frame picture of the window when the frame is a picture (*area its
// rectangle, inclusive); null otherwise.
Surface* WindowPicture(Engine& e, Rect* area);
// Applies the negative and monochrome filters to a rectangle of SrcSurface.
void ApplyScreenFilters(Engine& e, const Rect& area);

// --- a saved game put back --------------------------------------------------------

// The background from its name: kCopiedBackground from the BMP file
// `copyPath` (black when it cannot be read), "#rrggbb", "white", "black",
// else a picture.
void RestoreBackground(Engine& e, const std::string& tag, const std::string& copyPath);
// Standing picture `pos` (0..2) and sprite `n`: the picture of `tag` (none
// when empty) at (x, y) with its cell and alpha (-1: none).
void RestoreStanding(Engine& e, int pos, const std::string& tag, int x, int y, int cell, int alpha);
void RestoreSprite(Engine& e, int n, const std::string& tag, int x, int y, bool visible, int cell,
                   int alpha);

// --- plug-ins -----------------------------------------------------------------------

// Splits "library/parameters" at the first "/"; no "/": empty parameters.
void SplitLibrarySpec(const std::string& spec, std::string* library, std::string* parameters);
// `setlayer`: enters layer n's interval, parameters and functions.
void SetLayer(Engine& e, int n, int interval, const std::string& spec);
// The `game` command: every layer's Initialize, in number order.
void StartLayerPlugins(Engine& e);
// The end of the program: every layer's Finalize, in number order, once.
void FinishLayerPlugins(Engine& e);
// `layermessage`: layer n's Message, with the return value to fill.
void SendLayerMessage(Engine& e, int n, const std::string& message);
// `exec_dll`: the library's MrvlPlugInMain, with the return value to fill.
void RunCommandPlugin(Engine& e, const std::string& spec);
// Raises again what an exported function met while a plug-in called it.
void RethrowPluginFault(Engine& e);

// --- movies ---------------------------------------------------------------------------

enum class MovieKind : uint8_t {
  Avi,    // `avi`: the whole picture; a file that cannot be opened is "AVI Error 1"
  Mpeg,   // `mpegplay`, `mpegplay2`: the whole picture
  Movie,  // `movie`: the MovieState position, `loop` and `async`
};
// Plays a movie file (CP932 name, loose or in the archives) and waits for
// its end, a click when `click`, or (not `avi`) a menu reset; an
// asynchronous `movie` returns at once. A missing file is the load error
// (nothing with `noloaderror`). 0 when the media libraries are missing,
// else 1.
int PlayMovie(Engine& e, const std::string& name, MovieKind kind, bool click);
// Ends the movie, if any: its sound, its picture, its temporary file.
void StopMovie(Engine& e);
// The 30 ms timer's movie duty: an asynchronous movie moves on.
void MovieTimerTick(Engine& e);
// While the window changes between window and full screen.
void PauseMovie(Engine& e);
void ResumeMovie(Engine& e);
// Draws the movie's picture over the window's picture (before it is shown).
void OverlayMovie(Engine& e);

// --- painting into DestSurface (the drawing commands and the plug-in exports) ----------

void PaintBackground(Engine& e);                                            // drawbg
void PaintBackgroundRotated(Engine& e, int x, int y, int scaleX, int scaleY, int angle);  // drawbg2
void PaintFill(Engine& e, int red, int green, int blue);                    // drawfill, drawclear
// drawsp: the cell clamped to 0 .. cellCount, alpha to 0 .. 255; both stay.
void PaintSprite(Engine& e, int n, int cell, int alpha, int x, int y);
// drawsp2 (`keepAlpha` false: the sprite's alpha is put back afterwards).
void PaintSpriteRotated(Engine& e, int n, int cell, int alpha, int x, int y, int scaleX,
                        int scaleY, int angle, bool keepAlpha);

// Loads an image tag (CP932) into a surface, with the JPEG fallback retry.
// A failure is a script error unless the loader settings silence it; a
// silenced failure leaves the surface empty (or 2 x 2 with the placeholder
// flag).
void LoadImage(Engine& e, Surface& s, const std::string& tag);
// LoadImage with the placeholder flag on for this one picture.
void LoadImageOrPlaceholder(Engine& e, Surface& s, const std::string& tag);

// --- what the layers above change in the scene (text's menus, buttons, backlog) --------

// Sprite n (0 .. kSprites - 1) as it is.
const SpriteSlot& Sprite(const Engine& e, int n);
// Sets sprite n's visibility (0 hidden) and marks its area.
void ShowSprite(Engine& e, int n, int32_t visible);
// Sets the cell sprite n shows and marks its area.
void SetSpriteCell(Engine& e, int n, int cell);
// Hides those of the sprites `numbers` (out-of-range numbers are passed
// over) that are visible, without marking them, and returns them for
// RestoreSprites.
std::vector<int32_t> HideSprites(Engine& e, const std::vector<int32_t>& numbers);
// Shows the sprites HideSprites hid again, without marking them.
void RestoreSprites(Engine& e, const std::vector<int32_t>& hidden);
// The system menu's backdrop: the scene composes without the text window
// (and with `mode_tovi` without sprites 0-9) while it is on.
void SetMenuBackdrop(Engine& e, bool on);
// `noteraseman`: the standing pictures stay when all sprites are hidden.
void SetKeepStanding(Engine& e);
// The `btndef` picture: loaded from `tag`, or none for an empty tag.
void SetButtonPicture(Engine& e, const std::string& tag);
const Surface& ButtonPicture(const Engine& e);

// The window's picture (DestSurface): the text, the menus and the cursors
// are drawn onto it over the composed scene; Present shows it, the next
// composition of an area covers it there again.
Surface& Screen(Engine& e);
// Draws `picture` (its current cell, with its mode and alpha) over the
// window's picture at (x, y).
void DrawOverlay(Engine& e, Surface& picture, int x, int y);
// The dirty rectangle (inclusive; all 0 when empty) and the composed scene
// (SrcSurface), for a layer above that draws over an area it has just
// composed before a transition shows it.
Rect DirtyArea(const Engine& e);
Surface& ComposedScene(Engine& e);

}  // namespace mrv::gfx
