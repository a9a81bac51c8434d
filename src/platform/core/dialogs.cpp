// Message boxes, cursors and icons.
#include <strings.h>

#include <cstring>
#include <map>
#include <memory>

#include "platform/core/backend.h"
#include "platform/core/codepage.h"
#include "platform/core/dialog_internal.h"
#include "platform/core/handle_table.h"
#include "platform/core/icon.h"
#include "platform/resource.h"
#include "platform/user.h"

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // The same modal session as a dialog's: the owner takes no input meanwhile.
  platform::ModalSession session(owner);
  return platform::CurrentBackend().messageBox(owner, platform::Cp932ToUtf8(text ? text : ""),
                                               platform::Cp932ToUtf8(caption ? caption : "Error"), type);
}

namespace platform {
namespace {

// The standard cursors: made on first use, like every handle, in the one table.
struct CursorRecord {
  CursorShape shape;
};

HCURSOR StandardCursor(CursorShape shape) {
  static HCURSOR cursors[2] = {};
  HCURSOR& cursor = cursors[shape == CursorShape::Wait ? 1 : 0];
  if (!cursor) cursor = MakeHandle<HCURSOR>(Handles().add(HandleKind::Cursor, std::make_unique<CursorRecord>(shape)));
  return cursor;
}

HCURSOR g_cursor = nullptr;  // null until the first SetCursor: the arrow

struct IconRecord {
  std::shared_ptr<const IconImage> image;
};

std::shared_ptr<const IconImage> Decode(const IconResource& res) {
  auto img = std::make_shared<IconImage>();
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

std::shared_ptr<const IconImage> IconPixels(HICON icon) {
  const IconRecord* rec = Handles().find<IconRecord>(HandleKind::Icon, HandleValue(icon));
  return rec ? rec->image : nullptr;
}

}  // namespace platform

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  if (name == IDC_ARROW) return platform::StandardCursor(platform::CursorShape::Arrow);
  if (name == IDC_WAIT) return platform::StandardCursor(platform::CursorShape::Wait);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  using platform::CursorShape;
  const HCURSOR previous = platform::g_cursor ? platform::g_cursor : platform::StandardCursor(CursorShape::Arrow);
  const auto* rec = platform::Handles().find<platform::CursorRecord>(platform::HandleKind::Cursor,
                                                                      platform::HandleValue(cursor));
  if (rec) {
    platform::g_cursor = cursor;
    platform::CurrentBackend().setCursor(rec->shape);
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
    if (!icon)
      icon = platform::MakeHandle<HICON>(platform::Handles().add(
          platform::HandleKind::Icon, std::make_unique<platform::IconRecord>(platform::Decode(*res))));
    return icon;
  }
  return nullptr;
}

namespace {

// The layer's own messages, for a program that brings no text for them.
const char* FallbackText(UINT id) {
  switch (id) {
    case IDS_LOCK_KEYBOARD_BUSY: return "The screen could not be locked: another program holds the keyboard.";
    case IDS_LOCK_POINTER_BUSY: return "The screen could not be locked: another program holds the pointer.";
    case IDS_LOCK_REFUSED: return "The screen could not be locked: the display refused the input grab.";
    case IDS_PATH_TOO_LONG: return "This path is too long.";
    case IDS_PATH_NOT_CP932: return "This path holds a character that cannot be used.";
    default: return nullptr;
  }
}

}  // namespace

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  const char* text = nullptr;
  if (nkvl_string_resources)
    for (const platform::StringResource* res = nkvl_string_resources; res->text; ++res)
      if (res->id == id) {
        text = res->text;
        break;
      }
  if (!text) text = FallbackText(id);
  if (!text) {
    buffer[0] = '\0';
    return 0;
  }
  const std::size_t n = platform::Cp932Prefix(text, static_cast<std::size_t>(max - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
