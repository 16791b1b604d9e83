#include "engine/dispatch.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "engine/commands.h"
#include "engine/engine.h"
#include "engine/error.h"
#include "engine/reader.h"
#include "engine/sjis.h"

namespace mrv {

// Every built-in command: name, phase group, and the feature it belongs to.
static const CommandEntry kBuiltinNames[] = {
    {"if", PhaseGroup::Both, "conditions", nullptr},
    {"notif", PhaseGroup::Both, "conditions", nullptr},
    {"debuglog", PhaseGroup::Both, "dispatch", nullptr},
    {"definereset", PhaseGroup::Both, "dispatch", nullptr},
    {"getparam", PhaseGroup::Both, "dispatch", nullptr},
    {"testfunc", PhaseGroup::Both, "dispatch", nullptr},
    {"break", PhaseGroup::Both, "control flow", nullptr},
    {"end", PhaseGroup::Both, "control flow", nullptr},
    {"for", PhaseGroup::Both, "control flow", nullptr},
    {"gosub", PhaseGroup::Both, "control flow", nullptr},
    {"goto", PhaseGroup::Both, "control flow", nullptr},
    {"jumpb", PhaseGroup::Both, "control flow", nullptr},
    {"jumpf", PhaseGroup::Both, "control flow", nullptr},
    {"next", PhaseGroup::Both, "control flow", nullptr},
    {"noreturn", PhaseGroup::Both, "control flow", nullptr},
    {"return", PhaseGroup::Both, "control flow", nullptr},
    {"skip", PhaseGroup::Both, "control flow", nullptr},
    {"tablegoto", PhaseGroup::Both, "control flow", nullptr},
    {"add", PhaseGroup::Both, "data commands", nullptr},
    {"atoi", PhaseGroup::Both, "data commands", nullptr},
    {"cmp", PhaseGroup::Both, "data commands", nullptr},
    {"cos", PhaseGroup::Both, "data commands", nullptr},
    {"date", PhaseGroup::Both, "data commands", nullptr},
    {"dec", PhaseGroup::Both, "data commands", nullptr},
    {"div", PhaseGroup::Both, "data commands", nullptr},
    {"gettag", PhaseGroup::Both, "data commands", nullptr},
    {"getversion", PhaseGroup::Both, "data commands", nullptr},
    {"inc", PhaseGroup::Both, "data commands", nullptr},
    {"itoa", PhaseGroup::Both, "data commands", nullptr},
    {"itoa2", PhaseGroup::Both, "data commands", nullptr},
    {"len", PhaseGroup::Both, "data commands", nullptr},
    {"mid", PhaseGroup::Both, "data commands", nullptr},
    {"mod", PhaseGroup::Both, "data commands", nullptr},
    {"mov", PhaseGroup::Both, "data commands", nullptr},
    {"mov10", PhaseGroup::Both, "data commands", nullptr},
    {"mov3", PhaseGroup::Both, "data commands", nullptr},
    {"mov4", PhaseGroup::Both, "data commands", nullptr},
    {"mov5", PhaseGroup::Both, "data commands", nullptr},
    {"mov6", PhaseGroup::Both, "data commands", nullptr},
    {"mov7", PhaseGroup::Both, "data commands", nullptr},
    {"mov8", PhaseGroup::Both, "data commands", nullptr},
    {"mov9", PhaseGroup::Both, "data commands", nullptr},
    {"movl", PhaseGroup::Both, "data commands", nullptr},
    {"mul", PhaseGroup::Both, "data commands", nullptr},
    {"rnd", PhaseGroup::Both, "data commands", nullptr},
    {"rnd2", PhaseGroup::Both, "data commands", nullptr},
    {"sin", PhaseGroup::Both, "data commands", nullptr},
    {"split", PhaseGroup::Both, "data commands", nullptr},
    {"sub", PhaseGroup::Both, "data commands", nullptr},
    {"tan", PhaseGroup::Both, "data commands", nullptr},
    {"time", PhaseGroup::Both, "data commands", nullptr},
    {"caption", PhaseGroup::Both, "file and system commands", nullptr},
    {"csvclose", PhaseGroup::Both, "file and system commands", nullptr},
    {"csveof", PhaseGroup::Both, "file and system commands", nullptr},
    {"csvopen", PhaseGroup::Both, "file and system commands", nullptr},
    {"csvread", PhaseGroup::Both, "file and system commands", nullptr},
    {"csvwrite", PhaseGroup::Both, "file and system commands", nullptr},
    {"filecreate", PhaseGroup::Both, "file and system commands", nullptr},
    {"fileremove", PhaseGroup::Both, "file and system commands", nullptr},
    {"getini", PhaseGroup::Both, "file and system commands", nullptr},
    {"getreg", PhaseGroup::Both, "file and system commands", nullptr},
    {"grptest", PhaseGroup::Both, "file and system commands", nullptr},
    {"readfile", PhaseGroup::Both, "file and system commands", nullptr},
    {"shell", PhaseGroup::Both, "file and system commands", nullptr},
    {"winexec", PhaseGroup::Both, "file and system commands", nullptr},
    {"linkcolor", PhaseGroup::Both, "text window", nullptr},
    {"setcolor", PhaseGroup::Both, "text window", nullptr},
    {"shadedistance", PhaseGroup::Both, "text window", nullptr},
    {"windoweffect", PhaseGroup::Both, "text window", nullptr},
    {"kidokumode", PhaseGroup::Both, "text printing", nullptr},
    {"texec", PhaseGroup::Both, "text printing", nullptr},
    {"textbtnstart", PhaseGroup::Both, "text printing", nullptr},
    {"font2bmp", PhaseGroup::Both, "fonts", nullptr},
    {"mojitype", PhaseGroup::Both, "fonts", nullptr},
    {"rubyoff", PhaseGroup::Both, "fonts", nullptr},
    {"rubyon", PhaseGroup::Both, "fonts", nullptr},
    {"spfont", PhaseGroup::Both, "fonts", nullptr},
    {"automode_time", PhaseGroup::Both, "waiting and input", nullptr},
    {"automode_time2", PhaseGroup::Both, "waiting and input", nullptr},
    {"mousecursor", PhaseGroup::Both, "waiting and input", nullptr},
    {"transbtn", PhaseGroup::Both, "choices and buttons", nullptr},
    {"mesbox", PhaseGroup::Both, "system menu and dialogs", nullptr},
    {"okcancelbox", PhaseGroup::Both, "system menu and dialogs", nullptr},
    {"yesnobox", PhaseGroup::Both, "system menu and dialogs", nullptr},
    {"convgif", PhaseGroup::Both, "image loading", nullptr},
    {"getspmode", PhaseGroup::Both, "scene", nullptr},
    {"geteffectspeed", PhaseGroup::Both, "transitions", nullptr},
    {"seteffectspeed", PhaseGroup::Both, "transitions", nullptr},
    {"bmpcut", PhaseGroup::Both, "drawing and screenshots", nullptr},
    {"bw2a", PhaseGroup::Both, "drawing and screenshots", nullptr},
    {"bw2a2", PhaseGroup::Both, "drawing and screenshots", nullptr},
    {"bw2a3", PhaseGroup::Both, "drawing and screenshots", nullptr},
    {"chainbmp", PhaseGroup::Both, "drawing and screenshots", nullptr},
    {"exec_dll", PhaseGroup::Both, "plug-ins", nullptr},
    {"bgmdownmode", PhaseGroup::Both, "music", nullptr},
    {"bgmfadein", PhaseGroup::Both, "music", nullptr},
    {"bgmfadeout", PhaseGroup::Both, "music", nullptr},
    {"cdfadeout", PhaseGroup::Both, "music", nullptr},
    {"getcdvol", PhaseGroup::Both, "music", nullptr},
    {"mp3fadein", PhaseGroup::Both, "music", nullptr},
    {"mp3fadeout", PhaseGroup::Both, "music", nullptr},
    {"resetcdrestorevol", PhaseGroup::Both, "music", nullptr},
    {"restorecdvol", PhaseGroup::Both, "music", nullptr},
    {"setcdrestorevol", PhaseGroup::Both, "music", nullptr},
    {"setcdvol", PhaseGroup::Both, "music", nullptr},
    {"addmradir", PhaseGroup::Both, "archives", nullptr},
    {"getsavestr", PhaseGroup::Both, "save slots", nullptr},
    {"savetime", PhaseGroup::Both, "save slots", nullptr},
    {"savetime2", PhaseGroup::Both, "save slots", nullptr},
    {"chkdbg", PhaseGroup::Define, "dispatch", nullptr},
    {"defsub", PhaseGroup::Define, "dispatch", nullptr},
    {"game", PhaseGroup::Define, "dispatch", nullptr},
    {"globalon", PhaseGroup::Define, "dispatch", nullptr},
    {"loadgosub", PhaseGroup::Define, "control flow", nullptr},
    {"pretextgosub", PhaseGroup::Define, "control flow", nullptr},
    {"rgosub", PhaseGroup::Define, "control flow", nullptr},
    {"textgosub", PhaseGroup::Define, "control flow", nullptr},
    {"dim", PhaseGroup::Define, "data commands", nullptr},
    {"errorsave", PhaseGroup::Define, "data commands", nullptr},
    {"intlimit", PhaseGroup::Define, "data commands", nullptr},
    {"numalias", PhaseGroup::Define, "data commands", nullptr},
    {"savenumber", PhaseGroup::Define, "data commands", nullptr},
    {"stralias", PhaseGroup::Define, "data commands", nullptr},
    {"versionstr", PhaseGroup::Define, "data commands", nullptr},
    {"zenkakko", PhaseGroup::Define, "data commands", nullptr},
    {"ctrlalt", PhaseGroup::Define, "file and system commands", nullptr},
    {"filelog", PhaseGroup::Define, "file and system commands", nullptr},
    {"labellog", PhaseGroup::Define, "file and system commands", nullptr},
    {"noloaderror", PhaseGroup::Define, "file and system commands", nullptr},
    {"savedir", PhaseGroup::Define, "file and system commands", nullptr},
    {"menusetwindow", PhaseGroup::Define, "text window", nullptr},
    {"noteraseman", PhaseGroup::Define, "text window", nullptr},
    {"windowback", PhaseGroup::Define, "text window", nullptr},
    {"windowchip", PhaseGroup::Define, "text window", nullptr},
    {"addkinsoku", PhaseGroup::Define, "text printing", nullptr},
    {"clickskippage", PhaseGroup::Define, "text printing", nullptr},
    {"clickstr", PhaseGroup::Define, "text printing", nullptr},
    {"defaultspeed", PhaseGroup::Define, "text printing", nullptr},
    {"kidokuskip", PhaseGroup::Define, "text printing", nullptr},
    {"linepage", PhaseGroup::Define, "text printing", nullptr},
    {"linepage2", PhaseGroup::Define, "text printing", nullptr},
    {"setkinsoku", PhaseGroup::Define, "text printing", nullptr},
    {"settextspeed", PhaseGroup::Define, "text printing", nullptr},
    {"defaultfont", PhaseGroup::Define, "fonts", nullptr},
    {"automode", PhaseGroup::Define, "waiting and input", nullptr},
    {"mode_ext", PhaseGroup::Define, "waiting and input", nullptr},
    {"btnnowindowerase", PhaseGroup::Define, "choices and buttons", nullptr},
    {"mode_zerin", PhaseGroup::Define, "choices and buttons", nullptr},
    {"selectcolor", PhaseGroup::Define, "choices and buttons", nullptr},
    {"selectvoice", PhaseGroup::Define, "choices and buttons", nullptr},
    {"useescspc", PhaseGroup::Define, "choices and buttons", nullptr},
    {"usewheel", PhaseGroup::Define, "choices and buttons", nullptr},
    {"lookbackbutton", PhaseGroup::Define, "backlog", nullptr},
    {"lookbackcolor", PhaseGroup::Define, "backlog", nullptr},
    {"lookbacksp", PhaseGroup::Define, "backlog", nullptr},
    {"lookbackvoice", PhaseGroup::Define, "backlog", nullptr},
    {"maxkaisoupage", PhaseGroup::Define, "backlog", nullptr},
    {"rlookback", PhaseGroup::Define, "backlog", nullptr},
    {"clickvoice", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"deletemenu", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"insertmenu", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"killmenu", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"menuselectcolor", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"menuselectvoice", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"resetmenu", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"rmenu", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"roff", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"savename", PhaseGroup::Define, "system menu and dialogs", nullptr},
    {"jpegmode", PhaseGroup::Define, "image loading", nullptr},
    {"spi", PhaseGroup::Define, "image loading", nullptr},
    {"transmode", PhaseGroup::Define, "image loading", nullptr},
    {"bgalia", PhaseGroup::Define, "scene", nullptr},
    {"humanpos", PhaseGroup::Define, "scene", nullptr},
    {"humanz", PhaseGroup::Define, "scene", nullptr},
    {"mode_tovi", PhaseGroup::Define, "scene", nullptr},
    {"underline", PhaseGroup::Define, "scene", nullptr},
    {"effect", PhaseGroup::Define, "transitions", nullptr},
    {"effectblank", PhaseGroup::Define, "transitions", nullptr},
    {"effectcut", PhaseGroup::Define, "transitions", nullptr},
    {"createdummy", PhaseGroup::Define, "drawing and screenshots", nullptr},
    {"setlayer", PhaseGroup::Define, "plug-ins", nullptr},
    {"soundpressplgin", PhaseGroup::Define, "plug-ins", nullptr},
    {"defsevol", PhaseGroup::Define, "sound channels", nullptr},
    {"defvoicevol", PhaseGroup::Define, "sound channels", nullptr},
    {"dsound", PhaseGroup::Define, "sound channels", nullptr},
    {"mode_wave_demo", PhaseGroup::Define, "sound channels", nullptr},
    {"nodv", PhaseGroup::Define, "sound channels", nullptr},
    {"defbgmvol", PhaseGroup::Define, "music", nullptr},
    {"defmp3vol", PhaseGroup::Define, "music", nullptr},
    {"delbgmvol", PhaseGroup::Define, "music", nullptr},
    {"arc", PhaseGroup::Define, "archives", nullptr},
    {"mr2", PhaseGroup::Define, "archives", nullptr},
    {"mr3", PhaseGroup::Define, "archives", nullptr},
    {"mra", PhaseGroup::Define, "archives", nullptr},
    {"mradir", PhaseGroup::Define, "archives", nullptr},
    {"createdebugwindow", PhaseGroup::Define, "debug window", nullptr},
    {"labelexist", PhaseGroup::Game, "control flow", nullptr},
    {"reset", PhaseGroup::Game, "control flow", nullptr},
    {"getret", PhaseGroup::Game, "data commands", nullptr},
    {"fileexist", PhaseGroup::Game, "file and system commands", nullptr},
    {"getwindowsize", PhaseGroup::Game, "file and system commands", nullptr},
    {"isfull", PhaseGroup::Game, "file and system commands", nullptr},
    {"minimizewindow", PhaseGroup::Game, "file and system commands", nullptr},
    {"erasetextwindow", PhaseGroup::Game, "text window", nullptr},
    {"indent", PhaseGroup::Game, "text window", nullptr},
    {"locate", PhaseGroup::Game, "text window", nullptr},
    {"setwindow", PhaseGroup::Game, "text window", nullptr},
    {"setwindow2", PhaseGroup::Game, "text window", nullptr},
    {"setwindow3", PhaseGroup::Game, "text window", nullptr},
    {"tateyoko", PhaseGroup::Game, "text window", nullptr},
    {"texthide", PhaseGroup::Game, "text window", nullptr},
    {"textmode", PhaseGroup::Game, "text window", nullptr},
    {"textoff", PhaseGroup::Game, "text window", nullptr},
    {"texton", PhaseGroup::Game, "text window", nullptr},
    {"textshow", PhaseGroup::Game, "text window", nullptr},
    {"br", PhaseGroup::Game, "text printing", nullptr},
    {"erasetextbtn", PhaseGroup::Game, "text printing", nullptr},
    {"getnextline", PhaseGroup::Game, "text printing", nullptr},
    {"gettextbtnstr", PhaseGroup::Game, "text printing", nullptr},
    {"ispage", PhaseGroup::Game, "text printing", nullptr},
    {"kinsoku", PhaseGroup::Game, "text printing", nullptr},
    {"puttext", PhaseGroup::Game, "text printing", nullptr},
    {"textclear", PhaseGroup::Game, "text printing", nullptr},
    {"textcommit", PhaseGroup::Game, "text printing", nullptr},
    {"textexbtn", PhaseGroup::Game, "text printing", nullptr},
    {"textspeed", PhaseGroup::Game, "text printing", nullptr},
    {"textspeeddefault", PhaseGroup::Game, "text printing", nullptr},
    {"font", PhaseGroup::Game, "fonts", nullptr},
    {"setfont", PhaseGroup::Game, "fonts", nullptr},
    {"abssetcursor", PhaseGroup::Game, "waiting and input", nullptr},
    {"autoclick", PhaseGroup::Game, "waiting and input", nullptr},
    {"click", PhaseGroup::Game, "waiting and input", nullptr},
    {"clickclear", PhaseGroup::Game, "waiting and input", nullptr},
    {"clickpos", PhaseGroup::Game, "waiting and input", nullptr},
    {"delay", PhaseGroup::Game, "waiting and input", nullptr},
    {"getcursorpos", PhaseGroup::Game, "waiting and input", nullptr},
    {"getmousepos", PhaseGroup::Game, "waiting and input", nullptr},
    {"gettimer", PhaseGroup::Game, "waiting and input", nullptr},
    {"isdown", PhaseGroup::Game, "waiting and input", nullptr},
    {"isskip", PhaseGroup::Game, "waiting and input", nullptr},
    {"lr_trap", PhaseGroup::Game, "waiting and input", nullptr},
    {"lr_trap2", PhaseGroup::Game, "waiting and input", nullptr},
    {"lr_trap_value", PhaseGroup::Game, "waiting and input", nullptr},
    {"lrclick", PhaseGroup::Game, "waiting and input", nullptr},
    {"movemousecursor", PhaseGroup::Game, "waiting and input", nullptr},
    {"r_trap", PhaseGroup::Game, "waiting and input", nullptr},
    {"resettimer", PhaseGroup::Game, "waiting and input", nullptr},
    {"setcursor", PhaseGroup::Game, "waiting and input", nullptr},
    {"skipoff", PhaseGroup::Game, "waiting and input", nullptr},
    {"spwait", PhaseGroup::Game, "waiting and input", nullptr},
    {"timertrap", PhaseGroup::Game, "waiting and input", nullptr},
    {"trap", PhaseGroup::Game, "waiting and input", nullptr},
    {"trap2", PhaseGroup::Game, "waiting and input", nullptr},
    {"wait", PhaseGroup::Game, "waiting and input", nullptr},
    {"waittimer", PhaseGroup::Game, "waiting and input", nullptr},
    {"btn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btnarea", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btncancel", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btndef", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btndown", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btntime", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btntime2", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btntimer", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btnwait", PhaseGroup::Game, "choices and buttons", nullptr},
    {"btnwait2", PhaseGroup::Game, "choices and buttons", nullptr},
    {"cellcheckexbtn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"cellcheckspbtn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"csel", PhaseGroup::Game, "choices and buttons", nullptr},
    {"cselbtn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"cselgoto", PhaseGroup::Game, "choices and buttons", nullptr},
    {"delbtn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"escoutcursor", PhaseGroup::Game, "choices and buttons", nullptr},
    {"exbtn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"exbtn_d", PhaseGroup::Game, "choices and buttons", nullptr},
    {"existspbtn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getbtntimer", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getcselnum", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getcselstr", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getcursor", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getenter", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getfunction", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getinsert", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getmouseover", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getpage", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getpageup", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getskipoff", PhaseGroup::Game, "choices and buttons", nullptr},
    {"gettab", PhaseGroup::Game, "choices and buttons", nullptr},
    {"getzxc", PhaseGroup::Game, "choices and buttons", nullptr},
    {"maskbtn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"select", PhaseGroup::Game, "choices and buttons", nullptr},
    {"selectbtnwait", PhaseGroup::Game, "choices and buttons", nullptr},
    {"selgosub", PhaseGroup::Game, "choices and buttons", nullptr},
    {"selnum", PhaseGroup::Game, "choices and buttons", nullptr},
    {"spbtn", PhaseGroup::Game, "choices and buttons", nullptr},
    {"spbtn2", PhaseGroup::Game, "choices and buttons", nullptr},
    {"spclclk", PhaseGroup::Game, "choices and buttons", nullptr},
    {"tbtnwait", PhaseGroup::Game, "choices and buttons", nullptr},
    {"textbtnwait", PhaseGroup::Game, "choices and buttons", nullptr},
    {"checkpage", PhaseGroup::Game, "backlog", nullptr},
    {"getlog", PhaseGroup::Game, "backlog", nullptr},
    {"getlogtext", PhaseGroup::Game, "backlog", nullptr},
    {"gettaglog", PhaseGroup::Game, "backlog", nullptr},
    {"gettext", PhaseGroup::Game, "backlog", nullptr},
    {"lookbackflush", PhaseGroup::Game, "backlog", nullptr},
    {"lookbackoff", PhaseGroup::Game, "backlog", nullptr},
    {"lookbackon", PhaseGroup::Game, "backlog", nullptr},
    {"input", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"inputnum", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"inputstr", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_automode", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_cd_off", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_cd_on", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_click_def", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_click_page", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_dwavvol", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_end", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_full", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"menu_window", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"rmode", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"saveoff", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"saveon", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"systemcall", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"textfield", PhaseGroup::Game, "system menu and dialogs", nullptr},
    {"monocro", PhaseGroup::Game, "surfaces", nullptr},
    {"nega", PhaseGroup::Game, "surfaces", nullptr},
    {"sp_rgb_gradation", PhaseGroup::Game, "surfaces", nullptr},
    {"allsphide", PhaseGroup::Game, "scene", nullptr},
    {"allspresume", PhaseGroup::Game, "scene", nullptr},
    {"amsp", PhaseGroup::Game, "scene", nullptr},
    {"bar", PhaseGroup::Game, "scene", nullptr},
    {"barclear", PhaseGroup::Game, "scene", nullptr},
    {"bg", PhaseGroup::Game, "scene", nullptr},
    {"cell", PhaseGroup::Game, "scene", nullptr},
    {"cl", PhaseGroup::Game, "scene", nullptr},
    {"csp", PhaseGroup::Game, "scene", nullptr},
    {"getspsize", PhaseGroup::Game, "scene", nullptr},
    {"humanorder", PhaseGroup::Game, "scene", nullptr},
    {"ld", PhaseGroup::Game, "scene", nullptr},
    {"logsp", PhaseGroup::Game, "scene", nullptr},
    {"logsp2", PhaseGroup::Game, "scene", nullptr},
    {"logsph", PhaseGroup::Game, "scene", nullptr},
    {"logsph2", PhaseGroup::Game, "scene", nullptr},
    {"lsp", PhaseGroup::Game, "scene", nullptr},
    {"lsph", PhaseGroup::Game, "scene", nullptr},
    {"msp", PhaseGroup::Game, "scene", nullptr},
    {"prnum", PhaseGroup::Game, "scene", nullptr},
    {"prnumclear", PhaseGroup::Game, "scene", nullptr},
    {"repaint", PhaseGroup::Game, "scene", nullptr},
    {"spreload", PhaseGroup::Game, "scene", nullptr},
    {"spstr", PhaseGroup::Game, "scene", nullptr},
    {"strsp", PhaseGroup::Game, "scene", nullptr},
    {"strsph", PhaseGroup::Game, "scene", nullptr},
    {"tal", PhaseGroup::Game, "scene", nullptr},
    {"vsp", PhaseGroup::Game, "scene", nullptr},
    {"flushout", PhaseGroup::Game, "transitions", nullptr},
    {"panoramatest", PhaseGroup::Game, "transitions", nullptr},
    {"print", PhaseGroup::Game, "transitions", nullptr},
    {"quake", PhaseGroup::Game, "transitions", nullptr},
    {"quakex", PhaseGroup::Game, "transitions", nullptr},
    {"quakey", PhaseGroup::Game, "transitions", nullptr},
    {"yugami", PhaseGroup::Game, "transitions", nullptr},
    {"bgcopy", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"bgcpy", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"blt", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"deletescreenshot", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"draw", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"drawbg", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"drawbg2", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"drawclear", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"drawfill", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"drawsp", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"drawsp2", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"drawsp3", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"drawtext", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"getscreenshot", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"ofscopy", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"ofscpy", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"savescreenshot", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"savescreenshot2", PhaseGroup::Game, "drawing and screenshots", nullptr},
    {"layermessage", PhaseGroup::Game, "plug-ins", nullptr},
    {"avi", PhaseGroup::Game, "movies", nullptr},
    {"movie", PhaseGroup::Game, "movies", nullptr},
    {"mpegplay", PhaseGroup::Game, "movies", nullptr},
    {"mpegplay2", PhaseGroup::Game, "movies", nullptr},
    {"swf", PhaseGroup::Game, "movies", nullptr},
    {"chvol", PhaseGroup::Game, "sound channels", nullptr},
    {"dwave", PhaseGroup::Game, "sound channels", nullptr},
    {"dwaveload", PhaseGroup::Game, "sound channels", nullptr},
    {"dwaveloop", PhaseGroup::Game, "sound channels", nullptr},
    {"dwaveplay", PhaseGroup::Game, "sound channels", nullptr},
    {"dwaveplayloop", PhaseGroup::Game, "sound channels", nullptr},
    {"dwavestop", PhaseGroup::Game, "sound channels", nullptr},
    {"getsevol", PhaseGroup::Game, "sound channels", nullptr},
    {"getvoicevol", PhaseGroup::Game, "sound channels", nullptr},
    {"sevol", PhaseGroup::Game, "sound channels", nullptr},
    {"voicevol", PhaseGroup::Game, "sound channels", nullptr},
    {"voltest", PhaseGroup::Game, "sound channels", nullptr},
    {"wave", PhaseGroup::Game, "sound channels", nullptr},
    {"waveloop", PhaseGroup::Game, "sound channels", nullptr},
    {"wavestop", PhaseGroup::Game, "sound channels", nullptr},
    {"bgm", PhaseGroup::Game, "music", nullptr},
    {"bgmonce", PhaseGroup::Game, "music", nullptr},
    {"bgmsave", PhaseGroup::Game, "music", nullptr},
    {"bgmstop", PhaseGroup::Game, "music", nullptr},
    {"bgmvol", PhaseGroup::Game, "music", nullptr},
    {"getbgmvol", PhaseGroup::Game, "music", nullptr},
    {"getmp3vol", PhaseGroup::Game, "music", nullptr},
    {"loopbgm", PhaseGroup::Game, "music", nullptr},
    {"loopbgmstop", PhaseGroup::Game, "music", nullptr},
    {"mp3", PhaseGroup::Game, "music", nullptr},
    {"mp3loop", PhaseGroup::Game, "music", nullptr},
    {"mp3save", PhaseGroup::Game, "music", nullptr},
    {"mp3stop", PhaseGroup::Game, "music", nullptr},
    {"mp3vol", PhaseGroup::Game, "music", nullptr},
    {"play", PhaseGroup::Game, "music", nullptr},
    {"playonce", PhaseGroup::Game, "music", nullptr},
    {"playstop", PhaseGroup::Game, "music", nullptr},
    {"stop", PhaseGroup::Game, "music", nullptr},
    {"loadgame", PhaseGroup::Game, "save slots", nullptr},
    {"savefileexist", PhaseGroup::Game, "save slots", nullptr},
    {"savegame", PhaseGroup::Game, "save slots", nullptr},
    {"savegame2", PhaseGroup::Game, "save slots", nullptr},
};

CommandTable::CommandTable() : entries_(std::begin(kBuiltinNames), std::end(kBuiltinNames)) {
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].name, static_cast<int>(i));
}

void CommandTable::Register(const char* name, CommandHandler handler) {
  auto it = index_.find(name);
  if (it == index_.end()) {
    std::fprintf(stderr, "miravel: internal error: command \"%s\" is not in the command list\n", name);
    std::abort();
  }
  entries_[static_cast<size_t>(it->second)].handler = handler;
}

void CommandTable::Register(const CommandSpec* specs, size_t count) {
  for (size_t i = 0; i < count; ++i) Register(specs[i].name, specs[i].handler);
}

const CommandEntry* CommandTable::Lookup(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &entries_[static_cast<size_t>(it->second)];
}

static bool InPhase(const CommandEntry& c, bool definePhase) {
  return c.group == PhaseGroup::Both || (c.group == PhaseGroup::Define) == definePhase;
}

const CommandEntry* CommandTable::Find(std::string_view name, bool definePhase) const {
  const CommandEntry* c = Lookup(name);
  return c && InPhase(*c, definePhase) ? c : nullptr;
}

// ---------------------------------------------------------------------------
// The commands of the dispatcher and the phases
// ---------------------------------------------------------------------------

// defsub name
void CmdDefsub(Engine& e) {
  std::string name;
  ReadToken(e, &name);
  if (!name.empty() && name[0] == '_')
    ErrorReport(e, "エラー", "defsubサブルーチンの一文字目に_は使えません。");
  e.userCommands.push_back(name);
  e.userCommandSet.insert(name);
  ++e.userCommandsVersion;
}

// getparam target [, target]...  (targets %n, $n, i%n, s%n)
void CmdGetparam(Engine& e) {
  CallStack& st = e.stack;
  // The caller's position is the top gosub frame; a loop frame on top would
  // send the reads to no place in the text.
  if (st.depth == 0 || st.entries[st.depth - 1] < 0)
    ErrorReport(e, "スタックエラー", "getparamとdefsub文が正しく対応していません。");
  int32_t caller = st.entries[st.depth - 1];
  for (;;) {
    SkipBlanks(e);
    char kind = e.Cur();
    if (kind == '%' || kind == '$') {
      ++e.cursor;
    } else if ((kind == 'i' || kind == 's') && e.At(e.cursor + 1) == '%') {
      e.cursor += 2;
    } else {
      ErrorReport(e, "エラー", "getparam指定が間違っています。");
    }
    int n = CheckVariableNumber(e, ReadNumberTerm(e));

    // The argument, read at the caller's position.
    int32_t here = e.cursor;
    e.cursor = caller;
    SkipBlanks(e);
    int32_t number = 0;
    std::string text;
    if (kind == '%') {
      number = ReadNumberExpr(e);
    } else if (kind == '$') {
      if (e.Cur() == '*') {
        std::string label;
        ReadLabel(e, &label);
        text = "*" + label;
      } else {
        ReadStringExpr(e, &text);
      }
    } else {
      char mark = kind == 'i' ? '%' : '$';
      if (e.Cur() != mark)
        ErrorReport(e, "エラー",
                    kind == 'i' ? "数字変数があるべきところで数字変数がありません"
                                : "文字変数があるべきところで数字変数がありません");
      ++e.cursor;
      number = ReadNumberTerm(e);  // the variable's number, not its value
    }
    caller = e.cursor;
    e.cursor = here;
    if (kind == '$') {
      e.vars.str[n] = text;
    } else {
      e.vars.num[n] = number;
      e.vars.ApplyLimits();
    }

    SkipBlanks(e);
    if (e.Cur() != ',') break;
    ExpectComma(e);
    here = e.cursor;
    e.cursor = caller;
    ExpectComma(e);
    caller = e.cursor;
    e.cursor = here;
  }
  st.entries[st.depth - 1] = caller;
}

// game
void CmdGame(Engine& e) {
  host::RemoveMenuForGame(e);
  text::BeginGame(e);
  e.definePhaseDone = true;
  host::SyncCustomMenu(e);
  gfx::StartLayerPlugins(e);
  host::RemoveAutomodeItems(e);
}
// definereset
void CmdDefinereset(Engine& e) {
  snd::StopMusicNow(e);
  RequestDefineReset(e);
}

// globalon
void CmdGlobalon(Engine& e) { e.globalOn = true; }

// debuglog n
void CmdDebuglog(Engine& e) { e.host.debugLogOn = ReadNumberExpr(e) != 0; }

// chkdbg %n
void CmdChkdbg(Engine& e) {
  SkipBlanks(e);
  if (e.Cur() != '%') ErrorReport(e, "構文エラー", "chkdbgの第一引数は数字変数です。");
  ++e.cursor;
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  e.vars.num[n] = std::filesystem::exists("58072690") ? 1 : 0;
  e.vars.ApplyLimits();
}

// testfunc: a diagnostic that ends the run showing sprite 1's animation start and cell
void CmdTestfunc(Engine& e) {
  const gfx::Surface& s = e.gfx.sprites[1].surface;
  std::string text = Format("%d %d", static_cast<int32_t>(s.animStart), s.cell);
  ErrorReport(e, text, text);
}

// The script engine's own commands: one table, by topic.
static const CommandSpec kEngineCommands[] = {
    // conditions
    {"if", CmdIf},
    {"notif", CmdNotif},
    // control flow
    {"goto", CmdGoto},
    {"gosub", CmdGosub},
    {"return", CmdReturn},
    {"noreturn", CmdNoreturn},
    {"for", CmdFor},
    {"next", CmdNext},
    {"break", CmdBreak},
    {"tablegoto", CmdTablegoto},
    {"jumpf", CmdJumpf},
    {"jumpb", CmdJumpb},
    {"skip", CmdSkip},
    {"end", CmdEnd},
    {"reset", CmdReset},
    {"labelexist", CmdLabelexist},
    {"textgosub", CmdTextgosub},
    {"pretextgosub", CmdPretextgosub},
    {"loadgosub", CmdLoadgosub},
    {"rgosub", CmdRgosub},
    // data
    {"mov", CmdMov},
    {"mov3", CmdMovN<3>},
    {"mov4", CmdMovN<4>},
    {"mov5", CmdMovN<5>},
    {"mov6", CmdMovN<6>},
    {"mov7", CmdMovN<7>},
    {"mov8", CmdMovN<8>},
    {"mov9", CmdMovN<9>},
    {"mov10", CmdMovN<10>},
    {"movl", CmdMovl},
    {"add", CmdAdd},
    {"sub", CmdSub},
    {"mul", CmdMul},
    {"div", CmdDiv},
    {"mod", CmdMod},
    {"inc", CmdInc},
    {"dec", CmdDec},
    {"rnd", CmdRnd},
    {"rnd2", CmdRnd2},
    {"sin", CmdSin},
    {"cos", CmdCos},
    {"tan", CmdTan},
    {"itoa", CmdItoa},
    {"itoa2", CmdItoa2},
    {"atoi", CmdAtoi},
    {"len", CmdLen},
    {"mid", CmdMid},
    {"cmp", CmdCmp},
    {"split", CmdSplit},
    {"date", CmdDate},
    {"time", CmdTime},
    {"getversion", CmdGetversion},
    {"versionstr", CmdVersionstr},
    {"getret", CmdGetret},
    {"gettag", CmdGettag},
    {"dim", CmdDim},
    {"intlimit", CmdIntlimit},
    {"numalias", CmdNumalias},
    {"stralias", CmdStralias},
    {"savenumber", CmdSavenumber},
    {"errorsave", CmdErrorsave},
    {"zenkakko", CmdZenkakko},
    // dispatch and the phases
    {"testfunc", CmdTestfunc},
    {"defsub", CmdDefsub},
    {"getparam", CmdGetparam},
    {"game", CmdGame},
    {"definereset", CmdDefinereset},
    {"globalon", CmdGlobalon},
    {"debuglog", CmdDebuglog},
    {"chkdbg", CmdChkdbg},
};

void RegisterAllCommands(CommandTable& table) {
  table.Register(kEngineCommands);
  RegisterFileCommands(table);
  text::RegisterCommands(table);
  gfx::RegisterCommands(table);
  snd::RegisterCommands(table);
  res::RegisterCommands(table);
  persist::RegisterCommands(table);
  host::RegisterCommands(table);
}

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

// Runs a command whose name has been resolved. `c` may be a cache entry:
// it is not used once the handler runs.
static void Run(Engine& e, CommandRef& c, bool definePhase) {
  if (e.systemResetRequested) {
    ResetGame(e);
    return;
  }
  if (e.host.debugWindowOpen) host::ShowStatement(e);

  const CommandEntry* b = c.entry;
  if (c.userVersion != e.userCommandsVersion) {
    c.isUser = !c.underscore && e.userCommandSet.count(c.name) != 0;
    c.userVersion = e.userCommandsVersion;
    for (int phase = 0; phase < 2; ++phase)
      c.direct[phase] = !c.isUser && b && InPhase(*b, phase == 1) ? b->handler : nullptr;
  }
  if (c.isUser) {
    if (e.stack.depth >= limits::kCallStack)
      ErrorReport(e, "スタックエラー", "defsub文のせいでスタックが溢れました。");
    e.stack.entries[e.stack.depth++] = e.cursor;
    GotoLabel(e, c.name);
    return;
  }

  if (b && InPhase(*b, definePhase)) {
    if (!b->handler)
      ErrorReport(e, "未実装の命令",
                  Format("命令\"%s\"（%s）はこの版ではまだ使えません。", b->name, b->feature));
    b->handler(e);
    return;
  }

  std::string builtin = c.underscore ? c.name.substr(1) : c.name;
  if (!definePhase && snd::PlayVoiceShortcut(e, builtin)) return;
  ErrorReport(e, "構文エラー", Format("不正な命令\"%s\"です。", SjisToUtf8(builtin).c_str()));
}

// Built-ins that change nothing the statement loop's step checks look at
// (the run flags, the traps, the text position, the pending save point):
// they only move the cursor and the call stack and change variables. After
// one of them, a step whose checks had nothing to do leaves the next step
// nothing to do either. A command that prints, waits, resets or calls into
// other subsystems does not belong here.
static const std::unordered_set<std::string_view> kKeepStepChecks = {
    "if", "notif", "goto", "gosub", "for", "next", "break", "tablegoto", "jumpf", "jumpb", "skip",
    "noreturn", "labelexist", "getparam", "mov", "mov3", "mov4", "mov5", "mov6", "mov7", "mov8",
    "mov9", "mov10", "movl", "add", "sub", "mul", "div", "mod", "inc", "dec", "rnd", "rnd2", "sin",
    "cos", "tan", "itoa", "itoa2", "atoi", "len", "mid", "cmp", "split", "getversion", "getret",
    "gettag",
};

static CommandRef Resolve(const Engine& e, std::string name) {
  CommandRef c;
  c.underscore = !name.empty() && name[0] == '_';
  c.entry = e.commands.Lookup(std::string_view(name).substr(c.underscore ? 1 : 0));
  c.keepsStepChecks = c.entry && kKeepStepChecks.count(c.entry->name) != 0;
  c.userVersion = e.userCommandsVersion - 1;  // not looked up yet
  c.name = std::move(name);
  return c;
}

int32_t detail::ReadNewCommandName(Engine& e) {
  StatementCache& cache = e.cache;
  int32_t start = e.cursor;
  std::string name;
  ReadToken(e, &name);
  cache.commands.push_back(Resolve(e, std::move(name)));
  int32_t index = static_cast<int32_t>(cache.commands.size()) - 1;
  cache.commands.back().end = e.cursor;
  cache.Put(start, &StatementCache::Node::command, index);
  e.cursor = start;
  return index;
}

void detail::RunCommandRef(Engine& e, int32_t k, bool definePhase) {
  StatementCache& cache = e.cache;
  cache.running = k;
  Run(e, cache.commands[static_cast<size_t>(k)], definePhase);
  cache.running = -1;
}

void Dispatch(Engine& e, const std::string& name, bool definePhase) {
  CommandRef c = Resolve(e, name);
  int32_t running = e.cache.running;
  e.cache.running = -1;  // no cached statement to decode
  Run(e, c, definePhase);
  e.cache.running = running;
}

}  // namespace mrv
