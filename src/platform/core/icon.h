// Icons as the back ends need them.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"

namespace platform {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // row-major, top row first
};

// Null for a handle that LoadIcon did not give.
std::shared_ptr<const IconImage> IconPixels(HICON icon);

}  // namespace platform
