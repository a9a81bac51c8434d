// The controls of dialogs: static texts, icons and frames, push buttons, check
// boxes, owner-drawn buttons, single-line edits, drop-down lists and horizontal
// scroll bars. Each keeps its state here, answers its messages, sends its
// notifications to its dialog and tells its view what changed; the dialog-item
// calls reach one by its id.
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/core/events.h"
#include "platform/core/gdi/objects.h"
#include "platform/core/handles/handle_table.h"
#include "platform/core/icon.h"
#include "platform/core/kernel/codepage.h"
#include "platform/core/user/controls.h"
#include "platform/core/user/focus.h"
#include "platform/core/user/presentation.h"
#include "platform/core/user/window_properties.h"
#include "platform/extensions.h"
#include "platform/gdi.h"

namespace platform {
namespace {

// The kind a template entry makes; false for a class or style the layer lacks.
bool KindOf(const DialogItemResource& item, ControlKind* kind) {
  // The low four bits hold the type of a static or a button; the other classes test their own bits
  // below.
  const DWORD low = item.style & 0x0F;
  const char* cls = item.className ? item.className : "";
  if (strcasecmp(cls, "STATIC") == 0) {
    if (low <= SS_RIGHT) *kind = ControlKind::Text;
    else if (low == SS_ICON) *kind = ControlKind::Icon;
    else if (low == SS_BLACKFRAME) *kind = ControlKind::Frame;
    else return false;
    return true;
  }
  // Checked by type value, so any other button type, such as a radio button, makes no control.
  if (strcasecmp(cls, "BUTTON") == 0) {
    if (low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON) *kind = ControlKind::PushButton;
    else if (low == BS_CHECKBOX || low == BS_AUTOCHECKBOX) *kind = ControlKind::CheckBox;
    else if (low == BS_OWNERDRAW) *kind = ControlKind::OwnerDrawn;
    else return false;
    return true;
  }
  if (strcasecmp(cls, "EDIT") == 0) {
    *kind = ControlKind::Edit;
    return (item.style & 0x0004u) == 0;  // ES_MULTILINE is not had
  }
  if (strcasecmp(cls, "COMBOBOX") == 0) {
    *kind = ControlKind::DropDownList;
    return (item.style & 0x03u) == CBS_DROPDOWNLIST;
  }
  if (strcasecmp(cls, "SCROLLBAR") == 0) {
    *kind = ControlKind::ScrollBar;
    return (item.style & 0x01u) == SBS_HORZ;
  }
  return false;
}

// Texts, icons and frames all fall to the default and ask as statics.
int CtlColorType(ControlKind kind) {
  switch (kind) {
    case ControlKind::Edit: return CTLCOLOR_EDIT;
    case ControlKind::DropDownList: return CTLCOLOR_LISTBOX;
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::OwnerDrawn: return CTLCOLOR_BTN;
    case ControlKind::ScrollBar: return CTLCOLOR_SCROLLBAR;
    default: return CTLCOLOR_STATIC;
  }
}

// Asks the dialog for the control's brush (WM_CTLCOLOR) and hands its colour on.
void QueryColour(HWND hCtl, ControlRecord& c) {
  const HWND hDlg = GetParent(hCtl);
  const HDC dc = GetDC(hCtl);
  // The 16-bit layout of the message: the control's handle in the low word of lParam, the colour
  // type in the high word.
  const LRESULT r = SendMessage(hDlg, WM_CTLCOLOR, static_cast<WPARAM>(HandleValue(dc)),
                                MAKELPARAM(HandleValue(hCtl), CtlColorType(c.kind)));
  ReleaseDC(hCtl, dc);
  // The dialog's handler may have destroyed the control, so it is looked up again and c is not
  // used after the send.
  ControlRecord* live = FindControl(hCtl);
  if (!live) return;
  std::optional<std::uint32_t> colour;
  // Going through unsigned keeps a result with its top bit set from being sign-extended into
  // another handle value. A result that names no brush leaves the colour unset. A brush of red
  // 0x11, green 0x22 and blue 0x33 gives 0x112233.
  const void* brush = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(static_cast<unsigned>(r)));
  if (const gdi::Brush* b = r ? gdi::Find<gdi::Brush>(brush) : nullptr)
    colour = static_cast<std::uint32_t>(GetRValue(b->colour)) << 16 | GetGValue(b->colour) << 8 | GetBValue(b->colour);
  if (colour == live->state.colour) return;
  live->state.colour = colour;
  PushControl(hCtl, kColourChanged);
}

// Has the dialog draw the button: it gets the whole client area and a DC that lives only for the
// length of the WM_DRAWITEM, so a handler must not keep it.
void PaintOwnerDrawn(HWND hCtl, const ControlRecord& c) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(c.id);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = (GetFocus() == hCtl ? ODS_FOCUS : 0) | (IsWindowEnabled(hCtl) ? 0 : ODS_DISABLED);
  dis.hwndItem = hCtl;
  dis.hDC = GetDC(hCtl);
  GetClientRect(hCtl, &dis.rcItem);
  SendMessage(GetParent(hCtl), WM_DRAWITEM, static_cast<WPARAM>(c.id), reinterpret_cast<LPARAM>(&dis));
  ReleaseDC(hCtl, dis.hDC);
}

