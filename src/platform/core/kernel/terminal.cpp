#include "platform/core/kernel/terminal.h"

#include <cstdlib>
#include <cstring>

#include "platform/resource.h"
#include "platform/user.h"

namespace platform {
namespace {

struct EnglishText {
  UINT id;
  // Either language may reach the same formatting call, so a missing or reordered %s would misread
  // its arguments.
  const char* text;  // the same conversions, in the same order, as the program's text
};
constexpr EnglishText kEnglish[] = {
    {IDS_LOCK_KEYBOARD_BUSY, "The screen cannot be locked: another program is using the keyboard."},
    {IDS_LOCK_POINTER_BUSY, "The screen cannot be locked: another program is using the mouse."},
    {IDS_LOCK_REFUSED, "The screen cannot be locked: the X server did not give the lock the input."},
    {IDS_LOCK_UNSUPPORTED,
     "The screen cannot be locked: only an X11 session can be locked (in a Wayland session the input of other "
     "programs cannot be stopped)."},
    {IDS_LOCK_NO_PASSWORD,
     "No password is set, so Return alone unlocks the screen. Set one from the icon's menu (change the password, "
     "then save it) or as DefaultPassword in win.ini."},
    {IDS_FMT_PROFILE_UNREADABLE,
     "The settings file %s cannot be read (%s). The screen is not locked until it is mended and the program "
     "started again."},
    {IDS_NOT_REGULAR_FILE, "not a regular file"},
    {IDS_TOO_LARGE, "larger than 1 MB"},
    {IDS_NO_PERMISSION, "no permission to read it"},
    {IDS_READ_ERROR, "a read error"},
    {IDS_KEY_TWICE, "a key given more than once"},
    {IDS_UTF16, "saved as UTF-16"},
    {IDS_FMT_WINDOWS_DIRECTORY,
     "The Windows directory %s cannot be made. The screen is not locked until it is mended and the program "
     "started again."},
    {IDS_PASSWORD_TOO_LONG,
     "DefaultPassword in win.ini is longer than 99 bytes. The screen is not locked until the password is "
     "mended."},
    {IDS_PASSWORD_NOT_CP932,
     "DefaultPassword in win.ini is not in code page 932 (was it saved as UTF-8?). The screen is not locked "
     "until the password is mended."},
    {IDS_PASSWORD_UNTYPEABLE,
     "DefaultPassword in win.ini holds a character no key types. The screen is not locked until the password is "
     "mended."},
    {IDS_FMT_LOGIN_UNAVAILABLE,
     "The login password cannot be checked: %s is missing. The screen is not locked until it is installed and "
     "the program started again."},
    {IDS_NO_WINDOWS_DIRECTORY,
     "There is no Windows directory (HOME is not set). The screen is not locked until it is set and the program "
     "started again."},
};

}  // namespace

bool TerminalSpeaksJapanese() {
  // Locale precedence, strongest first.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable decides alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives false,
    // while an empty LC_ALL is passed over.
    if (value && *value) return std::strncmp(value, "ja", 2) == 0;
  }
  return false;
}

std::string TerminalText(UINT id) {
  // An id without an entry falls out of the loop to the resource below, so a new message works
  // untranslated.
  if (!TerminalSpeaksJapanese())
    for (const EnglishText& e : kEnglish)
      if (e.id == id) return e.text;
  char buffer[512];
  LoadString(nullptr, id, buffer, sizeof buffer);
  return buffer;
}

}  // namespace platform
