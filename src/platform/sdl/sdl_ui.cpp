/*
 * Draws the menu bar, dialogs, text fields and window icon of the SDL window with Dear ImGui.
 * SdlUi owns a Dear ImGui context: Init makes it with its font and style, Feed turns SDL events
 * into its input state, Frame runs a caller's building function inside one Dear ImGui frame, and
 * Draw hands the result to the renderer. The free functions DrawMenuBar, DrawModal and the dialog
 * bodies issue widgets, so they belong inside that building function; they keep their state in
 * structures the caller passes in. Characters outside the basic set are gathered by UseText, and
 * the next Frame rebuilds the font atlas with them. MakeWindowIcon stands apart and computes its
 * pixels without any context.
 */
#include "platform/sdl/sdl_ui.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/files.h"
#include "platform/lazylibs.h"

namespace mrv {

namespace {

// The font's size and the menu bar's height at 96 dots an inch.
constexpr float kFontSize = 14.0f;
constexpr float kMenuRows = 20.0f;
// A font file larger than this is not read (the largest CJK collections are ~30 MB).
constexpr size_t kFontFileBytes = 64u << 20;

// The face of the menus and dialogs, as fontconfig chose it.
struct UiFace {
  std::string file;        // empty: fontconfig knows no face at all
  int index = 0;           // the face within a collection file
  bool japanese = false;   // it covers Japanese
};

// fontconfig's best face for the text's family with Japanese: another
// family's Japanese face when that one is missing, a sans-serif face without
// Japanese when no face has it.
UiFace FindUiFace() {
  // Stays with an empty file name when the font libraries or a match are missing, which AddUiFont
  // takes as the sign to use the built-in face.
  UiFace face;
  const FontCalls* fc = FontLibraries();
  if (!fc) return face;
  FcPattern* pattern = fc->FcPatternCreate();
  // Families are tried in the order they are added, so the text's own family comes before the
  // generic one.
  fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kTextFamily));
  fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  fc->FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // Fontconfig expects both substitutions before a match: the first applies the configuration's
  // rules, the second fills in what is still unset.
  fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  fc->FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = fc->FcFontMatch(nullptr, pattern, &result);
  fc->FcPatternDestroy(pattern);
  if (!match) return face;
  FcChar8* file = nullptr;
  if (fc->FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    // The string belongs to the match pattern, so it is copied here before the pattern is
    // destroyed below.
    face.file = reinterpret_cast<const char*>(file);
    fc->FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
    FcLangSet* langs = nullptr;
    // A match is the nearest face, not a promise of Japanese, so the face's own language set is
    // asked. A face for the same language in another territory counts too, as only
    // FcLangDifferentLang is refused.
    face.japanese = fc->FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch && langs &&
                    fc->FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
  }
  fc->FcPatternDestroy(match);
  return face;
}

// FreeType opens the face as an outline font with a character map (what
// Dear ImGui's rasteriser needs: it stops the program on a file it cannot read).
bool FaceReadable(const UiFace& face) {
  const FontCalls* fc = FontLibraries();
  FT_Library library = nullptr;
  if (!fc || fc->FT_Init_FreeType(&library) != 0) return false;
  FT_Face ft = nullptr;
  bool ok = fc->FT_New_Face(library, face.file.c_str(), face.index, &ft) == 0;
  // The file must be an SFNT container (TrueType or OpenType) with scalable outlines. A null
  // charmap means FreeType selected no character map, so letters could not be looked up.
  if (ok) ok = FT_IS_SFNT(ft) && FT_IS_SCALABLE(ft) && ft->charmap != nullptr;
  // A face lives inside its library, so it has to go first.
  if (ft) fc->FT_Done_Face(ft);
  fc->FT_Done_FreeType(library);
  return ok;
}

// Says once a run what the menus lack.
void SayUiFont(const char* what) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "miravel: %s (install fonts-ipafont-gothic)\n", what);
}

static_assert(std::is_same_v<ImWchar, unsigned short>, "the header keeps the ranges as unsigned short");

