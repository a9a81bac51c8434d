// Icons as the back ends need them.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"

namespace platform {

// One picture of an icon, drawn for its size.
struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // 0xAARRGGBB, row-major, top row first
};

// An icon: its pictures at every size it was drawn for, smallest first; a back
// end shows the one made for the size it needs.
struct IconImage {
  std::vector<IconPicture> pictures;
};

// Null for a handle that LoadIcon did not give.
std::shared_ptr<const IconImage> IconPixels(HICON icon);

}  // namespace platform
