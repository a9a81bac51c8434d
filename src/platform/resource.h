// The program's resources, as the resource section of an executable: the program
// defines the table, the layer's loaders read it.
#pragma once
#include <cstdint>

namespace platform {

// One picture of an icon: `width` x `height` pixels 0xAARRGGBB, row-major, top row
// first. An icon drawn for several sizes has one entry per size under its name.
struct IconResource {
  const char* name;  // compared without regard to case
  int width;
  int height;
  const std::uint32_t* argb;
};

// One text of the program's string table, code page 932.
struct StringResource {
  unsigned id;
  const char* text;
};

// One control of a dialog template; place and size in dialog units.
struct DialogItemResource {
  const char* className;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "SCROLLBAR"
  int id;                 // -1 for none
  const char* text;       // code page 932; for an SS_ICON static the icon's name
  short x, y, cx, cy;
  std::uint32_t style;
};

// A dialog template; place (relative to the owner) and client size in dialog units
// of the system font.
struct DialogResource {
  const char* name;  // compared without regard to case
  std::uint32_t style;
  short x, y, cx, cy;
  const char* caption;  // code page 932
  const DialogItemResource* items;
  int itemCount;  // in template order, which is also the tab order
};

}  // namespace platform

// Ids of the texts the layer itself shows (through LoadString); the program's
// string table gives them in its own language.
#define IDS_LOCK_KEYBOARD_BUSY 0xF100
#define IDS_LOCK_POINTER_BUSY 0xF101
#define IDS_LOCK_REFUSED 0xF102
#define IDS_LOCK_UNSUPPORTED 0xF10A
// A profile that cannot be read refuses locks: "%s" the file, "%s" the reason.
#define IDS_FMT_PROFILE_UNREADABLE 0xF103
#define IDS_NOT_REGULAR_FILE 0xF104
#define IDS_TOO_LARGE 0xF105
#define IDS_NO_PERMISSION 0xF106
#define IDS_READ_ERROR 0xF107
#define IDS_KEY_TWICE 0xF10C
#define IDS_UTF16 0xF10D
// No Windows directory: "%s" the one that cannot be made; or none can be named.
#define IDS_FMT_WINDOWS_DIRECTORY 0xF108
#define IDS_NO_WINDOWS_DIRECTORY 0xF109
// The login password cannot be checked: "%s" the file that is missing.
#define IDS_FMT_LOGIN_UNAVAILABLE 0xF10E
// The caption of the boxes the layer shows for the program: the program's title.
#define IDS_PROGRAM_TITLE 0xF10B
// The items of the standard system menu.
#define IDS_MENU_RESTORE 0xF110
#define IDS_MENU_MOVE 0xF111
#define IDS_MENU_SIZE 0xF112
#define IDS_MENU_MINIMIZE 0xF113
#define IDS_MENU_MAXIMIZE 0xF114
#define IDS_MENU_CLOSE 0xF115
// The file-open dialog refuses a path that does not fit the caller's buffer, or one
// with a character that code page 932 cannot hold.
#define IDS_PATH_TOO_LONG 0xF120
#define IDS_PATH_NOT_CP932 0xF121

// Why the stored password cannot be taken, for the program's SetLockRefusal.
#define IDS_PASSWORD_TOO_LONG 0xF130
#define IDS_PASSWORD_NOT_CP932 0xF131
#define IDS_PASSWORD_UNTYPEABLE 0xF132
// A start locked without a password: Return alone unlocks (said on stderr).
#define IDS_LOCK_NO_PASSWORD 0xF133

// Defined by the program, ended by an entry with a null text. Weak: a program
// without a string table links too, and the layer falls back on English.
extern "C" const platform::StringResource nkvl_string_resources[] __attribute__((weak));

// Defined by the program, ended by an entry with a null name. Weak: a program
// without icons links too.
extern "C" const platform::IconResource nkvl_icon_resources[] __attribute__((weak));

// Defined by the program, ended by an entry with a null name. Weak: a program
// without dialogs links too.
extern "C" const platform::DialogResource nkvl_dialog_resources[] __attribute__((weak));
