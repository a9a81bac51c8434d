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

}  // namespace platform

// Defined by the program, ended by an entry with a null name. Weak: a program
// without icons links too.
extern "C" const platform::IconResource nkvl_icon_resources[] __attribute__((weak));
