// Surface memory shared with the real X server of $DISPLAY.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <span>

#include "desktop.h"
#include "platform/qt/shm_surface.h"
#include "support/requires.h"
#include "x_client.h"

namespace {

// A new surface is written by the server in bands before its first snapshot:
// nothing of what it held is left, and the snapshot then fills it all with the
// screen, every word's top byte clear. The height is no multiple of a band's rows,
// so the last band is short.
TEST(ShmSurface, PreparedSurfaceIsWrittenAllOverAndItsSnapshotFillsIt) {
  NKVL_REQUIRE_DISPLAY();
  e2e::XClient x;
  ASSERT_TRUE(x.connected());
  constexpr std::uint32_t kColour = 0x336699, kHeld = 0xABCDEF01u;
  const unsigned long screen = x.mapWindow(0, 0, x.screenWidth(), x.screenHeight(), kColour, true);
  ASSERT_TRUE(e2e::Eventually([&] { return x.pixel(x.screenWidth() - 1, x.screenHeight() - 1) == kColour; }));

  int argc = 3;
  char name[] = "shm_surface_test", option[] = "-platform", platform[] = "xcb";
  char* argv[] = {name, option, platform, nullptr};
  QGuiApplication app(argc, argv);
  const int width = std::min(1000, x.screenWidth()), height = std::min(777, x.screenHeight());
  const auto surface = platform::qt::ShmSurface::Create(width, height);
  ASSERT_TRUE(surface) << "the server shares no memory of the core's words";
  const std::span<std::uint32_t> words(surface->words(), static_cast<std::size_t>(width) * height);
  const auto colours = [&] {
    return std::count_if(words.begin(), words.end(), [](std::uint32_t w) { return (w & 0xFFFFFFu) == kColour; });
  };

  std::fill(words.begin(), words.end(), kHeld);
  surface->prepare();
  EXPECT_EQ(colours(), std::ssize(words)) << "words the server did not write";

  std::fill(words.begin(), words.end(), kHeld);
  ASSERT_TRUE(surface->snapshotTaken(surface->requestSnapshot(0, 0)));
  EXPECT_EQ(std::count(words.begin(), words.end(), kColour), std::ssize(words))
      << "words the snapshot missed, or a top byte left";
  x.destroy(screen);
}

}  // namespace
