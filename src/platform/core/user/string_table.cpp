// The string table: the program's texts by id, and the layer's own where the
// program brings none.

#include "platform/core/kernel/codepage.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// The layer's own messages, for a program that brings no text for them.
const char* FallbackText(UINT id) {
  // Null, not an empty string, stands for an unknown id, and LoadString relies on the difference.
  switch (id) {
    case IDS_LOCK_KEYBOARD_BUSY: return "The screen could not be locked: another program holds the keyboard.";
    case IDS_LOCK_POINTER_BUSY: return "The screen could not be locked: another program holds the pointer.";
    case IDS_LOCK_REFUSED: return "The screen could not be locked: the display refused the input grab.";
    case IDS_LOCK_UNSUPPORTED:
      return "The screen could not be locked: only an X11 session can be locked (in a Wayland session other "
             "programs keep their input).";
    // Texts with %s leave here unfilled, and LoadString copies them as they are. A reworded text
    // must keep the number and order of its placeholders; this one has two.
    case IDS_FMT_PROFILE_UNREADABLE: return "The settings file %s cannot be read (%s); the screen is not locked until it is mended.";
    case IDS_NOT_REGULAR_FILE: return "not a regular file";
    case IDS_TOO_LARGE: return "larger than 1 MB";
    case IDS_NO_PERMISSION: return "no permission to read it";
    case IDS_READ_ERROR: return "a read error";
    case IDS_KEY_TWICE: return "a key given more than once";
    case IDS_UTF16: return "saved as UTF-16";
    case IDS_FMT_WINDOWS_DIRECTORY: return "The Windows directory %s cannot be made; the screen is not locked until it is mended.";
    case IDS_NO_WINDOWS_DIRECTORY: return "No Windows directory can be named (HOME is not set); the screen is not locked until it is mended.";
    case IDS_FMT_LOGIN_UNAVAILABLE:
      return "The login password cannot be checked (%s is missing); the screen is not locked until it is mended.";
    // The ampersand marks the letter that picks the item from the keyboard, so Minimize uses n and
    // Maximize x, leaving m to Move.
    case IDS_MENU_RESTORE: return "&Restore";
    case IDS_MENU_MOVE: return "&Move";
    case IDS_MENU_SIZE: return "&Size";
    case IDS_MENU_MINIMIZE: return "Mi&nimize";
    case IDS_MENU_MAXIMIZE: return "Ma&ximize";
    case IDS_MENU_CLOSE: return "&Close";
    case IDS_PATH_TOO_LONG: return "This path is too long.";
    case IDS_PATH_NOT_CP932: return "This path holds a character that cannot be used.";
    default: return nullptr;
  }
}

}  // namespace

// The program's table is asked first and the built-in texts only when it has no entry for the id.
// With no buffer or no room nothing is written and the result is 0.
int LoadString(HINSTANCE, UINT id, LPSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  const char* text = nullptr;
  if (nkvl_string_resources)
    for (const platform::StringResource* res = nkvl_string_resources; res->text; ++res)
      if (res->id == id) {
        // The first entry with the id wins. An entry whose text is empty still counts as found, so
        // the program can blank a built-in text; a null text ends the table.
        text = res->text;
        break;
      }
  if (!text) text = FallbackText(id);
  if (!text) {
    // An id known to neither source still leaves a valid empty string, so callers such as the
    // system menu can use the buffer without checking the result.
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(platform::CopyCp932(text, buffer, static_cast<std::size_t>(max)));
}