void SetText(HWND hCtl, ControlRecord& c, std::string cp932) {
  // Typed texts still wait in the queue and will replace this one when their messages come, while
  // the view shows this one. The flag makes EditMessage push the final text once the queue is
  // empty.
  if (!c.edits.empty()) c.editsOverwritten = true;
  c.text = std::move(cp932);
  c.state.text = Cp932ToUtf8(c.text);
  PushControl(hCtl, kTextChanged);
}

LRESULT ButtonMessage(HWND hCtl, ControlRecord& c, UINT msg, WPARAM wParam) {
  switch (msg) {
    case kMsgClicked:
      // Only the automatic check box flips itself, and before BN_CLICKED, so that the dialog's
      // handler reads the new state. A BS_CHECKBOX leaves the change to the dialog.
      if (c.kind == ControlKind::CheckBox && (c.style & 0x0F) == BS_AUTOCHECKBOX) {
        c.state.check = c.state.check ? 0 : 1;
        PushControl(hCtl, kCheckChanged);
      }
      Notify(hCtl, BN_CLICKED);
      return 0;
    case BM_GETCHECK: return c.kind == ControlKind::CheckBox ? c.state.check : 0;
    case BM_SETCHECK:
      // An unchanged value is not pushed again, and setting a check sends no notification.
      if (c.kind == ControlKind::CheckBox && c.state.check != static_cast<int>(wParam)) {
        c.state.check = static_cast<int>(wParam);
        PushControl(hCtl, kCheckChanged);
      }
      return 0;
    default: return 0;
  }
}

