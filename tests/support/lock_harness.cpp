#include "support/lock_harness.h"

#include "palette/APPALDLG.h"
#include "common/profile_keys.h"
#include "sound/SNDEFECT.h"
#include "support/field.h"
#include "support/test_window.h"

namespace nkvl_test {

Harness::Harness(int width, int height, DWORD exStyle) { hWnd = MakeTestWindow(width, height, exStyle); }

void Harness::ReleaseFrames() {
  // The count is cleared last, so DeleteBitmap still sees the old one.
  DeleteBitmap();
  BitmapCount = 0;
}

// The screen tests and benchmarks look for the colour these slots have.
static_assert(kFieldPixel == (std::uint32_t{KVLCR} << 16 | std::uint32_t{KVLCG} << 8 | KVLCB));

AppPalette* NewDefaultPalette(HWND hwnd, int count) {
  auto* set = new PaletteSet[count];
  // Each slot gets the same name and colour, so only its index tells it apart.
  for (int i = 0; i < count; ++i) set[i] = PaletteSet{"slot", KVLCR, KVLCG, KVLCB};
  return new AppPalette(nullptr, hwnd, profile::kSection, set, count);
}

}  // namespace nkvl_test
