// The dialog manager: dialogs from named templates, run modally over a disabled
// owner in a nested message loop, with the dialog's own keys.
#include <strings.h>

#include <algorithm>
#include <memory>

#include "platform/core/events.h"
#include "platform/core/handles/handle_table.h"
#include "platform/core/kernel/codepage.h"
#include "platform/core/user/controls.h"
#include "platform/core/user/focus.h"
#include "platform/core/user/message_loop.h"
#include "platform/resource.h"

namespace platform {
namespace {

// The core's own messages of a dialog, from its view.
constexpr UINT kMsgDialogKey = 0x7F07;   // wParam the events::DialogKey
constexpr UINT kMsgDialogLost = 0x7F08;  // the dialog's window is gone

const DialogResource* FindTemplate(LPCSTR name) {
  if (!name || reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF || !nkvl_dialog_resources) return nullptr;
  for (const DialogResource* res = nkvl_dialog_resources; res->name; ++res)
    if (strcasecmp(res->name, name) == 0) return res;
  return nullptr;
}

RECT ToPixels(const SIZE& units, int x, int y, int cx, int cy) {
  const auto px = [&](int v) { return static_cast<LONG>(v * units.cx / 4); };
  const auto py = [&](int v) { return static_cast<LONG>(v * units.cy / 8); };
  return RECT{px(x), py(y), px(x + cx), py(y + cy)};
}

bool IsPushButton(const ControlRecord& c) {
  return c.kind == ControlKind::PushButton || c.kind == ControlKind::OwnerDrawn;
}

// WM_COMMAND for a command the dialog manager gives (Return, Escape): the control
// with that id rides along when there is one; a disabled one gives nothing.
void Command(HWND hDlg, int id) {
  const HWND ctl = GetDlgItem(hDlg, id);
  if (ctl && !IsWindowEnabled(ctl)) return;
  SendMessage(hDlg, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)),
              MAKELPARAM(HandleValue(ctl), BN_CLICKED));
}

void DialogKey(HWND hDlg, DialogRecord& d, events::DialogKey key) {
  const ControlRecord* focused = FindControl(d.focus);
  switch (key) {
    case events::DialogKey::Tab:
    case events::DialogKey::BackTab: {
      const HWND next = NextTabStop(d, d.focus, key == events::DialogKey::BackTab);
      if (next && next != d.focus) {
        MoveFocus(hDlg, next);
      } else {
        if (d.view) d.view->focusControl(d.focus);  // the view waits to hear where the focus is
      }
      break;
    }
    case events::DialogKey::Return: {
      // The focused push button, else the default push button, else IDOK.
      int id = IDOK;
      if (focused && IsPushButton(*focused)) {
        id = focused->id;
      } else {
        for (HWND h : d.controls)
          if (const ControlRecord* c = FindControl(h);
              c && c->kind == ControlKind::PushButton && (c->style & 0x0F) == BS_DEFPUSHBUTTON) {
            id = c->id;
            break;
          }
      }
      Command(hDlg, id);
      break;
    }
    case events::DialogKey::Escape: Command(hDlg, IDCANCEL); break;
    case events::DialogKey::Space:
      if (focused && (IsPushButton(*focused) || focused->kind == ControlKind::CheckBox))
        SendMessage(d.focus, kMsgClicked, 0, 0);
      break;
  }
}

LRESULT CALLBACK DialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogRecord* d = FindDialog(hDlg);
  if (!d) return DefWindowProc(hDlg, msg, wParam, lParam);
  if (msg == kMsgDialogKey) {
    DialogKey(hDlg, *d, static_cast<events::DialogKey>(wParam));
    return 0;
  }
  if (msg == kMsgDialogLost) {
    // Nobody can answer it any more: the procedure hears Cancel, and a dialog that
    // does not take it ends with IDCANCEL all the same.
    Command(hDlg, IDCANCEL);
    if (DialogRecord* still = FindDialog(hDlg); still && !still->ended) EndDialog(hDlg, IDCANCEL);
    return 0;
  }
  if (msg == WM_NCDESTROY) {
    FindWindowRecord(hDlg)->dialog.reset();
    DialogGone(hDlg);
    return 0;
  }
  const BOOL handled = d->proc ? d->proc(hDlg, msg, wParam, lParam) : FALSE;
  if (handled) return static_cast<LRESULT>(static_cast<unsigned>(handled));
  switch (msg) {
    case WM_CLOSE:  // the frame's close and the system menu's: Cancel
      Command(hDlg, IDCANCEL);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hDlg, WM_CLOSE, 0, 0);
      return 0;
    case WM_INITDIALOG:
    case WM_CTLCOLOR:
      return 0;
    default:
      return DefWindowProc(hDlg, msg, wParam, lParam);
  }
}

