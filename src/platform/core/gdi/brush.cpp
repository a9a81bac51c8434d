// Solid brushes: a colour, resolved against a DC's palette when it fills.
#include "platform/core/gdi/objects.h"
#include "platform/gdi.h"

HBRUSH CreateSolidBrush(COLORREF color) {
  return static_cast<HBRUSH>(platform::gdi::Insert(platform::gdi::Brush{color, 0}));
}