// Gives the atlas the menus' face at `size` pixels: fontconfig's, else Dear
// ImGui's own Latin face. A Japanese face brings Latin letters, kana and
// the characters of `text`, or with `all` every character of Dear ImGui's
// Japanese set (thousands of kanji: a third of a second's drawing and
// megabytes). The file's bytes go to *data and the character ranges to
// *ranges, which must outlive the atlas's making.
void AddUiFont(ImFontAtlas* atlas, float size, const std::string& text, bool all,
               std::vector<uint8_t>* data, std::vector<ImWchar>* ranges) {
  // Falls through three stages: the face fontconfig found, then, if it cannot be read or built, a
  // cleared atlas with the built-in face. Either way the atlas ends with its font at Fonts[0],
  // which Init reads for the menu's padding.
  const UiFace face = FindUiFace();
  if (!face.file.empty() && FaceReadable(face) && ReadWholeFile(face.file, data, kFontFileBytes)) {
    ImFontConfig config;
    // The bytes stay the caller's vector, so the atlas must not free them; Frame releases them
    // once the texture exists.
    config.FontDataOwnedByAtlas = false;
    config.FontNo = face.index;
    // Glyphs at whole pixels, drawn once each: a third of the atlas that
    // three horizontal phases make.
    config.OversampleH = 1;
    config.PixelSnapH = true;
    // Lets the texture be just as high as the glyphs need instead of rounding up to a power of
    // two.
    atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    const ImWchar* glyphs = atlas->GetGlyphRangesDefault();
    if (face.japanese && all) {
      glyphs = atlas->GetGlyphRangesJapanese();
    } else if (face.japanese) {
      // Pairs of first and last character, ended by 0: Japanese punctuation and kana, the small
      // katakana extensions, and the half and full-width forms. UseText skips these same ranges as
      // already present, so the two lists must change together; a range dropped here alone would
      // leave characters that are never asked for.
      static const ImWchar kKana[] = {0x3000, 0x30FF, 0x31F0, 0x31FF, 0xFF00, 0xFFEF, 0};
      ImFontGlyphRangesBuilder builder;
      builder.AddRanges(atlas->GetGlyphRangesDefault());
      builder.AddRanges(kKana);
      builder.AddText(text.c_str());
      ImVector<ImWchar> built;
      builder.BuildRanges(&built);
      // The atlas keeps the pointer to the ranges and not a copy, and `built` ends with this
      // block, so they move to the caller's vector.
      ranges->assign(built.begin(), built.end());
      glyphs = ranges->data();
    }
    atlas->AddFontFromMemoryTTF(data->data(), static_cast<int>(data->size()), size, &config, glyphs);
    if (atlas->Build()) {
      if (!face.japanese) SayUiFont("no Japanese font found: the menus and dialogs show only Latin letters");
      return;
    }
    // Drops the failed font, so that the built-in one added below becomes the first in the atlas.
    atlas->Clear();
  }
  SayUiFont("no font found: the menus and dialogs use a small built-in face of Latin letters");
  ImFontConfig config;
  // The built-in face is drawn for 13 pixels, so it is scaled in step with the 14-pixel design
  // size: a size of 14 gives 13, a size of 28 gives 26.
  config.SizePixels = std::round(13.0f * size / kFontSize);
  atlas->AddFontDefault(&config);
  atlas->Build();
}

// Makes `c` current for the scope and puts the previous one back.
struct UseContext {
  explicit UseContext(ImGuiContext* c) : previous(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(c);
  }
  ~UseContext() { ImGui::SetCurrentContext(previous); }
  ImGuiContext* previous;
};

const char* GetClipboard(void*) {
  // Dear ImGui does not free the text it is given, so the pointer has to stay valid after the
  // return.
  static char* last = nullptr;  // SDL's copy, freed on the next call
  if (last) SDL_free(last);
  last = SDL_GetClipboardText();
  return last ? last : "";
}
void SetClipboard(void*, const char* text) { SDL_SetClipboardText(text); }

}  // namespace

// ---------------------------------------------------------------------------
// The context
// ---------------------------------------------------------------------------

