// Every fixed table size of the engine, in one place, each with its reason.
// Scripts, save files and plug-ins rely on these numbers: change none of
// them without checking the file formats that store them.
#pragma once

#include <cstddef>

namespace mrv::limits {

// --- script engine -----------------------------------------------------------
inline constexpr int kScriptSlots = 100;        // plain-text script files 0.txt .. 99.txt
inline constexpr int kEucProbeBytes = 256;      // bytes above 0x7F read to tell EUC-JP from Shift-JIS
inline constexpr int kEucProbeMinBytes = 8;     // fewer tell nothing: four half-width katakana are both
inline constexpr int kMaxLabels = 10000;        // label table entries
inline constexpr int kTokenMax = 254;           // characters of a name; the 255th is an error
inline constexpr int kNumberDigitsMax = 18;     // digits of a number literal; the 19th is an error
inline constexpr int kStringMax = 2047;         // bytes of a string argument; reaching it is an error
inline constexpr int kNestingMax = 128;         // readings and parentheses inside one another in an argument: deeper overflows the stack
inline constexpr int kVariables = 4096;         // numeric and string variables each
inline constexpr int kDefaultGlobalBorder = 200;// first global variable unless the first line says so
inline constexpr int kArrays = 4096;            // declared arrays
inline constexpr int kArrayDims = 20;           // dimensions of one array
inline constexpr int kAliases = 10000;          // numeric aliases, and string aliases
inline constexpr int kCallStack = 1000;         // entries shared by gosub (1) and for (4) frames
inline constexpr int kPluginLibraries = 256;    // libraries kept loaded by the plug-in cache
inline constexpr int kPluginNames = 50;         // entries of each plug-in name list (spi, arc, sound)
inline constexpr int kLineBuffer = 4096;        // bytes of one assembled text line
inline constexpr int kArrayElements = 1 << 26;  // elements of all arrays together (256 MiB): a bad `dim` cannot exhaust memory
inline constexpr int kReturnText = 255;         // bytes of the last return value's string (`getret`)
inline constexpr int kVersionLine = 255;        // bytes of each `versionstr` line
inline constexpr int kNameLogEntries = 10000;  // names of the file log and of the label log each

// --- text ----------------------------------------------------------------------
inline constexpr int kWindowChips = 1000;       // `windowchip` sprites (one per sprite slot)
inline constexpr int kTextButtons = 256;        // text buttons of one page (a page holds few)
inline constexpr int kTextButtonBytes = 255;    // bytes of a text button's text
inline constexpr int kClickChars = 255;         // bytes of the `clickstr` characters
inline constexpr int kFaceNameBytes = 255;      // bytes of a font face name
inline constexpr int kKinsokuLookAhead = 128;   // units of a line scanned for the line-break rule
inline constexpr int kRubyBytes = 99;           // bytes of one ruby text
inline constexpr int kBacklogPageBytes = 5000;  // bytes of one backlog page
inline constexpr int kBacklogNames = 1024;      // speaker tags kept for gettaglog: a long game stays flat
inline constexpr int kCheckSuggestions = 200;   // unknown names `miravel check` looks for a near name of (each looks at every name)
inline constexpr int kCheckArguments = 256;     // arguments `miravel check` follows in one statement (its reading recurses per argument)
inline constexpr int kSelectItems = 50;         // items of one selection (and of the custom selection)
inline constexpr int kMenuItems = 50;           // items of the right-click menu
inline constexpr int kSaveSlotsShown = 20;      // slots the save and load screens list (`savenumber`)
inline constexpr int kButtons = 512;            // buttons of one button wait; the 513th is an error
inline constexpr int kStringImageColours = 11;  // cells (colours) of one text sprite
inline constexpr int kGlyphCacheEntries = 4096; // smoothed glyphs kept (face, size, character)
inline constexpr int kGlyphCellMax = 1024;      // side of a glyph cell; its 3x scratch stays under 10 MB
inline constexpr int kStringImageBytes = 8 << 20; // pixels of string images kept for reuse (a loaded slot's sprites)

// --- graphics ------------------------------------------------------------------
inline constexpr int kSprites = 1000;           // sprite slots
inline constexpr int kEffects = 256;            // effect definitions
inline constexpr int kBars = 100;               // `bar` slots
inline constexpr int kNumbers = 100;            // `prnum` slots
inline constexpr int kLayers = 32;              // layer plug-ins ("*0" .. "*31" sprite names)
inline constexpr int kMovieSide = 4096;         // largest side a movie is scaled to: more shows nothing more
inline constexpr int kMovieFramesAhead = 16;    // movie pictures decoded ahead (640 x 480 4:2:0: 7 MB)
inline constexpr size_t kMovieBytesAhead = 64 << 20; // and at most this many bytes of them (a movie's own size is not bounded)
inline constexpr int kMovieSoundAheadMs = 1000; // movie sound decoded ahead of the mixer
inline constexpr int kMoviePauseMs = 40;        // longest sleep of a movie in a window between looks (a frame at 25 a second)
inline constexpr int kMovieBadPackets = 256;    // packets in a row that fail to decode end a movie

// --- sound ---------------------------------------------------------------------
inline constexpr int kSoundChannels = 52;       // mixer channels (50, 51: intro-loop music)
inline constexpr int kChannelSoundSeconds = 1800; // longest sound decoded whole (30 min: 318 MB)
inline constexpr int kCdTracks = 99;            // cd/track01 .. cd/track99
inline constexpr int kMinSampleRate = 100;      // lowest sample rate converted; below it a file is damaged
inline constexpr int kMaxSampleRate = 384000;   // highest: a resampler for more takes seconds to build
inline constexpr int kMaxSoundChannels = 8;     // channels of a sound file (7.1); more is damage
inline constexpr int kStreamLoopsPerFill = 64;  // starts of a looping stream in one fill: a file of one frame takes no more time
inline constexpr int kRetiredSounds = 8;        // replaced sounds and streams kept until the mixer lets go (~430 KB a stream)
inline constexpr int kMidiVoices = 128;        // voices of the own MIDI synthesizer; the oldest gives way to a new note
inline constexpr int kMidiEvents = 1 << 22;     // events of one MIDI song (64 MB of them): more is damage, not music

// --- resources -----------------------------------------------------------------
// Bytes of any file read whole (a script, a picture, a sound, a save, a
// setting): above the largest real one (a 30-minute WAV is 318 MB), so that
// a huge file is refused instead of taking all memory.
inline constexpr size_t kFileBytes = size_t{1} << 30;

// --- persistence ---------------------------------------------------------------
inline constexpr int kRollbackPages = 50;       // page starts kept for rollback (about 40 KB each)

// --- host ----------------------------------------------------------------------
inline constexpr int kFontMenuFaces = 180;      // font menu indices (the menu item ids 0 .. 179)
inline constexpr int kFontFaceBytes = 999;      // longest face name kept in the font list
inline constexpr int kEditFieldBytes = 255;     // text a `textfield` keeps

}  // namespace mrv::limits
