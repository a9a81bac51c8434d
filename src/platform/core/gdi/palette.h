// Colour references as a DC shows them, and the display's palette mode.
#pragma once
#include <cstdint>

#include "platform/core/gdi/objects.h"

namespace platform::gdi {

// True when the screen is palette-based (RASTERCAPS has RC_PALETTE).
bool PaletteDisplay();

// The 0x00RRGGBB pixel a colour reference stands for in the DC. A palette-relative
// colour (PALETTERGB) is the nearest entry of the DC's palette on a palette-based
// display and the plain colour elsewhere; any other colour is its low 24 bits.
std::uint32_t ResolveColor(const DeviceContext& dc, COLORREF colour);

// The screen holds no palette's entries any more: the next RealizePalette maps one.
void ForgetRealizedPalette();

}  // namespace platform::gdi