LRESULT EditMessage(HWND hCtl, ControlRecord& c, UINT msg) {
  switch (msg) {
    case kMsgEdited:
      if (c.edits.empty()) return 0;
      // Each kMsgEdited takes one queued text, the oldest. The code page 932 form must be made
      // before the next line moves the string away.
      c.text = Utf8ToCp932Marked(c.edits.front());
      c.state.text = std::move(c.edits.front());  // the view shows it already, unless overwritten
      c.edits.pop_front();
      // With "ab" queued and "x" set by the program, the view shows "x" but the state ends as
      // "ab"; this push brings the two together. It waits for the last queued text, so that older
      // ones do not flash up.
      if (c.editsOverwritten && c.edits.empty()) {
        c.editsOverwritten = false;
        PushControl(hCtl, kTextChanged);
      }
      // Comes last, since the dialog's handler may set the text again or destroy the control,
      // after which c must not be used.
      Notify(hCtl, EN_CHANGE);
      return 0;
    case WM_SETFOCUS: Notify(hCtl, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(hCtl, EN_KILLFOCUS); return 0;
    default: return 0;
  }
}

LRESULT ListMessage(HWND hCtl, ControlRecord& c, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(c.items.size());
  switch (msg) {
    case CB_ADDSTRING: {
      const auto* text = reinterpret_cast<LPCSTR>(lParam);
      if (!text) return CB_ERR;
      auto at = c.items.end();
      // A sorted list puts the text before the first item that is greater without regard to case,
      // so equal texts keep the order they were added in. Unsorted, it goes to the end.
      if (c.style & CBS_SORT)
        at = std::find_if(c.items.begin(), c.items.end(), [&](const std::string& s) { return strcasecmp(text, s.c_str()) < 0; });
      // Taken before the insert, which invalidates the iterator. The index keeps items and
      // state.items, the same texts in two encodings, in step.
      const auto index = at - c.items.begin();
      c.items.insert(at, text);
      c.state.items.insert(c.state.items.begin() + index, Cp932ToUtf8(text));
      // Keeps the same item selected: with item 1 selected, an insert at 1 makes the selection 2.
      // No selection (-1) is below any index and stays.
      if (c.state.selection >= index) ++c.state.selection;
      PushControl(hCtl, kItemsChanged | kSelectionChanged);
      return static_cast<LRESULT>(index);
    }
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return c.state.selection;
    case CB_SETCURSEL: {
      // The low word is read as signed, so both 0xFFFF and -1 clear the selection. Clearing it, or
      // an index past the end, answers CB_ERR.
      const int index = static_cast<int>(static_cast<std::int16_t>(wParam & 0xFFFF));
      c.state.selection = index >= 0 && index < count ? index : -1;
      PushControl(hCtl, kSelectionChanged);
      return c.state.selection == -1 ? CB_ERR : c.state.selection;
    }
    case CB_RESETCONTENT:
      c.items.clear();
      c.state.items.clear();
      c.state.selection = -1;
      PushControl(hCtl, kItemsChanged | kSelectionChanged);
      return 0;
    case kMsgPicked: {
      const int index = static_cast<int>(wParam);
      // The pick was queued, so the list may have changed since; an index that no longer exists is
      // dropped, as is a pick of the item already selected.
      if (index < 0 || index >= count || index == c.state.selection) return 0;
      c.state.selection = index;  // the view shows it already
      Notify(hCtl, CBN_SELCHANGE);
      return 0;
    }
    case kMsgListOpened: Notify(hCtl, CBN_DROPDOWN); return 0;
    case kMsgListClosed: Notify(hCtl, CBN_CLOSEUP); return 0;
    case WM_SETFOCUS: Notify(hCtl, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(hCtl, CBN_KILLFOCUS); return 0;
    default: return 0;
  }
}

LRESULT ScrollMessage(HWND hCtl, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kMsgScrolled) return 0;
  const int code = static_cast<int>(wParam);
  // Sent before the push below, so that a position the program sets in its handler is the one
  // shown. Only the low 16 bits of the position fit beside the handle.
  SendMessage(GetParent(hCtl), WM_HSCROLL, static_cast<WPARAM>(code),
              MAKELPARAM(static_cast<int>(lParam), HandleValue(hCtl)));
  // The view moved nothing but the dragged thumb: it shows what the program set.
  if (code != SB_THUMBTRACK) PushControl(hCtl, kScrollChanged);
  return 0;
}

// The window procedure shared by the controls of every kind. It answers text, paint and focus
// messages itself and leaves the rest to the kind's own function. Handlers that notify the dialog
// do so last, because the dialog may destroy the control and with it the record behind c.
LRESULT CALLBACK ControlProc(HWND hCtl, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRecord* rec = FindWindowRecord(hCtl);
  if (!rec || !rec->control) return DefWindowProc(hCtl, msg, wParam, lParam);
  ControlRecord& c = *rec->control;
  switch (msg) {
    case WM_NCDESTROY:
      // From here on FindControl no longer finds the control, and late messages go to
      // DefWindowProc.
      rec->control.reset();
      return 0;
    case WM_SETTEXT: {
      // The text of a drop-down list is its selected item, so it cannot be set directly.
      if (c.kind == ControlKind::DropDownList) return CB_ERR;
      const auto* text = reinterpret_cast<LPCSTR>(lParam);
      SetText(hCtl, c, text ? text : "");
      if (c.kind == ControlKind::Edit) Notify(hCtl, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (c.kind == ControlKind::DropDownList)
        return c.state.selection < 0 ? CopyText("", wParam, lParam)
                                     : CopyText(c.items[static_cast<std::size_t>(c.state.selection)], wParam, lParam);
      return CopyText(c.text, wParam, lParam);
    }
    case WM_GETTEXTLENGTH:
      if (c.kind == ControlKind::DropDownList)
        return c.state.selection < 0 ? 0 : static_cast<LRESULT>(c.items[static_cast<std::size_t>(c.state.selection)].size());
      return static_cast<LRESULT>(c.text.size());
    case WM_PAINT:
      QueryColour(hCtl, c);
      // QueryColour ran the dialog's code, so the control is looked up again before it is drawn.
      if (const ControlRecord* live = FindControl(hCtl); live && live->kind == ControlKind::OwnerDrawn)
        PaintOwnerDrawn(hCtl, *live);
      return 0;
    case kMsgFocusGained:
      // Tested again here, since the control may have stopped taking the focus while the message
      // was queued.
      if (Focusable(hCtl)) MoveFocus(GetParent(hCtl), hCtl, true);
      return 0;
    default: break;
  }
  switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::OwnerDrawn: return ButtonMessage(hCtl, c, msg, wParam);
    case ControlKind::Edit: return EditMessage(hCtl, c, msg);
    case ControlKind::DropDownList: return ListMessage(hCtl, c, msg, wParam, lParam);
    case ControlKind::ScrollBar: return ScrollMessage(hCtl, msg, wParam, lParam);
    default: return 0;
  }
}

// Only a scroll bar control, asked for with SB_CTL, has a position and range here; for a window's
// own bars the scroll calls do nothing or give 0.
ControlRecord* ScrollBar(HWND hWnd, int bar) {
  ControlRecord* c = FindControl(hWnd);
  return bar == SB_CTL && c && c->kind == ControlKind::ScrollBar ? c : nullptr;
}

// Queues the user's input for a control that takes it now.
void PostInput(HWND hCtl, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  // Input for a control that does not take it is dropped now, not kept for later. Posting means
  // the dialog's handlers run from the message queue and not inside the back end's call.
  if (FindControl(hCtl) && TakesInput(hCtl)) PostMessage(hCtl, msg, wParam, lParam);
}

}  // namespace

