// Window DCs: GetDC lends the drawing engine the window's pixels; what it draws
// there is marked in the window's dirty box, and ReleaseDC puts it on the screen.
#include <algorithm>
#include <cstddef>
#include <memory>

#include "platform/core/gdi/dc.h"
#include "platform/core/user/presentation.h"
#include "platform/core/user/window_registry.h"
#include "platform/user.h"

namespace platform {
namespace {

class WindowSurface : public gdi::SurfaceLender {
 public:
  explicit WindowSurface(HWND hWnd) : hWnd_(hWnd) {}
  HWND window() const { return hWnd_; }

  std::optional<Pixels> pixels() override {
    WindowRecord* rec = FindWindowRecord(hWnd_);
    if (!rec) return std::nullopt;
    Surface& s = rec->surface;
    const auto count = static_cast<std::size_t>(std::max(s.width, 0)) * static_cast<std::size_t>(std::max(s.height, 0));
    if (s.pixels.size() < count) return std::nullopt;  // no memory now, or being resized
    return Pixels{s.pixels.data(), s.width, s.height};
  }
  void drawn(const RECT& box) override { MarkDirty(hWnd_, box); }

 private:
  HWND hWnd_;
};

}  // namespace
}  // namespace platform

HDC GetDC(HWND hWnd) {
  if (!platform::FindWindowRecord(hWnd)) return nullptr;
  return platform::gdi::CreateSurfaceDC(std::make_shared<platform::WindowSurface>(hWnd));
}

int ReleaseDC(HWND hWnd, HDC dc) {
  const auto* surface = dynamic_cast<const platform::WindowSurface*>(platform::gdi::LenderOf(dc));
  if (!surface || surface->window() != hWnd) return 0;
  platform::gdi::DeleteSurfaceDC(dc);
  // The frames drawn through this DC reach the screen now, and what they no longer
  // need of the surface (a wave's box black again) goes back.
  platform::PresentPending();
  if (platform::WindowRecord* rec = platform::FindWindowRecord(hWnd)) rec->surface.settle();
  return 1;
}
