// The system menu of each window.
#include "platform/core/user/menu.h"

#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/handles/handle_table.h"
#include "platform/core/kernel/codepage.h"
#include "platform/resource.h"

namespace platform {
namespace {

// In the program's language, from its string table.
std::vector<MenuItem> StandardSystemMenu() {
  const auto item = [](UINT command, UINT text) {
    char buffer[64];
    // The buffer holds a terminated string even when no text exists for the id, because LoadString
    // then writes an empty one. That makes it fit to build the item's text from.
    LoadString(nullptr, text, buffer, sizeof buffer);
    return MenuItem{command, false, buffer};
  };
  return {item(SC_RESTORE, IDS_MENU_RESTORE),   item(SC_MOVE, IDS_MENU_MOVE),
          item(SC_SIZE, IDS_MENU_SIZE),         item(SC_MINIMIZE, IDS_MENU_MINIMIZE),
          item(SC_MAXIMIZE, IDS_MENU_MAXIMIZE), MenuItem{0, true, ""},
          item(SC_CLOSE, IDS_MENU_CLOSE)};
}

std::vector<MenuItem>* MenuItems(HMENU menu) {
  MenuRecord* rec = FindMenuRecord(menu);
  return rec ? &rec->items : nullptr;
}

// Index of the item named by position or by command, or -1.
int FindItem(const std::vector<MenuItem>& items, UINT position, UINT flags) {
  // With the seven standard items, position 6 gives index 6 (Close) and position 7 gives -1.
  // Without MF_BYPOSITION the same parameter is a command, so SC_CLOSE also gives 6. Separators
  // are passed over there, as their id of 0 is no command.
  if (flags & MF_BYPOSITION) return position < items.size() ? static_cast<int>(position) : -1;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].separator && items[i].id == position) return static_cast<int>(i);
  return -1;
}

// The back end shows the menu as it is now.
void Changed(HMENU menu) {
  const MenuRecord* rec = FindMenuRecord(menu);
  // A menu whose owner has no window record is not reported. The whole list is sent after each
  // change, not the difference, so the back end needs no history of edits.
  if (!rec || !FindWindowRecord(rec->owner)) return;
  std::vector<MenuEntry> entries;
  entries.reserve(rec->items.size());
  for (const MenuItem& item : rec->items) entries.push_back({item.id, item.separator, Cp932ToUtf8(item.text)});
  CurrentBackend().menuChanged(rec->owner, entries);
}

}  // namespace

MenuRecord* FindMenuRecord(HMENU menu) { return Handles().find<MenuRecord>(HandleKind::Menu, HandleValue(menu)); }

// The owner must already be in the window registry, or Changed returns without telling the back
// end. The record also has to be in the handle table before Changed, which finds it by its handle.
// CreateWindowEx therefore calls this after adding the window and announcing it.
HMENU CreateSystemMenu(HWND owner) {
  auto rec = std::make_unique<MenuRecord>();
  rec->owner = owner;
  rec->items = StandardSystemMenu();
  const HMENU menu = MakeHandle<HMENU>(Handles().add(HandleKind::Menu, std::move(rec)));
  Changed(menu);
  return menu;
}

void DestroyMenuRecord(HMENU menu) { Handles().remove(HandleKind::Menu, HandleValue(menu)); }

}  // namespace platform

using platform::MenuItem;

HMENU GetSystemMenu(HWND hWnd, BOOL revert) {
  platform::WindowRecord* rec = platform::FindWindowRecord(hWnd);
  if (!rec || !rec->systemMenu) return nullptr;
  if (revert) {
    // Only the items are replaced: the record and its handle stay, so a handle the program got
    // earlier now names the restored menu. Reverting gives null, not the handle.
    platform::FindMenuRecord(rec->systemMenu)->items = platform::StandardSystemMenu();
    platform::Changed(rec->systemMenu);
    return nullptr;
  }
  return rec->systemMenu;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  auto* items = platform::MenuItems(menu);
  if (!items) return FALSE;
  const int i = platform::FindItem(*items, position, flags);
  if (i < 0) return FALSE;
  // The later items move up by one, so positions taken before the call no longer fit; commands
  // still do.
  items->erase(items->begin() + i);
  platform::Changed(menu);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idNewItem, LPCSTR text) {
  auto* items = platform::MenuItems(menu);
  if (!items) return FALSE;
  MenuItem item;
  item.separator = (flags & MF_SEPARATOR) != 0;
  // A separator carries neither command nor text, whatever the caller passed, which keeps it out
  // of searches by command.
  item.id = item.separator ? 0 : idNewItem;
  item.text = (!item.separator && text) ? text : "";
  int at;
  if (flags & MF_BYPOSITION) {
    // A position past the end appends, as on the original.
    at = position < items->size() ? static_cast<int>(position) : static_cast<int>(items->size());
  } else {
    // By command, the new item goes in front of the one found, and an unknown command inserts
    // nothing. By position, 9 in a seven-item menu becomes 7, the end.
    at = platform::FindItem(*items, position, flags);
    if (at < 0) return FALSE;
  }
  items->insert(items->begin() + at, item);
  platform::Changed(menu);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  const auto* items = platform::MenuItems(menu);
  return items ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  const auto* items = platform::MenuItems(menu);
  // All bits set means no such item, which differs from the 0 that a separator gives.
  if (!items || position < 0 || static_cast<std::size_t>(position) >= items->size()) return 0xFFFFFFFFu;
  return (*items)[static_cast<std::size_t>(position)].id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR text, int max, UINT flags) {
  const auto* items = platform::MenuItems(menu);
  if (!items) return 0;
  const int i = platform::FindItem(*items, item, flags);
  if (i < 0) return 0;
  const std::string& s = (*items)[static_cast<std::size_t>(i)].text;
  // Without a buffer the answer is the length of the text in CP932 bytes, terminator not counted,
  // so a caller can size its buffer first.
  if (!text || max <= 0) return static_cast<int>(s.size());
  return static_cast<int>(platform::CopyCp932(s, text, static_cast<std::size_t>(max)));
}

void DrawMenuBar(HWND hWnd) {
  if (platform::WindowRecord* rec = platform::FindWindowRecord(hWnd)) platform::Changed(rec->systemMenu);
}
