/* Miravel plug-ins: the functions the program exports for them, and the
   functions a layer, command or sound-conversion library exports for the
   program. Plain C; every integer is 32 bits.

   A plug-in is a shared library in the game folder, named by the script
   ("clock.dll" also finds "clock.so"). Build it with -fPIC -shared and leave
   the program's functions undefined: they are found in the running program
   when the library is loaded.

   Pictures are 24-bit: three bytes blue, green, red per pixel, rows stored
   bottom-up, each row ((24 * width + 31) / 32) * 4 bytes long. Strings are
   the script's own bytes (Shift-JIS); file paths are UTF-8 paths on disk.
   Every call happens on the program's main thread. */
#ifndef MIRAVEL_PLUGIN_H
#define MIRAVEL_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A drawing context of the program (what MrvlGetDestDC and MrvlGetSrcDC
   return and effect libraries receive): opaque, for BltBGTo and BltSpriteTo. */
typedef struct MrvlContext MrvlContext;

/* A picture copied out by AllocDIB. */
typedef struct MrvlDib {
  int32_t width;       /* pixels */
  int32_t height;      /* pixels */
  int32_t paletteSize; /* palette entries (0 for 24-bit pictures) */
  uint8_t* bits;       /* the rows, bottom-up; free with FreeDIB */
} MrvlDib;

/* ---- exported by the program ------------------------------------------- */

/* Loads an image tag (as `lsp` takes it) and copies its rows into a newly
   allocated block. A tag that cannot be loaded leaves all four fields 0 (a
   load error ends the run unless the script silenced load errors). */
void AllocDIB(MrvlDib* dib, const char* tag);
/* Frees the rows of an AllocDIB picture. */
void FreeDIB(MrvlDib* dib);
/* Copies the whole background picture, or sprite n's whole picture (every
   cell, and the mask half of an alpha sprite), to (0, 0) of a context.
   1 on success, 0 for a context the program does not know or no picture. */
int32_t BltBGTo(MrvlContext* context);
int32_t BltSpriteTo(MrvlContext* context, int32_t sprite);
/* Paint straight into the window's picture, as the commands drawbg,
   drawbg2, drawclear, drawfill, drawsp and drawsp2 do; nothing is shown
   until MrvlRefreshWindow. DrawSP2 keeps the new alpha in the sprite. */
void DrawBG(void);
void DrawBG2(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t angle);
void DrawClear(void);
void DrawFill(uint8_t red, uint8_t green, uint8_t blue);
void DrawSP(int32_t sprite, int32_t cell, int32_t alpha, int32_t x, int32_t y);
void DrawSP2(int32_t sprite, int32_t cell, int32_t alpha, int32_t x, int32_t y, int32_t scaleX,
             int32_t scaleY, int32_t angle);
/* Sprite n's cell width, height and cell count; returns the cell count. */
int32_t GetSpriteData(int32_t sprite, int32_t* width, int32_t* height, int32_t* cells);
/* Sets sprite n's cell and alpha (they stay) and draws it into the scene
   being composed at (x, y). Sprite numbers are 0-999. */
void RenderSprite(int32_t sprite, int32_t cell, int32_t x, int32_t y, int32_t alpha);
/* Finds a name in the game's MRA archives: the archive's path (a buffer of
   at least 260 bytes), the entry's offset and decoded size; 1 if found. */
int MRAGetFile(const char* name, char* archivePath, uint32_t* offset, uint32_t* decodedSize);
/* Waits 2 ms and handles at most one window event, so that a plug-in that
   works for long keeps the window alive. Non-zero once the program is
   ending: the plug-in should return then. */
int32_t MrvlDoEvents(void);
/* The contexts of the window's picture and of the composed scene. */
MrvlContext* MrvlGetDestDC(void);
MrvlContext* MrvlGetSrcDC(void);
/* The main window: its X11 window id as a pointer-sized value, or null
   (headless, or not on X11). */
void* MrvlGetWindow(void);
/* The picture's size (640 x 480 unless the script chose another). */
void MrvlGetWindowSize(int32_t* width, int32_t* height);
/* Shows the window's picture at once. */
void MrvlRefreshWindow(void);
/* Copies the default font's face name into `face` (at least
   MRVL_FACE_SIZE bytes, cut to fit); when the face is in the menu bar's
   font list, *index becomes its position there (0-based), otherwise *index
   is left as it was. */
#define MRVL_FACE_SIZE 32
void MrvlGetFontType(char* face, int32_t* index);

/* ---- exported by a layer library (`setlayer n, interval, "lib.dll/params"`),
   each optional ---------------------------------------------------------- */

/* Once, when the define block ends, with the text after the "/". */
int32_t Initialize(const char* parameters);
/* At the place of every shown sprite named "*n": draw into the scene's rows
   (the picture's size, see above) inside rect = left, top, right, bottom
   (right and bottom excluded) and nowhere else. */
int32_t Draw(uint8_t* pixels, int32_t* rect);
/* Every `interval` ms while the program waits and a sprite "*n" is shown;
   non-zero: the picture changed and is shown again. */
int32_t Timer(void);
/* `layermessage n, "text"`: may set the script's return number and string
   (`getret`; at most 255 bytes and the terminator); non-zero: the picture
   changed (shown with the next transition). */
int32_t Message(const char* message, int32_t* number, char* text);
/* Once when the program ends. */
int32_t Finalize(void);

/* ---- exported by a command library (`exec_dll "lib.dll/params"`) ------- */

/* `instance` is null and `window` as MrvlGetWindow; number and text as for
   Message. A result of 1 shows the window's picture afterwards. */
int32_t MrvlPlugInMain(void* instance, void* window, const char* parameters, int32_t* number,
                       char* text);

/* ---- exported by a sound-conversion library (`soundpressplgin`) --------- */

/* Converts the sound file `source` into a file the program can play
   (WAV, OGG, MP3) at `destination`. */
int expand(const char* source, const char* destination);

#ifdef __cplusplus
}
#endif

#endif /* MIRAVEL_PLUGIN_H */
