// The program's string table: the texts the window-system layer shows for it.
#include "platform/resource.h"
#include "resources/texts.h"

extern "C" const platform::StringResource nkvl_string_resources[] = {
    {IDS_LOCK_KEYBOARD_BUSY, texts::kMsgLockKeyboardBusy},
    {IDS_LOCK_POINTER_BUSY, texts::kMsgLockPointerBusy},
    {IDS_LOCK_REFUSED, texts::kMsgLockRefused},
    {IDS_PATH_TOO_LONG, texts::kMsgPathTooLong},
    {IDS_PATH_NOT_CP932, texts::kMsgPathNotCp932},
    {0, nullptr},
};