// Makes the window record first, then fills in the control's state, and only then adds the view,
// which is given that state to start from. Null when the layer lacks the kind or no handle can be
// had.
HWND CreateControl(HWND hDlg, const DialogItemResource& item, const RECT& pixels, HINSTANCE instance) {
  ControlKind kind;
  if (!KindOf(item, &kind)) return nullptr;
  auto owned = std::make_unique<WindowRecord>();
  // Not null here: KindOf refuses an entry without a class name.
  owned->className = item.className;
  owned->proc = ControlProc;
  owned->style = item.style;
  owned->rect = pixels;
  owned->parent = hDlg;
  owned->disabled = (item.style & WS_DISABLED) != 0;
  // Only an owner-drawn button is drawn by the program, so only it needs pixels of its own.
  if (kind == ControlKind::OwnerDrawn) {
    owned->surface.resize(pixels.right - pixels.left, pixels.bottom - pixels.top);
    owned->surface.allocate();
  }
  // The reference outlives the move below, which hands over the pointer and leaves the record
  // where it is.
  ControlRecord& c = owned->control.emplace();
  const HWND hCtl = AddWindowRecord(std::move(owned));
  if (!hCtl) return nullptr;

  c.kind = kind;
  c.id = item.id;
  c.style = item.style;
  c.state.enabled = (item.style & WS_DISABLED) == 0;
  c.state.min = 0;
  // A scroll bar runs from 0 to 100 until SetScrollRange says otherwise.
  c.state.max = kind == ControlKind::ScrollBar ? 100 : 0;
  ControlTraits traits;
  traits.kind = kind;
  traits.id = item.id;
  traits.rect = pixels;
  traits.visible = (item.style & WS_VISIBLE) != 0;
  traits.tabStop = (item.style & WS_TABSTOP) != 0;
  traits.defaultButton = kind == ControlKind::PushButton && (item.style & 0x0F) == BS_DEFPUSHBUTTON;
  traits.border = (item.style & WS_BORDER) != 0;
  traits.autoHScroll = (item.style & ES_AUTOHSCROLL) != 0;
  traits.align = kind == ControlKind::Text ? static_cast<int>(item.style & 0x03) : 0;
  if (kind == ControlKind::Icon) {
    // For an icon the entry's text names the resource to load, so it does not become the control's
    // text.
    traits.icon = IconPixels(LoadIcon(instance, item.text));
  } else if (item.text) {
    c.text = item.text;
    c.state.text = Cp932ToUtf8(c.text);
  }
  if (DialogRecord* d = FindDialog(hDlg); d && d->view) c.view = d->view->addControl(hCtl, traits, c.state);
  if (kind == ControlKind::OwnerDrawn) ShowSurface(hCtl, *FindWindowRecord(hCtl));
  return hCtl;
}