// Makes the dialog and its controls, hidden; null when any part cannot be made.
HWND CreateDialogWindow(const DialogResource& res, HINSTANCE instance, HWND owner, DLGPROC proc) {
  const SIZE units = CurrentBackend().dialogBaseUnits();
  RECT origin{};
  if (owner) GetWindowRect(owner, &origin);
  RECT rect = ToPixels(units, res.x, res.y, res.cx, res.cy);
  rect = RECT{rect.left + origin.left, rect.top + origin.top, rect.right + origin.left, rect.bottom + origin.top};

  auto owned = std::make_unique<WindowRecord>();
  owned->className = "#32770";
  owned->title = res.caption ? res.caption : "";
  owned->proc = DialogProc;
  owned->style = res.style & ~(WS_VISIBLE | WS_MINIMIZE);
  owned->rect = rect;
  owned->hasBackground = true;
  owned->extra.assign(DWL_USER + sizeof(LONG_PTR), 0);
  DialogRecord& d = owned->dialog.emplace();
  const HWND hDlg = AddWindowRecord(std::move(owned));
  if (!hDlg) return nullptr;

  d.owner = owner;
  d.proc = proc;
  d.instance = instance;
  d.baseUnits = units;
  DialogTraits traits;
  traits.owner = owner;
  traits.rect = rect;
  traits.caption = Cp932ToUtf8(res.caption ? res.caption : "");
  traits.modalFrame = (res.style & DS_MODALFRAME) != 0;
  traits.systemMenu = (res.style & WS_SYSMENU) != 0;
  d.view = CurrentBackend().createDialog(hDlg, traits);

  for (int i = 0; i < res.itemCount; ++i) {
    const DialogItemResource& item = res.items[i];
    const HWND ctl = CreateControl(hDlg, item, ToPixels(units, item.x, item.y, item.cx, item.cy), instance);
    if (!ctl) {
      DestroyWindow(hDlg);
      return nullptr;
    }
    FindDialog(hDlg)->controls.push_back(ctl);
  }
  return hDlg;
}

void Show(HWND hDlg) {
  ShowWindow(hDlg, SW_SHOWNORMAL);
  // The controls paint once shown: owner drawing and WM_CTLCOLOR come from there.
  for (HWND ctl : FindDialog(hDlg)->controls) {
    if (WindowRecord* rec = FindWindowRecord(ctl); rec && (rec->style & WS_VISIBLE)) {
      rec->state = WindowState::Restored;
      PostPaint(ctl);
    }
  }
}

}  // namespace

namespace events {

void DialogKeyPressed(HWND hDlg, DialogKey key) {
  if (FindDialog(hDlg) && TakesInput(hDlg)) PostMessage(hDlg, kMsgDialogKey, static_cast<WPARAM>(key), 0);
}

void DialogLost(HWND hDlg) {
  if (FindDialog(hDlg)) PostMessage(hDlg, kMsgDialogLost, 0, 0);
}

}  // namespace events
}  // namespace platform

using platform::DialogRecord;
using platform::FindDialog;

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxIndirect(instance, platform::FindTemplate(templateName), owner, proc);
}

int DialogBoxIndirect(HINSTANCE instance, const platform::DialogResource* res, HWND owner, DLGPROC proc) {
  if (!res) return -1;
  const HWND hDlg = platform::CreateDialogWindow(*res, instance, owner, proc);
  if (!hDlg) return -1;
  platform::DialogRuns(hDlg);
  platform::ModalSession session(owner);

  const HWND first = platform::FirstTabStop(*FindDialog(hDlg));
  if (SendMessage(hDlg, WM_INITDIALOG, static_cast<WPARAM>(platform::HandleValue(first)), 0) && first &&
      FindDialog(hDlg) && !FindDialog(hDlg)->ended)
    SetFocus(first);
  if (FindDialog(hDlg) && !FindDialog(hDlg)->ended) {
    platform::Show(hDlg);
    const bool ended = platform::RunModalLoop([&] {
      const DialogRecord* d = FindDialog(hDlg);
      return !d || d->ended;
    });
    if (!ended) {
      DestroyWindow(hDlg);
      return 0;  // the program is ending: nothing was chosen
    }
  }
  const DialogRecord* d = FindDialog(hDlg);
  const int result = d ? d->result : -1;
  DestroyWindow(hDlg);
  return result;
}

BOOL EndDialog(HWND hDlg, int result) {
  DialogRecord* d = FindDialog(hDlg);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  return TRUE;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}

BOOL MapDialogRect(HWND hDlg, RECT* rect) {
  const DialogRecord* d = FindDialog(hDlg);
  if (!d || !rect) return FALSE;
  *rect = platform::ToPixels(d->baseUnits, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  return TRUE;
}
