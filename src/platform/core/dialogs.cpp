// Message boxes, cursors and icons.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/codepage.h"
#include "platform/core/dialog_internal.h"
#include "platform/core/handle_table.h"
#include "platform/core/icon.h"
#include "platform/resource.h"
#include "platform/user.h"

// Both texts arrive in code page 932 and go to the back end as UTF-8. A null text shows an empty
// box and a null caption becomes "Error". The session lasts until the back end has returned the
// user's answer, which is passed on unchanged.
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
  // Slot 1 holds the wait cursor and slot 0 whatever else is asked for, so a third shape would
  // need its own slot or it would get the arrow's handle. A filled slot is reused, so repeated
  // calls add nothing to the handle table.
  static HCURSOR cursors[2] = {};
  HCURSOR& cursor = cursors[shape == CursorShape::Wait ? 1 : 0];
  if (!cursor) cursor = MakeHandle<HCURSOR>(Handles().add(HandleKind::Cursor, std::make_unique<CursorRecord>(CursorRecord{shape})));
  return cursor;
}

HCURSOR g_cursor = nullptr;  // null until the first SetCursor: the arrow

struct IconRecord {
  std::shared_ptr<const IconImage> image;
};

// Every picture of the icon of that name, smallest first; null when there is none.
std::shared_ptr<const IconImage> Decode(const char* name) {
  auto img = std::make_shared<IconImage>();
  for (const IconResource* res = nkvl_icon_resources; res->name; ++res) {
    // Entries that cannot give a picture are skipped. The size test has to come before the casts
    // below, where a negative side would turn into an enormous count.
    if (strcasecmp(res->name, name) != 0 || res->width <= 0 || res->height <= 0 || !res->argb) continue;
    const std::size_t count = static_cast<std::size_t>(res->width) * static_cast<std::size_t>(res->height);
    img->pictures.push_back(
        IconPicture{res->width, res->height, std::vector<std::uint32_t>(res->argb, res->argb + count)});
  }
  if (img->pictures.empty()) return nullptr;
  // Order is by area, so 16x16 (256) comes before 32x32 (1024). Pictures of equal area keep their
  // order in the table.
  std::stable_sort(img->pictures.begin(), img->pictures.end(),
                   [](const IconPicture& a, const IconPicture& b) { return a.width * a.height < b.width * b.height; });
  return img;
}

}  // namespace

std::shared_ptr<const IconImage> IconPixels(HICON icon) {
  // The caller shares ownership of the image, so the pixels stay valid for as long as it holds the
  // pointer. A handle that is not found as an icon gives null.
  const IconRecord* rec = Handles().find<IconRecord>(HandleKind::Icon, HandleValue(icon));
  return rec ? rec->image : nullptr;
}

}  // namespace platform

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  // The name is compared as a pointer, not as text: only the two constants themselves match.
  if (name == IDC_ARROW) return platform::StandardCursor(platform::CursorShape::Arrow);
  if (name == IDC_WAIT) return platform::StandardCursor(platform::CursorShape::Wait);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  using platform::CursorShape;
  // Taken before the change, and never reported as null: before the first successful call it is
  // the arrow, so a caller can hand the result back later to restore the cursor.
  const HCURSOR previous = platform::g_cursor ? platform::g_cursor : platform::StandardCursor(CursorShape::Arrow);
  const auto* rec = platform::Handles().find<platform::CursorRecord>(platform::HandleKind::Cursor,
                                                                      platform::HandleValue(cursor));
  // A handle that is not found as a cursor leaves the shape alone, yet the current cursor is still
  // returned.
  if (rec) {
    platform::g_cursor = cursor;
    platform::CurrentBackend().setCursor(rec->shape);
  }
  return previous;
}

// A pointer value up to 0xFFFF is a numeric id, not an address, and must be refused before
// anything reads it as a string. The resource table is checked here because Decode walks it
// without a null test.
HICON LoadIcon(HINSTANCE, LPCSTR name) {
  // Names, not the original's numeric resource ids: the program names its icon.
  if (!name || reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF || !nkvl_icon_resources) return nullptr;
  struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
  };
  // The keys ignore case just as Decode does, so two spellings of one name share a handle.
  static std::map<std::string, HICON, CaseLess> loaded;
  // An unknown name leaves a null entry behind, so the next call for it searches the table again.
  HICON& icon = loaded[name];
  if (!icon)
    if (auto image = platform::Decode(name))
      icon = platform::MakeHandle<HICON>(platform::Handles().add(
          platform::HandleKind::Icon, std::make_unique<platform::IconRecord>(platform::IconRecord{std::move(image)})));
  return icon;
}

namespace {

// The layer's own messages, for a program that brings no text for them.
const char* FallbackText(UINT id) {
  // LoadString treats these texts as code page 932, so they stay plain ASCII. The %s places are
  // part of the contract with whoever formats the text: their number and order must not change.
  switch (id) {
    case IDS_LOCK_KEYBOARD_BUSY: return "The screen could not be locked: another program holds the keyboard.";
    case IDS_LOCK_POINTER_BUSY: return "The screen could not be locked: another program holds the pointer.";
    case IDS_LOCK_REFUSED: return "The screen could not be locked: the display refused the input grab.";
    case IDS_PATH_TOO_LONG: return "This path is too long.";
    case IDS_PATH_NOT_CP932: return "This path holds a character that cannot be used.";
    case IDS_FMT_PROFILE_UNREADABLE: return "The settings file %s cannot be read (%s); the screen is not locked until it is mended.";
    case IDS_NOT_REGULAR_FILE: return "not a regular file";
    case IDS_TOO_LARGE: return "larger than 1 MB";
    case IDS_NO_PERMISSION: return "no permission to read it";
    case IDS_READ_ERROR: return "a read error";
    case IDS_FMT_WINDOWS_DIRECTORY: return "The Windows directory %s cannot be made; the screen is not locked until it is mended.";
    case IDS_NO_WINDOWS_DIRECTORY: return "No Windows directory can be named (HOME is not set); the screen is not locked until it is mended.";
    case IDS_MENU_RESTORE: return "&Restore";
    case IDS_MENU_MOVE: return "&Move";
    case IDS_MENU_SIZE: return "&Size";
    case IDS_MENU_MINIMIZE: return "Mi&nimize";
    case IDS_MENU_MAXIMIZE: return "Ma&ximize";
    case IDS_MENU_CLOSE: return "&Close";
    default: return nullptr;
  }
}

}  // namespace

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int max) {
  // A max of 0 has to stop here: max - 1 would become a huge size in the cast below.
  if (!buffer || max <= 0) return 0;
  const char* text = nullptr;
  // The program's own table wins over the fallback, and its first entry with the id is taken. An
  // entry with null text ends the table.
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
  // One byte is kept for the NUL. With max 4 and two double-byte characters, 3 bytes are free, the
  // second character would end at 4, and so n is 2.
  const std::size_t n = platform::Cp932Prefix(text, static_cast<std::size_t>(max - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
