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

}  // namespace platform

// Ids of the texts the layer itself shows (through LoadString); the program's
// string table gives them in its own language.
#define IDS_LOCK_KEYBOARD_BUSY 0xF100
#define IDS_LOCK_POINTER_BUSY 0xF101
#define IDS_LOCK_REFUSED 0xF102
#define IDS_LOCK_UNSUPPORTED 0xF103

// Defined by the program, ended by an entry with a null text. Weak: a program
// without a string table links too, and the layer falls back on English.
extern "C" const platform::StringResource nkvl_string_resources[] __attribute__((weak));

// Defined by the program, ended by an entry with a null name. Weak: a program
// without icons links too.
extern "C" const platform::IconResource nkvl_icon_resources[] __attribute__((weak));