bool SdlUi::Init(SDL_Window* window, SDL_Renderer* renderer, float scale) {
  // A second call changes nothing, not even the window or the scale; Shutdown has to come first
  // for new ones to be taken.
  if (context_) return true;
  window_ = window;
  renderer_ = renderer;
  scale_ = std::max(scale, 1.0f);
  // Another context may be current, so it is remembered and put back at the end. The steps between
  // work on whichever context is current, so ours must be set before the font, style and renderer
  // calls.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Without file names Dear ImGui writes neither its settings nor its log to the working
  // directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendPlatformName = "miravel_sdl";
  io.GetClipboardTextFn = GetClipboard;
  io.SetClipboardTextFn = SetClipboard;
  // Dear ImGui's keys by SDL scancode. Feed stores key states in KeysDown at the scancode, and
  // KeyMap leads from a Dear ImGui key to that slot, so a key that Pressed or a text field should
  // notice by name needs an entry here.
  const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
      {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
      {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
      {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},  {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
      {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
      {ImGuiKey_End, SDL_SCANCODE_END},         {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
      {ImGuiKey_Delete, SDL_SCANCODE_DELETE},   {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
      {ImGuiKey_Space, SDL_SCANCODE_SPACE},     {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
      {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},   {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
      {ImGuiKey_A, SDL_SCANCODE_A},             {ImGuiKey_C, SDL_SCANCODE_C},
      {ImGuiKey_V, SDL_SCANCODE_V},             {ImGuiKey_X, SDL_SCANCODE_X},
      {ImGuiKey_Y, SDL_SCANCODE_Y},             {ImGuiKey_Z, SDL_SCANCODE_Z},
  };
  for (const auto& [key, code] : keys) io.KeyMap[key] = code;
  fontSize_ = std::round(kFontSize * scale_);
  // Comes before the padding is worked out, which needs the font's real height.
  AddUiFont(io.Fonts, fontSize_, glyphText_, allGlyphs_, &fontData_, &glyphRanges_);
  ImGuiStyle& style = ImGui::GetStyle();
  ImGui::StyleColorsLight(&style);
  // Scales the style's own sizes; those assigned after it already include the scale and would be
  // scaled twice if moved above.
  style.ScaleAllSizes(scale_);
  // A menu bar of menuHeight_ rows: the font's line and the padding.
  style.FramePadding.y = std::max(0.0f, (static_cast<float>(MenuHeight(scale_)) - io.Fonts->Fonts[0]->FontSize) / 2);
  // Room for the whole menu bar across a 640-pixel window.
  style.ItemSpacing.x = 6 * scale_;
  style.WindowRounding = 0;
  style.PopupRounding = 0;
  ImGui_ImplSDLRenderer_Init(renderer_);
  // With no earlier context ours stays current, otherwise the earlier one comes back.
  ImGui::SetCurrentContext(previous == nullptr ? context_ : previous);
  lastFrame_ = SDL_GetTicks();
  drawn_ = false;
  return true;
}

// The height in pixels, for callers that have no SdlUi yet as well as for Init, which pads the
// font's line up to it. At scale 1.5 it is 30; the font is then 21 pixels high, so the padding is
// 4.5 above and below. Scales under 1 count as 1, as in Init.
int SdlUi::MenuHeight(float scale) { return static_cast<int>(std::lround(kMenuRows * std::max(scale, 1.0f))); }

void SdlUi::Shutdown() {
  if (!context_) return;
  // The renderer's part is taken down while its context is current and still exists. If ours was
  // the current one, none is left current, so that no pointer to the destroyed context remains.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
  context_ = nullptr;
}

// Events only change the input state here; widgets see it at the next Frame. The context is
// switched for the call alone.
void SdlUi::Feed(const SDL_Event& ev) {
  if (!context_) return;
  UseContext use(context_);
  ImGuiIO& io = ImGui::GetIO();
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      io.MousePos = ImVec2(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
      // Dear ImGui numbers left 0, right 1 and middle 2; any other button shares slot 2 with the
      // middle one.
      const int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      io.MouseDown[b] = ev.type == SDL_MOUSEBUTTONDOWN;
      break;
    }
    case SDL_MOUSEWHEEL:
      // Added up, so that several wheel events between two frames all count.
      io.MouseWheel += static_cast<float>(ev.wheel.y);
      break;
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(ev.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int code = ev.key.keysym.scancode;
      // Scancodes beyond the array are left out, since the scancode is used directly as the index.
      if (code >= 0 && code < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[code] = ev.type == SDL_KEYDOWN;
      const SDL_Keymod mod = SDL_GetModState();
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
      break;
    }
    case SDL_WINDOWEVENT:
      // Dear ImGui's mark for no mouse at all, so nothing stays highlighted once the pointer has
      // left the window.
      if (ev.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
      break;
    default:
      break;
  }
}

// Notes the characters of a text about to be shown that the atlas may lack. It rebuilds nothing
// itself: the work waits for the next Frame, so many calls cost one rebuild. Once the whole
// Japanese set has been asked for there is nothing to collect.
void SdlUi::UseText(const std::string& utf8) {
  if (allGlyphs_) return;
  for (const char* at = utf8.c_str(); *at;) {
    unsigned int c = 0;
    // At least one byte is taken each time, so the loop moves on whatever the decoder reports.
    const int n = std::max(ImTextCharFromUtf8(&c, at, nullptr), 1);
    const std::string one(at, static_cast<size_t>(n));
    at += n;
    // What AddUiFont puts in the atlas anyway. For example, U+30A2 (a katakana letter) falls
    // within 3000 to 30FF and is skipped, while the kanji U+6F22 is added.
    const bool base = c <= 0xFF || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
                      (c >= 0xFF00 && c <= 0xFFEF);
    // Searching by bytes is enough: in valid UTF-8 a whole character cannot match in the middle of
    // others. It keeps each character once, so a repeated text causes no rebuild.
    if (!base && glyphText_.find(one) == std::string::npos) {
      glyphText_ += one;
      fontsStale_ = true;
    }
  }
}

void SdlUi::UseAllGlyphs() {
  if (allGlyphs_) return;
  allGlyphs_ = true;
  fontsStale_ = true;
}

void SdlUi::Frame(const std::function<void()>& build) {
  if (!context_) return;
  UseContext use(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (fontsStale_) {
    // Made again with the characters asked for since; the renderer's copy
    // follows in this frame.
    fontsStale_ = false;
    // The rebuild has to happen before NewFrame, as the atlas may not change while a frame is
    // being built. The font file is read again, because its bytes were dropped after the previous
    // build.
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    io.Fonts->Clear();
    AddUiFont(io.Fonts, fontSize_, glyphText_, allGlyphs_, &fontData_, &glyphRanges_);
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // At least 1 by 1, so a window without an area still gives a usable size.
  io.DisplaySize = ImVec2(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
  const uint32_t now = SDL_GetTicks();
  // Dear ImGui needs a time step above zero, and two frames can fall in the same millisecond. The
  // unsigned difference stays right when the tick counter wraps round.
  io.DeltaTime = std::max(0.001f, static_cast<float>(now - lastFrame_) / 1000.0f);
  lastFrame_ = now;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui::NewFrame();
  build();
  // Asked after the build, so it includes menus and dialogs opened during this very frame.
  popupOpen_ = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  ImGui::Render();
  drawn_ = true;
  // The renderer holds the atlas now (made in the first frame); its pixels
  // here and the font file it was made from are not needed again.
  if (io.Fonts->TexPixelsAlpha8 || io.Fonts->TexPixelsRGBA32) {
    io.Fonts->ClearTexData();
    io.Fonts->ClearInputData();
    std::vector<uint8_t>().swap(fontData_);
  }
}

void SdlUi::Draw() {
  // Nothing can be drawn before the first Frame has rendered. Afterwards the same draw data may be
  // drawn repeatedly, until the next Frame replaces it.
  if (!context_ || !drawn_) return;
  UseContext use(context_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

// ---------------------------------------------------------------------------
// The menu bar
// ---------------------------------------------------------------------------

// Entries [from, to) of a menu.
static void DrawMenuEntries(const std::vector<MenuEntry>& entries, std::vector<int>* chosen,
                            size_t from = 0, size_t to = SIZE_MAX) {
  for (size_t i = from; i < std::min(to, entries.size()); ++i) {
    const MenuEntry& m = entries[i];
    // The index goes into the widget's identity, so entries with equal labels stay apart.
    ImGui::PushID(static_cast<int>(i));
    if (m.popup) {
      if (ImGui::BeginMenu(m.label.c_str())) {
        // A submenu's items are drawn by the same function with the default range, that is all of
        // them, and report into the same list.
        DrawMenuEntries(m.items, chosen);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(m.label.c_str(), nullptr, m.checked)) {
      chosen->push_back(m.id);
    }
    ImGui::PopID();
  }
}

void DrawMenuBar(const std::vector<MenuEntry>& bar, std::vector<int>* chosen) {
  if (!ImGui::BeginMainMenuBar()) return;
  // The entries that fit across the window; the rest under "»" at the end.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float right = ImGui::GetWindowWidth();
  // Room for the "»" entry, kept free unless the entry being placed is the last. With a spacing of
  // 6 and a "»" 10 pixels wide this is 22: a label of 60 then needs 72 + 22 = 94 pixels, but only
  // 66 as the last entry.
  const float more = ImGui::CalcTextSize("»").x + 2 * spacing;
  size_t fit = 0;
  for (; fit < bar.size(); ++fit) {
    // An entry is its label with a spacing either side; the last needs no room after it.
    const bool last = fit + 1 == bar.size();
    const float width = ImGui::CalcTextSize(bar[fit].label.c_str()).x + (last ? 1 : 2) * spacing;
    if (ImGui::GetCursorPosX() + width + (last ? 0 : more) > right) break;
    DrawMenuEntries(bar, chosen, fit, fit + 1);
  }
  if (fit < bar.size()) {
    // Sets the entries under "»" apart from those on the bar itself.
    ImGui::PushID("more");
    if (ImGui::BeginMenu("»")) {
      DrawMenuEntries(bar, chosen, fit);
      ImGui::EndMenu();
    }
    ImGui::PopID();
  }
  ImGui::EndMainMenuBar();
}

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

bool DrawModal(const char* id, const std::string& caption, bool closeBox, bool* closed,
               const std::function<bool()>& body, int* width, int* height) {
  // Dear ImGui takes the identity from "###" onwards, so the caption can change while the dialog
  // is open without making it a different popup.
  const std::string name = caption + "###" + id;
  // Opens the popup by itself, so the caller just calls this each frame while the dialog is
  // wanted. A further call after it returned true would open it again.
  if (!ImGui::IsPopupOpen(name.c_str())) ImGui::OpenPopup(name.c_str());
  const ImVec2 centre(ImGui::GetIO().DisplaySize.x / 2, ImGui::GetIO().DisplaySize.y / 2);
  // The pivot of one half puts the dialog's middle, not its corner, at the centre, and it stays
  // there as the dialog's size changes.
  ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  bool open = true;
  bool done = false;
  if (ImGui::BeginPopupModal(name.c_str(), closeBox ? &open : nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings)) {
    done = body();
    const ImVec2 size = ImGui::GetWindowSize();
    // Tiny sizes are passed over, so the caller keeps its earlier values until the window has been
    // laid out.
    if (width && height && size.x > 16 && size.y > 16) {
      *width = static_cast<int>(size.x);
      *height = static_cast<int>(size.y);
    }
    if (done) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  // Without a close box `closed` is never touched. With one it is only ever set to true, so the
  // caller clears it beforehand.
  if (closeBox && !open) {
    *closed = true;
    done = true;
  }
  return done;
}

// A size given for the 14-pixel font, at the font's size now.
static float Em(float pixels) { return pixels * ImGui::GetFontSize() / kFontSize; }

// True for the first press alone, not for the repeats of a held key, so one long press cannot walk
// through several buttons or close two dialogs.
static bool Pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// The answer that stands for dismissing a box: OK when that is the single choice, No for a
// yes-or-no box, Cancel for the rest.
MessageResult MessageBoxCancel(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::YesNo: return MessageResult::No;
    default: return MessageResult::Cancel;
  }
}

// Draws one frame of the box and returns true once an answer is in box->result; until then the
// result is left alone. The focus is kept in the box between frames as an index into its buttons.
bool MessageBoxBody(MessageBoxState* box) {
  struct Button {
    const char* label;
    MessageResult result;
  };
  std::vector<Button> buttons;
  switch (box->buttons) {
    case MessageButtons::Ok: buttons = {{"OK", MessageResult::Ok}}; break;
    case MessageButtons::OkCancel:
      buttons = {{"OK", MessageResult::Ok}, {"キャンセル", MessageResult::Cancel}};
      break;
    case MessageButtons::YesNo:
      buttons = {{"はい", MessageResult::Yes}, {"いいえ", MessageResult::No}};
      break;
    case MessageButtons::YesNoCancel:
      buttons = {{"はい", MessageResult::Yes}, {"いいえ", MessageResult::No},
                 {"キャンセル", MessageResult::Cancel}};
      break;
  }
  const char* mark = box->icon == MessageIcon::Error         ? "×"
                     : box->icon == MessageIcon::Warning     ? "！"
                     : box->icon == MessageIcon::Question    ? "？"
                     : box->icon == MessageIcon::Information ? "ｉ"
                                                             : nullptr;
  if (mark) {
    ImGui::TextUnformatted(mark);
    ImGui::SameLine();
  }
  // As wide as the text, up to a comfortable line that fits the window.
  const float widest = std::max(ImGui::CalcTextSize(box->text.c_str()).x, ImGui::CalcTextSize(box->note.c_str()).x);
  // With a 14-pixel font, a text 800 wide and room for 600 wraps at 560, while a text 80 wide gets
  // 120. The minimum wins even over a smaller room.
  const float wrap = std::max(Em(120), std::min({widest, Em(560), box->room}));
  ImGui::BeginGroup();
  // The extra pixel keeps a line that is exactly as wide as the limit from being wrapped by
  // rounding.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap + 1);
  ImGui::TextUnformatted(box->text.c_str());
  if (!box->note.empty()) {
    ImGui::Dummy(ImVec2(0, Em(6)));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.25f, 0.25f, 0.3f, 1));
    ImGui::TextUnformatted(box->note.c_str());
    ImGui::PopStyleColor();
  }
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  ImGui::Spacing();
  const int n = static_cast<int>(buttons.size());
  // Shift+Tab is tested before plain Tab, which would otherwise take it and move the wrong way.
  // Adding n - 1 steps back without going negative: from button 0 of 3 it gives 2.
  if (Pressed(ImGuiKey_LeftArrow) || (Pressed(ImGuiKey_Tab) && ImGui::GetIO().KeyShift))
    box->focus = (box->focus + n - 1) % n;
  else if (Pressed(ImGuiKey_RightArrow) || Pressed(ImGuiKey_Tab))
    box->focus = (box->focus + 1) % n;
  const float width = Em(88);
  // Width of the whole row for centring it: two buttons of 88 with a spacing of 6 make 182. The
  // maximum on the next line keeps the row from starting left of the normal margin.
  const float all = n * width + (n - 1) * ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), (ImGui::GetWindowWidth() - all) / 2));
  bool done = false;
  for (int i = 0; i < n; ++i) {
    if (i) ImGui::SameLine();
    const bool focused = i == box->focus;
    if (focused) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.1f, 0.3f, 0.9f, 1));
    if (focused) ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2);
    if (ImGui::Button(buttons[static_cast<size_t>(i)].label, ImVec2(width, 0))) {
      box->result = buttons[static_cast<size_t>(i)].result;
      done = true;
    }
    if (focused) {
      ImGui::PopStyleVar();
      ImGui::PopStyleColor();
    }
  }
  // A button clicked in this frame goes first; the keys answer for the focused one.
  if (!done && (Pressed(ImGuiKey_Enter) || Pressed(ImGuiKey_KeyPadEnter) || Pressed(ImGuiKey_Space))) {
    box->result = buttons[static_cast<size_t>(box->focus)].result;
    done = true;
  }
  // Escape does nothing in a yes-or-no box, which has no choice for leaving it undecided.
  if (!done && Pressed(ImGuiKey_Escape) && box->buttons != MessageButtons::YesNo) {
    box->result = MessageBoxCancel(box->buttons);
    done = true;
  }
  return done;
}

// Returns true when the text is accepted, by Enter or by the button; the text itself stays in
// input->buffer.
bool InputBody(InputDialogState* input) {
  if (!input->prompt.empty()) ImGui::TextUnformatted(input->prompt.c_str());
  // Takes the keyboard in the first frame only, so the user can move the focus elsewhere
  // afterwards.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(Em(300));
  bool done = ImGui::InputText("##text", input->buffer, sizeof input->buffer,
                               ImGuiInputTextFlags_EnterReturnsTrue);
  const ImVec2 at = ImGui::GetItemRectMin(), end = ImGui::GetItemRectMax();
  SDL_Rect r{static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(end.x - at.x),
             static_cast<int>(end.y - at.y)};
  // Tells the input method where the field is, so that its candidate list can appear beside it.
  SDL_SetTextInputRect(&r);
  if (!input->composing.empty()) {
    // What the input method is composing, underlined after the text.
    ImDrawList* d = ImGui::GetForegroundDrawList();
    const float x = at.x + ImGui::GetStyle().FramePadding.x + ImGui::CalcTextSize(input->buffer).x;
    const float y = at.y + ImGui::GetStyle().FramePadding.y;
    const ImVec2 size = ImGui::CalcTextSize(input->composing.c_str());
    d->AddRectFilled(ImVec2(x, y), ImVec2(x + size.x, y + size.y), IM_COL32(255, 255, 220, 255));
    d->AddText(ImVec2(x, y), IM_COL32(0, 0, 0, 255), input->composing.c_str());
    d->AddLine(ImVec2(x, y + size.y), ImVec2(x + size.x, y + size.y), IM_COL32(0, 0, 0, 255));
  }
  ImGui::SameLine();
  // The button is drawn whatever `done` holds, as |= does not cut the evaluation short.
  done |= ImGui::Button("決定");
  return done;
}

// Sliders and the choice are changed in place as the user moves them. Cancelling does not put them
// back: it sets *cancelled, which is never cleared here, and leaves the rest to the caller.
bool SettingsBody(DialogSpec* dialog, bool* moved, bool* cancelled) {
  *moved = false;
  if (!dialog->text.empty()) ImGui::TextUnformatted(dialog->text.c_str());
  bool first = true;
  for (size_t i = 0; i < dialog->sliders.size(); ++i) {
    DialogSlider& s = dialog->sliders[i];
    if (!s.shown) continue;
    ImGui::PushID(static_cast<int>(i));
    if (s.vertical) {
      // A column: its caption above, the slider with `min` at the top.
      if (!first) ImGui::SameLine(0, Em(16));
      ImGui::BeginGroup();
      ImGui::TextUnformatted(s.label.c_str());
      // Dear ImGui puts the largest value at the top, so the value is mirrored to have `min`
      // there. With 0 to 100, a value of 30 is shown as 70; dragging that to 90 stores 10.
      int shownValue = s.min + s.max - s.value;
      if (ImGui::VSliderInt("##v", ImVec2(Em(36), Em(140)), &shownValue, s.min, s.max, "")) {
        s.value = s.min + s.max - shownValue;
        *moved = true;
      }
      ImGui::EndGroup();
    } else {
      if (!dialog->leftLabel.empty() || !dialog->rightLabel.empty()) {
        ImGui::TextUnformatted(dialog->leftLabel.c_str());
        // Places the right-hand label so that it ends where the 300-unit slider below does.
        ImGui::SameLine(Em(300) - ImGui::CalcTextSize(dialog->rightLabel.c_str()).x);
        ImGui::TextUnformatted(dialog->rightLabel.c_str());
      }
      // The bounds are put in order for the slider, so a pair given with the larger number first
      // still works.
      ImGui::SetNextItemWidth(Em(300));
      *moved |= ImGui::SliderInt("##h", &s.value, std::min(s.min, s.max), std::max(s.min, s.max));
    }
    first = false;
    ImGui::PopID();
  }
  // A dialog of sliders alone has no buttons; both keys close it, and Escape does not count as
  // cancelling.
  if (dialog->choices.empty()) return Pressed(ImGuiKey_Escape) || Pressed(ImGuiKey_Enter);
  ImGui::SetNextItemWidth(Em(200));
  const int count = static_cast<int>(dialog->choices.size());
  // The list cannot be empty here, so the upper bound is at least 0 and a choice out of range is
  // brought to the nearest entry.
  dialog->choice = std::clamp(dialog->choice, 0, count - 1);
  if (ImGui::BeginCombo("##list", dialog->choices[static_cast<size_t>(dialog->choice)].c_str())) {
    for (int i = 0; i < count; ++i)
      if (ImGui::Selectable(dialog->choices[static_cast<size_t>(i)].c_str(), i == dialog->choice))
        dialog->choice = i;
    ImGui::EndCombo();
  }
  // The button stands before the || so that it is drawn in every frame; a key test in front would
  // leave it out when true.
  bool done = ImGui::Button("OK", ImVec2(Em(70), 0)) || Pressed(ImGuiKey_Enter);
  ImGui::SameLine();
  if (ImGui::Button("ｷｬﾝｾﾙ", ImVec2(Em(70), 0)) || Pressed(ImGuiKey_Escape)) {
    *cancelled = true;
    done = true;
  }
  return done;
}

// Paints an edit field over everything else in the window: the text, then what is being composed,
// then the caret. It takes no input; the field's text comes from the caller.
void DrawEditField(const EditField& field, const SDL_Rect& rect, const std::string& composing) {
  ImDrawList* d = ImGui::GetForegroundDrawList();
  const ImVec2 a(static_cast<float>(rect.x), static_cast<float>(rect.y));
  const ImVec2 b(static_cast<float>(rect.x + rect.w), static_cast<float>(rect.y + rect.h));
  d->AddRectFilled(a, b, IM_COL32(255, 255, 255, 255));
  d->AddRect(a, b, IM_COL32(60, 60, 60, 255));
  ImFont* font = ImGui::GetFont();
  // The text takes four fifths of the height: a field 20 high gets 16-pixel text, 2 pixels from
  // the top. The least size is 8, and the clipping below cuts what then sticks out.
  const float size = std::max(8.0f, static_cast<float>(rect.h) * 0.8f);
  const ImVec2 text(a.x + 3, a.y + (static_cast<float>(rect.h) - size) / 2);
  d->PushClipRect(a, b, true);
  d->AddText(font, size, text, IM_COL32(0, 0, 0, 255), field.text.c_str());
  float x = text.x + font->CalcTextSizeA(size, FLT_MAX, 0, field.text.c_str()).x;
  if (!composing.empty()) {
    const float w = font->CalcTextSizeA(size, FLT_MAX, 0, composing.c_str()).x;
    d->AddText(font, size, ImVec2(x, text.y), IM_COL32(0, 0, 160, 255), composing.c_str());
    d->AddLine(ImVec2(x, text.y + size), ImVec2(x + w, text.y + size), IM_COL32(0, 0, 160, 255));
    x += w;
  }
  d->AddLine(ImVec2(x + 1, text.y), ImVec2(x + 1, text.y + size), IM_COL32(0, 0, 0, 255));
  d->PopClipRect();
}

// ---------------------------------------------------------------------------
// The window icon
// ---------------------------------------------------------------------------

namespace {

// Inside a rounded rectangle (coordinates of the 256-unit icon).
bool InRounded(float x, float y, float x0, float y0, float x1, float y1, float r) {
  // The nearest point of the rectangle shrunk by r; being within r of it rounds the corners. For
  // the icon's tile, (10, 10) is drawn to (42, 42), about 45 away and so outside the radius of 34.
  // Each side must be at least 2r long, or the clamp's bounds would cross.
  const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return x >= x0 && x <= x1 && y >= y0 && y <= y1 && std::hypot(x - cx, y - cy) <= r;
}

// Inside a five-pointed star around (cx, cy).
bool InStar(float x, float y, float cx, float cy, float outer, float inner) {
  const float pi = 3.14159265f;
  const float a = std::atan2(y - cy, x - cx) + pi / 2;  // 0 at the top point
  const float d = std::hypot(x - cx, y - cy);
  const float sector = 2 * pi / 5;
  float t = std::fmod(a + 2 * pi, sector) / sector;     // 0 .. 1 across one point
  t = std::fabs(t - 0.5f) * 2;                          // 1 at a point, 0 between
  // The edge runs straight from a point to the inner corner.
  const float edge = inner * outer / (inner + (outer - inner) * t);
  return d <= edge;
}

// The icon's colour at (x, y) of 256 units: RGBA.
void IconColour(float x, float y, float out[4]) {
  auto set = [&](float r, float g, float b) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = 255;
  };
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!InRounded(x, y, 8, 8, 248, 248, 34)) return;
  // Runs from 0 at the tile's top to 1 at its bottom, taking the colour from (34, 40, 96) to (101,
  // 69, 163).
  const float t = (y - 8) / 240;
  set(34 + 67 * t, 40 + 29 * t, 96 + 67 * t);  // the tile: deep blue to violet
  if (InStar(x, y, 177, 74, 42, 17)) set(255, 214, 112);
  if (InRounded(x, y, 36, 130, 220, 222, 16)) {
    set(232, 232, 246);  // the text window's frame
    if (InRounded(x, y, 42, 136, 214, 216, 11)) {
      set(16, 20, 48);
      // Each pair is a line's middle height and its right end; all start at x = 60 and are 7 units
      // thick.
      const float lines[3][2] = {{157, 194}, {176, 166}, {195, 140}};
      for (const auto& l : lines)
        if (std::fabs(y - l[0]) <= 3.5f && x >= 60 && x <= l[1]) set(232, 232, 246);
      if (std::hypot(x - 177, y - 194) <= 6.5f) set(255, 214, 112);  // the click mark
    }
  }
}

}  // namespace

// Returns size * size pixels, row by row from the top, as red, green, blue and alpha bytes with
// the colour not multiplied by alpha.
std::vector<uint8_t> MakeWindowIcon(int size) {
  // The program's icon (desktop/miravel.png): a text window under a star.
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
  constexpr int kSamples = 4;  // per axis, for smooth edges
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          float c[4];
          // Samples sit in the middle of a 4 by 4 grid within the pixel. For a 32-pixel icon a
          // pixel covers 8 units, so the first sample of the first pixel lies at 1 and the next at
          // 3.
          IconColour((x + (sx + 0.5f) / kSamples) * 256 / size, (y + (sy + 0.5f) / kSamples) * 256 / size, c);
          // Colours are weighted by alpha, so clear samples do not darken the edge. With 4 of 16
          // samples inside and a red of 34, the sums are 136 and 1020: red comes back as 34, and
          // alpha is 1020 / 16, rounded to 64.
          for (int i = 0; i < 3; ++i) sum[i] += c[i] * c[3] / 255;
          sum[3] += c[3];
        }
      }
      uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      const float n = kSamples * kSamples;
      for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(sum[3] > 0 ? std::lround(sum[i] * 255 / sum[3]) : 0);
      p[3] = static_cast<uint8_t>(std::lround(sum[3] / n));
    }
  }
  return px;
}

}  // namespace mrv