// Hands the view the whole state, with flags for what changed. Without a control or a view it does
// nothing, so callers may use it after a send that destroyed the control.
void PushControl(HWND hCtl, unsigned changed) {
  if (const ControlRecord* c = FindControl(hCtl); c && c->view) c->view->changed(c->state, changed);
}

void Notify(HWND hCtl, int code) {
  const ControlRecord* c = FindControl(hCtl);
  const HWND hDlg = GetParent(hCtl);
  if (!c || !hDlg) return;
  // The id goes in wParam cut to 16 bits, so -1 arrives as 0xFFFF; the handle is the low word of
  // lParam and the code the high word.
  SendMessage(hDlg, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(c->id)), MAKELPARAM(HandleValue(hCtl), code));
}

namespace events {

void ButtonClicked(HWND hCtl) { PostInput(hCtl, kMsgClicked); }

// The text waits in edits and the message carries nothing, so one text must be queued for each
// kMsgEdited posted; EditMessage takes them in the same order.
void EditChanged(HWND hCtl, std::string_view utf8) {
  ControlRecord* c = FindControl(hCtl);
  if (!c || c->kind != ControlKind::Edit || !TakesInput(hCtl)) return;
  c->edits.emplace_back(utf8);
  PostMessage(hCtl, kMsgEdited, 0, 0);
}

void ListPicked(HWND hCtl, int index) {
  if (index >= 0) PostInput(hCtl, kMsgPicked, static_cast<WPARAM>(index));
}
void ListOpened(HWND hCtl) { PostInput(hCtl, kMsgListOpened); }
void ListClosed(HWND hCtl) { PostInput(hCtl, kMsgListClosed); }

void Scrolled(HWND hCtl, int code, int pos) {
  // Codes outside the SB_ range are dropped before they can reach the program as WM_HSCROLL.
  if (code >= SB_LINEUP && code <= SB_ENDSCROLL) PostInput(hCtl, kMsgScrolled, static_cast<WPARAM>(code), pos);
}

void FocusGained(HWND hCtl) { PostInput(hCtl, kMsgFocusGained); }

}  // namespace events
}  // namespace platform

using platform::ControlRecord;
using platform::FindControl;

// With a duplicate id the first control in the dialog's list is found.
HWND GetDlgItem(HWND hDlg, int id) {
  const platform::DialogRecord* d = platform::FindDialog(hDlg);
  if (!d) return nullptr;
  for (HWND h : d->controls)
    if (const ControlRecord* c = FindControl(h); c && c->id == id) return h;
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  const ControlRecord* c = FindControl(hWnd);
  return c ? c->id : 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND ctl = GetDlgItem(hDlg, id);
  return ctl ? SendMessage(ctl, msg, wParam, lParam) : 0;
}

