// The standard cursors and the one that shows.
#include <memory>

#include "platform/core/backend.h"
#include "platform/core/handles/handle_table.h"
#include "platform/user.h"

namespace platform {
namespace {

// The standard cursors: made on first use, like every handle, in the one table.
struct CursorRecord {
  CursorShape shape;
};

HCURSOR StandardCursor(CursorShape shape) {
  static HCURSOR cursors[2] = {};
  HCURSOR& cursor = cursors[shape == CursorShape::Wait ? 1 : 0];
  if (!cursor) cursor = MakeHandle<HCURSOR>(Handles().add(HandleKind::Cursor, std::make_unique<CursorRecord>(CursorRecord{shape})));
  return cursor;
}

HCURSOR g_cursor = nullptr;  // null until the first SetCursor: the arrow

}  // namespace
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
