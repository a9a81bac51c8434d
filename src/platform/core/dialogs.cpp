// Message boxes, cursors and icons.
#include <strings.h>

#include <map>

#include "platform/core/backend.h"
#include "platform/core/codepage.h"
#include "platform/core/handle_table.h"
#include "platform/core/icon.h"
#include "platform/resource.h"
#include "platform/user.h"

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return platform::CurrentBackend().messageBox(owner, platform::Cp932ToUtf8(text ? text : ""),
                                               platform::Cp932ToUtf8(caption ? caption : "Error"), type);
}

namespace platform {
namespace {

// The standard cursors have fixed handle values.
constexpr std::uintptr_t kArrowCursor = 2;
constexpr std::uintptr_t kWaitCursor = 3;
std::uintptr_t g_cursor = kArrowCursor;

HandleTable<IconImage>& Icons() {
  static HandleTable<IconImage> table;
  return table;
}

std::unique_ptr<IconImage> Decode(const IconResource& res) {
  auto img = std::make_unique<IconImage>();
  img->width = res.width;
  img->height = res.height;
  img->argb.assign(static_cast<std::size_t>(res.width) * static_cast<std::size_t>(res.height), 0);
  for (int y = 0; y < res.height; ++y) {
    const char* row = res.rows[y];
    for (int x = 0; x < res.width && row[x]; ++x)
      for (int c = 0; c < res.colourCount; ++c)
        if (res.colours[c].key == row[x]) {
          img->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(res.width) + static_cast<std::size_t>(x)] =
              res.colours[c].argb;
          break;
        }
  }
  return img;
}

}  // namespace

const IconImage* IconPixels(HICON icon) { return Icons().find(HandleValue(icon)); }

}  // namespace platform

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  if (name == IDC_ARROW) return platform::MakeHandle<HCURSOR>(platform::kArrowCursor);
  if (name == IDC_WAIT) return platform::MakeHandle<HCURSOR>(platform::kWaitCursor);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const auto previous = platform::MakeHandle<HCURSOR>(platform::g_cursor);
  const std::uintptr_t v = platform::HandleValue(cursor);
  if (v == platform::kArrowCursor || v == platform::kWaitCursor) {
    platform::g_cursor = v;
    platform::CurrentBackend().setCursor(v == platform::kWaitCursor ? platform::CursorShape::Wait
                                                                    : platform::CursorShape::Arrow);
  }
  return previous;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  // Names, not the original's numeric resource ids: the program names its icon.
  if (!name || reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF || !nkvl_icon_resources) return nullptr;
  static std::map<const platform::IconResource*, HICON> loaded;
  for (const platform::IconResource* res = nkvl_icon_resources; res->name; ++res) {
    if (strcasecmp(res->name, name) != 0) continue;
    HICON& icon = loaded[res];
    if (!icon) icon = platform::MakeHandle<HICON>(platform::Icons().add(platform::Decode(*res)));
    return icon;
  }
  return nullptr;
}