// Reads an optional minus sign (signed only) and digits, with spaces allowed around them. " -12 "
// read as signed gives 4294967284, the UINT form of -12; read as unsigned it fails at the minus. A
// failure gives 0 and leaves *translated FALSE, which is how a caller tells it from a real 0.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  const HWND ctl = GetDlgItem(hDlg, id);
  if (!ctl) return 0;
  char text[64];
  const LRESULT length = SendMessage(ctl, WM_GETTEXTLENGTH, 0, 0);
  // The text and its terminator must fit in the buffer, so 63 bytes is the longest that is read.
  if (length <= 0 || length >= static_cast<LRESULT>(sizeof text)) return 0;  // empty, or no number of ours
  SendMessage(ctl, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  const char* p = text;
  while (*p == ' ') ++p;
  const bool negative = isSigned && *p == '-';
  if (negative) ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  const char* end = p;
  while (*p == ' ') ++p;
  if (end == digits || *p) return 0;  // digits only
  errno = 0;
  const unsigned long long v = std::strtoull(digits, nullptr, 10);
  // strtoull answers an overflow with its largest value, so only errno tells.
  if (errno == ERANGE) return 0;
  if (isSigned) {
    // The negative side reaches one further: -2147483648 is taken, 2147483648 is not.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(INT_MAX) + 1 : INT_MAX;
    if (v > limit) return 0;
    if (translated) *translated = TRUE;
    const long long s = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return static_cast<UINT>(static_cast<int>(s));
  }
  if (v > UINT_MAX) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
  // Room for the longest case, "-2147483648", which is 11 characters and the terminator.
  char text[16];
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemText(hDlg, id, text);
}

BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR text) {
  const HWND ctl = GetDlgItem(hDlg, id);
  return ctl ? SetWindowText(ctl, text) : FALSE;
}

int GetDlgItemText(HWND hDlg, int id, LPSTR text, int max) { return GetWindowText(GetDlgItem(hDlg, id), text, max); }

UINT IsDlgButtonChecked(HWND hDlg, int id) {
  return static_cast<UINT>(SendDlgItemMessage(hDlg, id, BM_GETCHECK, 0, 0));
}

int SetScrollPos(HWND hWnd, int bar, int pos, BOOL) {
  ControlRecord* c = platform::ScrollBar(hWnd, bar);
  if (!c) return 0;
  const int old = c->state.pos;
  // std::clamp needs its low bound first, and a program may set a range that runs backwards: with
  // min 100 and max 0, a position of 120 becomes 100.
  c->state.pos = std::clamp(pos, std::min(c->state.min, c->state.max), std::max(c->state.min, c->state.max));
  platform::PushControl(hWnd, platform::kScrollChanged);
  return old;
}

int GetScrollPos(HWND hWnd, int bar) {
  const ControlRecord* c = platform::ScrollBar(hWnd, bar);
  return c ? c->state.pos : 0;
}

void SetScrollRange(HWND hWnd, int bar, int min, int max, BOOL) {
  ControlRecord* c = platform::ScrollBar(hWnd, bar);
  if (!c) return;
  c->state.min = min;
  c->state.max = max;
  // The position follows the new range: 80 becomes 50 when the range shrinks to 0 to 50.
  c->state.pos = std::clamp(c->state.pos, std::min(min, max), std::max(min, max));
  platform::PushControl(hWnd, platform::kScrollChanged);
}

void GetScrollRange(HWND hWnd, int bar, int* min, int* max) {
  const ControlRecord* c = platform::ScrollBar(hWnd, bar);
  // Either pointer may be null, and a window that is no scroll bar gives 0 and 0.
  if (min) *min = c ? c->state.min : 0;
  if (max) *max = c ? c->state.max : 0;
}

namespace {

// Sets one switch of an edit's state and tells the view when it changed; gives its
// previous value, FALSE for a window that is no edit.
BOOL SetEditSwitch(HWND hWnd, bool platform::ControlState::*member, unsigned change, BOOL on) {
  ControlRecord* c = FindControl(hWnd);
  if (!c || c->kind != platform::ControlKind::Edit) return FALSE;
  bool& value = c->state.*member;
  const BOOL was = value ? TRUE : FALSE;
  // Any value but FALSE counts as on, so 2 for a switch already on changes nothing and is not
  // pushed.
  if (value != (on != FALSE)) {
    value = on != FALSE;
    platform::PushControl(hWnd, change);
  }
  return was;
}

}  // namespace

BOOL WINNLSEnableIME(HWND hWnd, BOOL enable) {
  return SetEditSwitch(hWnd, &platform::ControlState::inputMethod, platform::kInputMethodChanged, enable);
}

BOOL SetEditSecret(HWND hWnd, BOOL secret) {
  return SetEditSwitch(hWnd, &platform::ControlState::secret, platform::kSecretChanged, secret);
}
