// The program's resources, as the resource section of an executable: the program
// defines the table, the layer's loaders read it.
#pragma once
#include <cstdint>

namespace platform {

// A small icon as a character map: each row of `rows` is `width` characters, each
// character one pixel whose colour (0xAARRGGBB) the first matching key gives.
struct IconColour {
  char key;
  std::uint32_t argb;
};

struct IconResource {
  const char* name;  // compared without regard to case
  int width;
  int height;
  const char* const* rows;
  const IconColour* colours;
  int colourCount;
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
// The file-open dialog refuses a path that does not fit the caller's buffer, or one
// with a character that code page 932 cannot hold.
#define IDS_PATH_TOO_LONG 0xF103
#define IDS_PATH_NOT_CP932 0xF104

// Defined by the program, ended by an entry with a null text. Weak: a program
// without a string table links too, and the layer falls back on English.
extern "C" const platform::StringResource nkvl_string_resources[] __attribute__((weak));

// Defined by the program, ended by an entry with a null name. Weak: a program
// without icons links too.
extern "C" const platform::IconResource nkvl_icon_resources[] __attribute__((weak));

// Defined by the program, ended by an entry with a null name. Weak: a program
// without dialogs links too.
extern "C" const platform::DialogResource nkvl_dialog_resources[] __attribute__((weak));
