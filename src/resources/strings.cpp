// The program's string table: the texts the window-system layer shows for it.
#include "platform/resource.h"
#include "resources/texts.h"

// Pairs each message number with its text, so that code can pass a number where a string is
// expected. A stored password of 100 bytes, for instance, makes ReadPassword give SetLockRefusal
// MAKEINTRESOURCE(IDS_PASSWORD_TOO_LONG), and the row for that number here holds
// kMsgPasswordTooLong. The rows only point to constant arrays, so nothing is allocated or freed.
// The row of 0 and nullptr marks the end: new rows go above it, and no text may take the number 0.
// Without extern, a const table would be local to this source file.
extern "C" const platform::StringResource nkvl_string_resources[] = {
    {IDS_LOCK_KEYBOARD_BUSY, texts::kMsgLockKeyboardBusy},
    {IDS_LOCK_POINTER_BUSY, texts::kMsgLockPointerBusy},
    {IDS_LOCK_REFUSED, texts::kMsgLockRefused},
    {IDS_LOCK_UNSUPPORTED, texts::kMsgLockUnsupported},
    {IDS_FMT_PROFILE_UNREADABLE, texts::kFmtProfileUnreadable},
    {IDS_NOT_REGULAR_FILE, texts::kReasonNotRegularFile},
    {IDS_TOO_LARGE, texts::kReasonTooLarge},
    {IDS_NO_PERMISSION, texts::kReasonNoPermission},
    {IDS_READ_ERROR, texts::kReasonReadError},
    {IDS_KEY_TWICE, texts::kReasonKeyTwice},
    {IDS_UTF16, texts::kReasonUtf16},
    {IDS_FMT_WINDOWS_DIRECTORY, texts::kFmtNoWindowsDirectory},
    {IDS_NO_WINDOWS_DIRECTORY, texts::kMsgNoWindowsDirectory},
    {IDS_FMT_LOGIN_UNAVAILABLE, texts::kFmtLoginUnavailable},
    {IDS_PROGRAM_TITLE, texts::kCaption},
    {IDS_MENU_RESTORE, texts::kMenuRestore},
    {IDS_MENU_MOVE, texts::kMenuMove},
    {IDS_MENU_SIZE, texts::kMenuSize},
    {IDS_MENU_MINIMIZE, texts::kMenuMinimize},
    {IDS_MENU_MAXIMIZE, texts::kMenuMaximize},
    {IDS_MENU_CLOSE, texts::kMenuClose},
    {IDS_PATH_TOO_LONG, texts::kMsgPathTooLong},
    {IDS_PATH_NOT_CP932, texts::kMsgPathNotCp932},
    {IDS_PASSWORD_TOO_LONG, texts::kMsgPasswordTooLong},
    {IDS_PASSWORD_NOT_CP932, texts::kMsgPasswordNotCp932},
    {IDS_PASSWORD_UNTYPEABLE, texts::kMsgPasswordUntypeable},
    {IDS_LOCK_NO_PASSWORD, texts::kMsgLockNoPasswordSet},
    {0, nullptr},
};
