// The dialog manager on the headless back end: templates, the modal session, the
// notifications each control sends and their order, the dialog's keys, the
// control messages and the file-open dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/resource.h"
#include "platform/win.h"
#include "support/dialog_test.h"
#include "support/temp_dir.h"

namespace {

using platform::ControlKind;
using platform::events::DialogKey;

// What the dialog procedure saw, as text: "init", "cmd 100 SELCHANGE", "hscroll 201 3 0".
std::vector<std::string> g_log;
// Runs inside WM_INITDIALOG; what it gives is WM_INITDIALOG's result.
std::function<BOOL(HWND)> g_init;
// Answers WM_COMMAND (id, code); by default nothing.
std::function<void(HWND, int, int)> g_command;
// LoggingProc hands this brush out for scroll bars on WM_CTLCOLOR. While it is null the answer is
// 0, the same as FALSE. A test that sets it owns it and must delete it once run() has returned.
HBRUSH g_barBrush = nullptr;
// Counts WM_DRAWITEM messages, so a test can tell one drawing from several.
int g_draws = 0;

// Notification codes are numbered per control class, so the number alone is ambiguous: 1 is
// CBN_SELCHANGE from a list but another code from a button. The kind is therefore looked up first.
// An id with no control, such as IDCANCEL in a dialog without that button, stays '?' and falls
// through to the last line, where code 0 reads as CLICKED.
std::string CodeName(int id, int code, HWND dlg) {
  const HWND ctl = GetDlgItem(dlg, id);
  char cls = '?';
  if (ctl) {
    const auto& shown = platform::headless::Instance().controls[ctl];
    cls = shown.traits.kind == ControlKind::Edit           ? 'e'
          : shown.traits.kind == ControlKind::DropDownList ? 'l'
                                                           : 'b';
  }
  if (cls == 'e') {
    switch (code) {
      case EN_SETFOCUS: return "SETFOCUS";
      case EN_KILLFOCUS: return "KILLFOCUS";
      case EN_CHANGE: return "CHANGE";
    }
  }
  if (cls == 'l') {
    switch (code) {
      case CBN_SELCHANGE: return "SELCHANGE";
      case CBN_SETFOCUS: return "SETFOCUS";
      case CBN_KILLFOCUS: return "KILLFOCUS";
      case CBN_DROPDOWN: return "DROPDOWN";
      case CBN_CLOSEUP: return "CLOSEUP";
    }
  }
  return code == BN_CLICKED ? "CLICKED" : std::to_string(code);
}

// Writes each message to g_log before it calls the test's own hook, so whatever the hook sets off,
// nested notifications included, stands after the line that caused it.
BOOL CALLBACK LoggingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_log.push_back("init");
      return g_init ? g_init(dlg) : TRUE;
    case WM_COMMAND: {
      // The cast through 16 bits keeps the sign: an id word of 65535 reads as -1, the id the
      // static control has in its template.
      const int id = static_cast<std::int16_t>(wParam);
      const int code = HIWORD(lParam);
      // The window in the low word is the control's, or 0 for a command without one.
      EXPECT_EQ(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(LOWORD(lParam))), GetDlgItem(dlg, id));
      g_log.push_back("cmd " + std::to_string(id) + " " + CodeName(id, code, dlg));
      if (g_command) g_command(dlg, id, code);
      return TRUE;
    }
    case WM_HSCROLL: {
      // Here the window is in the high word and the position in the low one, the reverse of
      // WM_COMMAND above, where the window is low. Either way a handle has to fit in 16 bits to
      // survive the trip.
      const HWND bar = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(HIWORD(lParam)));
      g_log.push_back("hscroll " + std::to_string(GetDlgCtrlID(bar)) + " " + std::to_string(wParam) + " " +
                      std::to_string(LOWORD(lParam)));
      return TRUE;
    }
    case WM_CTLCOLOR:
      // The brush handle itself is the message's result, so it is squeezed into a BOOL and must
      // fit there.
      if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR) return static_cast<BOOL>(reinterpret_cast<std::uintptr_t>(g_barBrush));
      return FALSE;
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      EXPECT_EQ(wParam, dis->CtlID);
      EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_BUTTON));
      ++g_draws;
      // Fills the whole item with one plain colour, so that a test can check the first and the
      // last pixel of the surface. The brush lives for this one message only.
      const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(dis->hDC, &dis->rcItem, red);
      DeleteObject(red);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

using platform::DialogItemResource;
using platform::DialogResource;

// Every kind of control, in this (tab) order.
const DialogItemResource kAll[] = {
    {"COMBOBOX", 100, "", 10, 10, 100, 80, 0x50010003u},       // list, tab stop
    {"EDIT", 200, "", 10, 30, 40, 12, 0x50810000u},            // edit, tab stop, no auto scroll
    {"STATIC", -1, "label", 10, 50, 40, 8, 0x50020000u},       // never focused
    {"BUTTON", 201, "check", 10, 60, 60, 14, 0x50010003u},     // auto check box
    {"BUTTON", 202, "", 80, 60, 20, 20, 0x5001000Bu},          // owner-drawn
    {"SCROLLBAR", 203, "", 10, 80, 80, 10, 0x50000000u},       // no tab stop
    {"BUTTON", 204, "disabled", 10, 95, 40, 14, 0x58010000u},  // disabled push button
    {"BUTTON", 205, "push", 60, 95, 40, 14, 0x50010000u},
    {"EDIT", 206, "", 110, 30, 40, 12, 0x50810080u},  // ES_AUTOHSCROLL
};
// The last number is the length of kAll and has to change with it. The style holds WS_POPUP,
// WS_CAPTION, WS_SYSMENU and DS_MODALFRAME; the frame and the system menu are checked in the test
// of the traits.
const DialogResource kAllDialog{"all", 0x80C80080u, 20, 30, 160, 120, "Caption", kAll, 9};

// Two dialogs share this array. The edit must stay first, because kPlainDialog takes only the
// first item and so has neither a default button nor a button with the id of IDCANCEL.
const DialogItemResource kWithDefault[] = {
    {"EDIT", 300, "", 5, 5, 40, 12, 0x50810000u},
    {"BUTTON", 301, "go", 5, 20, 40, 14, 0x50010001u},  // default push button
    {"BUTTON", 2, "cancel", 50, 20, 40, 14, 0x50010000u},
};
const DialogResource kDefaultDialog{"default", 0x80C80080u, 0, 0, 100, 40, "", kWithDefault, 3};
const DialogResource kPlainDialog{"plain", 0x80C80080u, 0, 0, 100, 40, "", kWithDefault, 1};  // the edit alone

// Each test starts with an empty log and no answers of its own; its last step ends
// the dialog.
class DialogTest : public nkvl_test::DialogTest {
 protected:
  // The hooks are globals and outlive a test, and some capture locals of the test body by
  // reference. Clearing them here keeps a later test from calling into variables that are gone.
  void SetUp() override {
    g_log.clear();
    g_init = nullptr;
    g_command = nullptr;
    g_barBrush = nullptr;
    g_draws = 0;
    nkvl_test::DialogTest::SetUp();
  }
  // Returns what EndDialog was given, or -1 if no dialog could be made. It comes back only when
  // the dialog is over, so the steps for then() have to be queued before it is called.
  int run(const DialogResource& res) { return DialogBoxIndirect(nullptr, &res, owner, LoggingProc); }
  void logMark(const std::string& mark) { g_log.push_back(mark); }
};

TEST_F(DialogTest, MissingTemplatesAndControlsTheLayerLacksGiveMinusOne) {
  EXPECT_EQ(DialogBox(nullptr, "NoSuchTemplate", owner, LoggingProc), -1);
  EXPECT_EQ(DialogBoxIndirect(nullptr, nullptr, owner, LoggingProc), -1);
  // Style 4 is BS_RADIOBUTTON. The class name is a known one, so it is the button's style that
  // makes the creation fail. By then the procedure must have heard nothing and the owner must
  // still be enabled.
  const DialogItemResource radio[] = {{"BUTTON", 1, "radio", 0, 0, 10, 10, 0x50000004u}};
  const DialogResource bad{"bad", 0x80C80080u, 0, 0, 50, 50, "", radio, 1};
  EXPECT_EQ(run(bad), -1);
  EXPECT_TRUE(g_log.empty()) << "a dialog that could not be made got messages";
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(backend().dialogs.empty()) << "the half-made dialog stays";
}

TEST_F(DialogTest, TemplatesAreFoundByNameInAnyCase) {
  // EndDialog inside WM_INITDIALOG is enough to finish the dialog, so no step is queued. The
  // result 7 proves that the template was found, since a missing one gives -1.
  g_init = [](HWND dlg) {
    EndDialog(dlg, 7);
    return TRUE;
  };
  EXPECT_EQ(DialogBox(nullptr, "appabout", owner, LoggingProc), 7);
  EXPECT_EQ(DialogBox(nullptr, "AppPassword", owner, LoggingProc), 7);
}

TEST_F(DialogTest, DialogUnitsCaptionAndControlsAsTheViewIsTold) {
  // Base units that 4 and 8 do not divide make the rounding visible: 10 * 7 / 4 is 17.5 and must
  // come out as 17, 30 * 15 / 8 is 56.25 and must come out as 56.
  backend().baseUnits = SIZE{7, 15};
  RECT ownerRect;
  GetWindowRect(owner, &ownerRect);
  then([&](HWND dlg) {
    const auto& d = backend().dialogs[dlg];
    EXPECT_EQ(d.traits.caption, "Caption");
    EXPECT_TRUE(d.traits.modalFrame);
    EXPECT_TRUE(d.traits.systemMenu);
    EXPECT_EQ(d.traits.owner, owner);
    // 20, 30, 160 x 120 dialog units: x * 7 / 4, y * 15 / 8, from the owner's corner.
    EXPECT_EQ(d.traits.rect.left - ownerRect.left, 35);
    EXPECT_EQ(d.traits.rect.top - ownerRect.top, 56);
    EXPECT_EQ(d.traits.rect.right - d.traits.rect.left, 280);
    EXPECT_EQ(d.traits.rect.bottom - d.traits.rect.top, 225);
    // An ASSERT, because the loop below indexes nine controls.
    ASSERT_EQ(d.controls.size(), 9u);
    const ControlKind kinds[] = {ControlKind::DropDownList, ControlKind::Edit,     ControlKind::Text,
                                 ControlKind::CheckBox,     ControlKind::OwnerDrawn, ControlKind::ScrollBar,
                                 ControlKind::PushButton,   ControlKind::PushButton, ControlKind::Edit};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(backend().controls[d.controls[i]].traits.kind, kinds[i]) << i;
    const auto& edit = backend().controls[GetDlgItem(dlg, 200)].traits;
    EXPECT_EQ(edit.rect.left, 17);
    EXPECT_EQ(edit.rect.top, 56);
    EXPECT_EQ(edit.rect.right, 87);  // (10 + 40) * 7 / 4
    EXPECT_FALSE(edit.autoHScroll);
    EXPECT_TRUE(backend().controls[GetDlgItem(dlg, 206)].traits.autoHScroll);
    // The template's 0x08000000 bit, WS_DISABLED, has to arrive as a state of the control.
    EXPECT_FALSE(backend().controls[GetDlgItem(dlg, 204)].state.enabled);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, 205)), 205);
    // MapDialogRect must use the same scale and the same rounding as the template: 10 * 7 / 4
    // gives 17 and 60 * 15 / 8, which is 112.5, gives 112.
    RECT r{10, 20, 50, 60};
    MapDialogRect(dlg, &r);
    EXPECT_EQ(r.left, 17);
    EXPECT_EQ(r.bottom, 112);
    EndDialog(dlg, 3);
  });
  // EndDialog with 3 is the last act of the step, so this result also shows that the step ran to
  // its end.
  EXPECT_EQ(run(kAllDialog), 3);
}

// The owner takes no input while the dialog or a box over it is open: the icon's
// double click (SC_RESTORE) and its menu commands are dropped; after it, all works.
TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogAndItsBoxesRun) {
  // The owner starts as an icon, so that a restore which got through would show in IsIconic
  // afterwards.
  ShowWindow(owner, SW_SHOWMINIMIZED);
  then([&](HWND dlg) {
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_FALSE(backend().windows[owner].enabled);
    platform::events::SystemCommand(owner, SC_RESTORE);
    platform::events::MousePressed(owner, platform::events::Button::Left, 5, 5);
    platform::events::CloseRequested(owner);
    // The box disables the dialog and gives it back when it closes. It must not enable the
    // dialog's owner as well, because the dialog is still open over it.
    MessageBox(dlg, "box", "caption", MB_OK);
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(dlg)) << "the box gave its owner back";
    EndDialog(dlg, 1);
  });
  run(kPlainDialog);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(backend().windows[owner].enabled);
  EXPECT_TRUE(IsIconic(owner)) << "the double click on the icon restored the owner of an open dialog";
  ASSERT_EQ(backend().boxes.size(), 1u);
  EXPECT_FALSE(backend().boxes[0].ownerEnabled) << "a message box runs over a disabled owner";

  // Without a dialog the box has to disable the owner by itself and enable it again on return.
  MessageBox(owner, "alone", "caption", MB_OK);
  EXPECT_FALSE(backend().boxes[1].ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  platform::events::SystemCommand(owner, SC_RESTORE);
  MSG msg;
  // The same SC_RESTORE that was dropped before is now queued. It must be the first message out; a
  // mouse press or close request still waiting from the time of the dialog would come before it.
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
}

TEST_F(DialogTest, InitDialogTrueFocusesTheFirstTabStopFalseLeavesTheFocus) {
  then([&](HWND dlg) {
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 100));
    EXPECT_EQ(backend().dialogs[dlg].focus, GetDlgItem(dlg, 100));
    EndDialog(dlg, 0);
  });
  run(kAllDialog);
  // The focus is set after WM_INITDIALOG has returned TRUE, so its notification follows "init".
  // Nothing had the focus before, hence no KILLFOCUS.
  EXPECT_EQ(g_log, (std::vector<std::string>{"init", "cmd 100 SETFOCUS"}));

  g_log.clear();
  // With FALSE the dialog must keep the focus that the hook chose. Control 205 is a push button,
  // which reports no focus change, so the log ends at "init".
  g_init = [](HWND dlg) {
    SetFocus(GetDlgItem(dlg, 205));
    return FALSE;
  };
  then([&](HWND dlg) {
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 205));
    EndDialog(dlg, 0);
  });
  run(kAllDialog);
  EXPECT_EQ(g_log, (std::vector<std::string>{"init"}));
}

// Tab walks the tab stops in template order, skipping what takes no focus (the
// static, the scroll bar without a tab stop, the disabled button), and wraps.
TEST_F(DialogTest, TabAndShiftTabWalkTheTabStopsInTemplateOrder) {
  std::vector<int> forward, backward;
  // Each step sees what the key before it did, then presses the next.
  for (int i = 0; i <= 12; ++i)
    then([&, i](HWND dlg) {
      // Step i records the effect of the key pressed in step i - 1. Steps 1 to 6 therefore see the
      // six Tabs, and steps 7 to 12 the six Shift+Tabs. Six presses make one full round of the six
      // tab stops, so both walks start and end at 100.
      if (i > 0) (i <= 6 ? forward : backward).push_back(GetDlgCtrlID(GetFocus()));
      if (i < 12) backend().key(dlg, i < 6 ? DialogKey::Tab : DialogKey::BackTab);
      if (i == 12) EndDialog(dlg, 0);
    });
  run(kAllDialog);
  EXPECT_EQ(forward, (std::vector<int>{200, 201, 202, 205, 206, 100}));
  EXPECT_EQ(backward, (std::vector<int>{206, 205, 202, 201, 200, 100}));
  // Focus notifications: the list and edits report theirs; buttons none.
  ASSERT_GE(g_log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(g_log.begin(), g_log.begin() + 4),
            (std::vector<std::string>{"init", "cmd 100 SETFOCUS", "cmd 100 KILLFOCUS", "cmd 200 SETFOCUS"}));
}

TEST_F(DialogTest, ReturnEscapeAndCloseGiveTheirCommands) {
  struct Case {
    const char* name;
    const DialogResource* dialog;
    int focusId;  // 0: as WM_INITDIALOG leaves it
    // What the user does, run as the dialog's only step. It has to end the dialog by way of the
    // command it causes, as nothing else calls EndDialog here.
    std::function<void(HWND)> act;
    int result;
  } cases[] = {
      {"Return in the edit gives the default button", &kDefaultDialog, 0,
       [&](HWND d) { backend().key(d, DialogKey::Return); }, 301},
      {"Return on a push button gives that button", &kDefaultDialog, 2,
       [&](HWND d) { backend().key(d, DialogKey::Return); }, 2},
      {"Return without a default button gives IDOK", &kPlainDialog, 0,
       [&](HWND d) { backend().key(d, DialogKey::Return); }, IDOK},
      {"Escape gives IDCANCEL", &kDefaultDialog, 0, [&](HWND d) { backend().key(d, DialogKey::Escape); }, IDCANCEL},
      {"Escape without a cancel button gives IDCANCEL", &kPlainDialog, 0,
       [&](HWND d) { backend().key(d, DialogKey::Escape); }, IDCANCEL},
      {"the frame's close gives IDCANCEL", &kPlainDialog, 0, [&](HWND d) { platform::events::CloseRequested(d); },
       IDCANCEL},
      {"the system menu's close gives IDCANCEL", &kPlainDialog, 0,
       [&](HWND d) { platform::events::SystemCommand(d, SC_CLOSE); }, IDCANCEL},
      {"Space presses the focused push button", &kDefaultDialog, 301,
       [&](HWND d) { backend().key(d, DialogKey::Space); }, 301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_init = [&c](HWND dlg) {
      if (c.focusId) SetFocus(GetDlgItem(dlg, c.focusId));
      // FALSE keeps the focus just set. TRUE would move it to the first tab stop, the edit, and
      // the cases for a focused button would test the wrong control.
      return c.focusId == 0;
    };
    g_command = [](HWND dlg, int id, int code) {
      // The id of the command becomes the dialog's result, so run() tells which command came. The
      // check of the code is needed because the edit's focus notifications come through here too
      // and would end the dialog at once.
      if (code == BN_CLICKED) EndDialog(dlg, id);
    };
    then(c.act);
    EXPECT_EQ(run(*c.dialog), c.result);
  }
}

// A dialog whose window another client destroyed ends as if cancelled: its
// procedure hears IDCANCEL, and one that does not take it ends with IDCANCEL all
// the same, even while a box of its own runs over it.
TEST_F(DialogTest, ALostDialogEndsAsCancelled) {
  struct Case {
    const char* name;
    bool takesCancel;
    bool boxOverIt;
  } cases[] = {
      {"a dialog that takes Cancel", true, false},
      {"a dialog that ignores Cancel", false, false},
      {"a dialog lost under its own box", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, not for each case, and the count below needs a log that
    // holds one dialog only.
    g_log.clear();
    g_command = [&c](HWND dlg, int id, int) {
      // The 7 differs from IDCANCEL, so the result shows whether the procedure ended the dialog or
      // the dialog manager did.
      if (c.takesCancel && id == IDCANCEL) EndDialog(dlg, 7);
    };
    then([&](HWND dlg) {
      platform::events::DialogLost(dlg);
      // The box opens after the loss, in the same step. It has to return even so, or run() would
      // never come back.
      if (c.boxOverIt) MessageBox(dlg, "box", "caption", MB_OK);
    });
    EXPECT_EQ(run(kDefaultDialog), c.takesCancel ? 7 : IDCANCEL);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "cmd 2 CLICKED"), 1) << "the procedure did not hear Cancel once";
  }
}

// The notifications of each control, in order, as the user makes them.
TEST_F(DialogTest, EachControlNotifiesInItsOrder) {
  g_init = [](HWND dlg) {
    for (const char* item : {"zero", "one", "two"}) SendDlgItemMessage(dlg, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessage(dlg, 100, CB_SETCURSEL, 0, 0);  // no notification
    return TRUE;
  };
  // Written by the hook on each command of the check box, so it ends up with the state the last
  // one saw.
  int checkAtClick = -1;
  then([&](HWND dlg) {
    logMark("-- pick 2");
    backend().pick(GetDlgItem(dlg, 100), 2);
  });
  then([&](HWND dlg) {
    // Each step checks or follows up what the step before it did. Here the pick has already
    // changed the selection, so picking 2 again must open and close the list without a SELCHANGE.
    EXPECT_EQ(SendDlgItemMessage(dlg, 100, CB_GETCURSEL, 0, 0), 2);
    logMark("-- pick 2 again");
    backend().pick(GetDlgItem(dlg, 100), 2);
  });
  then([&](HWND dlg) {
    logMark("-- type");
    // Typing first moves the focus from the list to the edit. Each character is then a change of
    // its own, which gives two CHANGE lines for "ab".
    backend().type(GetDlgItem(dlg, 200), "ab");
  });
  then([&](HWND dlg) {
    logMark("-- check");
    // Set only now, so it does not run for the steps above. It reads the check from inside the
    // notification, which shows that the box toggles before it reports the click.
    g_command = [&](HWND d, int id, int) {
      if (id == 201) checkAtClick = static_cast<int>(SendDlgItemMessage(d, 201, BM_GETCHECK, 0, 0));
    };
    backend().click(GetDlgItem(dlg, 201));
  });
  then([&](HWND dlg) {
    logMark("-- Space on the check box");
    // The key goes to the dialog, not to a control; it reaches the check box because the click in
    // the previous step left the focus there.
    backend().key(dlg, DialogKey::Space);
  });
  then([&](HWND dlg) {
    logMark("-- push");
    backend().click(GetDlgItem(dlg, 205));
  });
  then([&](HWND dlg) { EndDialog(dlg, 0); });
  run(kAllDialog);
  const std::vector<std::string> expected = {
      "init", "cmd 100 SETFOCUS",
      "-- pick 2", "cmd 100 DROPDOWN", "cmd 100 SELCHANGE", "cmd 100 CLOSEUP",
      "-- pick 2 again", "cmd 100 DROPDOWN", "cmd 100 CLOSEUP",
      "-- type", "cmd 100 KILLFOCUS", "cmd 200 SETFOCUS", "cmd 200 CHANGE", "cmd 200 CHANGE",
      "-- check", "cmd 200 KILLFOCUS", "cmd 201 CLICKED",
      "-- Space on the check box", "cmd 201 CLICKED",
      "-- push", "cmd 205 CLICKED"};
  // Compares only as many lines as are expected, so later ones do not matter. The min keeps the
  // range inside a log that came out too short, and the comparison then fails instead of reading
  // past the end.
  EXPECT_EQ(std::vector<std::string>(g_log.begin(), g_log.begin() + std::min(g_log.size(), expected.size())),
            expected);
  EXPECT_EQ(checkAtClick, 0) << "Space toggled the check box back; the click before saw it set";
}

TEST_F(DialogTest, ControlStateReachesTheViewAndTheCheckToggles) {
  g_init = [](HWND dlg) {
    // The program's texts are code page 932 bytes. The view must get them as UTF-8, which is what
    // the step below compares with.
    SendDlgItemMessage(dlg, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\x83\x7E\x83\x6A"));  // ミニ
    SendDlgItemMessage(dlg, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
    SendDlgItemMessage(dlg, 100, CB_SETCURSEL, 1, 0);
    SendDlgItemMessage(dlg, 201, BM_SETCHECK, 1, 0);
    SetDlgItemText(dlg, 205, "\x90\xDD\x92\xE8");  // 設定
    return TRUE;
  };
  then([&](HWND dlg) {
    // A reference, so the check after CB_SETCURSEL sees the new state without another lookup.
    const auto& list = backend().controls[GetDlgItem(dlg, 100)].state;
    EXPECT_EQ(list.items, (std::vector<std::string>{"ミニ", "b"}));
    EXPECT_EQ(list.selection, 1);
    EXPECT_EQ(backend().controls[GetDlgItem(dlg, 201)].state.check, 1);
    EXPECT_EQ(backend().controls[GetDlgItem(dlg, 205)].state.text, "設定");
    // Index 5 is past the two items: the message fails and also clears the selection to -1, while
    // the items themselves stay.
    EXPECT_EQ(SendDlgItemMessage(dlg, 100, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(list.selection, -1);
    EXPECT_EQ(SendDlgItemMessage(dlg, 100, CB_GETCOUNT, 0, 0), 2);
    backend().click(GetDlgItem(dlg, 201));
  });
  then([&](HWND dlg) {
    EXPECT_EQ(IsDlgButtonChecked(dlg, 201), 0u);
    EXPECT_EQ(backend().controls[GetDlgItem(dlg, 201)].state.check, 0);
    EndDialog(dlg, 0);
  });
  run(kAllDialog);
}

// SetDlgItemInt raises the edit's change notification inside the call.
TEST_F(DialogTest, SetDlgItemIntNotifiesTheChangeInsideTheCall) {
  g_init = [](HWND dlg) {
    g_log.push_back("before");
    SetDlgItemInt(dlg, 200, 255, FALSE);
    g_log.push_back("after");
    // FALSE leaves the focus alone. With TRUE the first tab stop would report SETFOCUS and add a
    // line to the log.
    return FALSE;
  };
  then([&](HWND dlg) {
    EXPECT_EQ(backend().controls[GetDlgItem(dlg, 200)].state.text, "255");
    EndDialog(dlg, 0);
  });
  run(kAllDialog);
  EXPECT_EQ(g_log, (std::vector<std::string>{"init", "before", "cmd 200 CHANGE", "after"}));
}

TEST_F(DialogTest, GetDlgItemIntTakesDigitsOnly) {
  struct Case {
    const char* text;
    BOOL isSigned;
    // The value as a bit pattern, for signed reads too: -5 is expected as 4294967291. Text that is
    // refused gives 0, and only the ok flag sets it apart from a real zero. The limits are those
    // of 32 bits: 4294967295 passes unsigned and 4294967296 does not, while signed reads stop at
    // -2147483648.
    UINT value;
    BOOL ok;
  } cases[] = {
      {"255", FALSE, 255, TRUE},       {" 42 ", FALSE, 42, TRUE},     {"", FALSE, 0, FALSE},
      {"12a", FALSE, 0, FALSE},        {"abc", FALSE, 0, FALSE},      {"-5", FALSE, 0, FALSE},
      {"-5", TRUE, static_cast<UINT>(-5), TRUE}, {"+5", TRUE, 0, FALSE}, {"-", TRUE, 0, FALSE},
      {"4294967295", FALSE, 4294967295u, TRUE}, {"4294967296", FALSE, 0, FALSE},
      {"2147483648", TRUE, 0, FALSE},  {"-2147483648", TRUE, 0x80000000u, TRUE},
      {"1 2", FALSE, 0, FALSE},        {"\x82\x4F", FALSE, 0, FALSE},  // a full-width digit
  };
  then([&](HWND dlg) {
    for (const Case& c : cases) {
      SetDlgItemText(dlg, 200, c.text);
      // Neither TRUE nor FALSE, so a call that forgets to write the flag is noticed.
      BOOL ok = 7;
      EXPECT_EQ(GetDlgItemInt(dlg, 200, &ok, c.isSigned), c.value) << "'" << c.text << "' signed " << c.isSigned;
      EXPECT_EQ(ok, c.ok) << "'" << c.text << "' signed " << c.isSigned;
    }
    EndDialog(dlg, 0);
  });
  run(kAllDialog);
}

// WM_GETTEXT gives at most size - 1 bytes and never half a double-byte character;
// WM_SETTEXT keeps the whole text where typing stops at the edit's visible width.
TEST_F(DialogTest, TextsAreCutOnlyAtCharacterBoundaries) {
  then([&](HWND dlg) {
    const std::string text = "a\x83\x41\x83\x42";  // aアイ
    SetDlgItemText(dlg, 200, text.c_str());
    char out[8];
    struct Cut {
      int size;
      const char* expect;
    } cuts[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a\x83\x41"}, {5, "a\x83\x41"}, {6, "a\x83\x41\x83\x42"}};
    for (const Cut& c : cuts) {
      // The filler makes a write past the end visible. The largest size is 6, so out[c.size] stays
      // within the eight bytes.
      std::memset(out, 'x', sizeof out);
      const LRESULT n = SendDlgItemMessage(dlg, 200, WM_GETTEXT, static_cast<WPARAM>(c.size), reinterpret_cast<LPARAM>(out));
      EXPECT_STREQ(out, c.expect) << "size " << c.size;
      EXPECT_EQ(n, static_cast<LRESULT>(std::strlen(c.expect)));
      EXPECT_EQ(out[c.size], 'x') << "written past the size";
    }
    const std::string longText(40, '9');
    SetDlgItemText(dlg, 200, longText.c_str());
    EXPECT_EQ(SendDlgItemMessage(dlg, 200, WM_GETTEXTLENGTH, 0, 0), 40) << "WM_SETTEXT keeps the whole text";
    // Emptied first, so that the length read in the next step counts only what typing got in.
    SetDlgItemText(dlg, 200, "");
    backend().type(GetDlgItem(dlg, 200), longText);
  });
  then([&](HWND dlg) {
    // 40 dialog units at 8 px a base unit: 80 pixels, 76 inside the border, 9 digits of 8.
    EXPECT_EQ(SendDlgItemMessage(dlg, 200, WM_GETTEXTLENGTH, 0, 0), 9);
    backend().type(GetDlgItem(dlg, 206), std::string(40, '9'));
  });
  then([&](HWND dlg) {
    EXPECT_EQ(SendDlgItemMessage(dlg, 206, WM_GETTEXTLENGTH, 0, 0), 40) << "an auto-scrolling edit takes it all";
    // A character that code page 932 cannot hold reads as CHAR_UNMAPPABLE.
    backend().replaceText(GetDlgItem(dlg, 206), "aé");
  });
  then([&](HWND dlg) {
    char out[8];
    // The two UTF-8 bytes of the one unmappable character become a single 0xFF byte in what the
    // program reads.
    GetDlgItemText(dlg, 206, out, sizeof out);
    EXPECT_STREQ(out, "a\xFF");
    EXPECT_EQ(backend().controls[GetDlgItem(dlg, 206)].state.text, "aé") << "the view keeps what the user typed";
    EndDialog(dlg, 0);
  });
  run(kAllDialog);
}

// Every scroll code reaches the dialog as WM_HSCROLL (code, position | window << 16);
// the thumb moves only when the program sets the position.
TEST_F(DialogTest, ScrollBarsReportEachCodeAndMoveOnlyWhenTheProgramSays) {
  g_init = [](HWND dlg) {
    const HWND bar = GetDlgItem(dlg, 203);
    SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
    SetScrollPos(bar, SB_CTL, 100, TRUE);
    return FALSE;
  };
  then([&](HWND dlg) {
    const HWND bar = GetDlgItem(dlg, 203);
    // Runs through the codes 0 to 8. Only the two thumb codes, 4 and 5, carry a position; the 77
    // differs from the 100 set before, so a bar that moved by itself would show.
    for (int code = SB_LINEUP; code <= SB_ENDSCROLL; ++code)
      backend().scroll(bar, code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? 77 : 0);
  });
  then([&](HWND dlg) {
    const HWND bar = GetDlgItem(dlg, 203);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
    EXPECT_EQ(backend().controls[bar].state.pos, 100);
    // SetScrollPos returns the position before the call, here 100, and not the clamped one it
    // stores.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 300, TRUE), 100);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 255) << "clamped to the range";
    EXPECT_EQ(backend().controls[bar].state.pos, 255);
    int min = -1, max = -1;
    GetScrollRange(bar, SB_CTL, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 255);
    EndDialog(dlg, 0);
  });
  run(kAllDialog);
  std::vector<std::string> scrolls;
  // Focus notifications may stand between the scroll lines, so only those that begin with
  // "hscroll" are compared. They read as bar id, code and position.
  for (const std::string& line : g_log)
    if (line.rfind("hscroll", 0) == 0) scrolls.push_back(line);
  EXPECT_EQ(scrolls, (std::vector<std::string>{"hscroll 203 0 0", "hscroll 203 1 0", "hscroll 203 2 0",
                                               "hscroll 203 3 0", "hscroll 203 4 77", "hscroll 203 5 77",
                                               "hscroll 203 6 0", "hscroll 203 7 0", "hscroll 203 8 0"}));
}

// Once shown, the owner-drawn button is drawn through WM_DRAWITEM's DC on its own
// surface, and the scroll bar gets the colour of its WM_CTLCOLOR brush.
TEST_F(DialogTest, OwnerDrawingAndControlColours) {
  g_barBrush = CreateSolidBrush(RGB(0, 0, 255));
  then([&](HWND dlg) {
    const auto& drawn = backend().controls[GetDlgItem(dlg, 202)];
    ASSERT_NE(drawn.surface.pixels, nullptr);
    // 20 dialog units at a base width of 8 are 20 * 8 / 4 = 40 pixels.
    EXPECT_EQ(drawn.surface.width, 40);
    // Surface pixels are 0xRRGGBB, whereas RGB() puts red in the lowest byte. A missing swap would
    // show here as blue.
    EXPECT_EQ(drawn.surface.pixels[0], 0xFF0000u);
    EXPECT_EQ(drawn.surface.pixels[drawn.surface.width * drawn.surface.height - 1], 0xFF0000u);
    EXPECT_GE(drawn.presents, 1) << "the drawing did not reach the view";
    EXPECT_EQ(backend().controls[GetDlgItem(dlg, 203)].state.colour, 0x0000FFu);
    // The procedure answers FALSE for an edit, which must leave its colour unset and not turn it
    // black.
    EXPECT_EQ(backend().controls[GetDlgItem(dlg, 200)].state.colour, std::nullopt);
    // Drawing later through GetDC on the control reaches its surface too.
    const HDC dc = GetDC(GetDlgItem(dlg, 202));
    const RECT box{0, 0, 1, 1};
    const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &box, green);
    ReleaseDC(GetDlgItem(dlg, 202), dc);
    DeleteObject(green);
    EXPECT_EQ(drawn.surface.pixels[0], 0x00FF00u);
    EndDialog(dlg, 0);
  });
  run(kAllDialog);
  // One drawing for one showing: painting through GetDC must not ask the procedure to draw again.
  EXPECT_EQ(g_draws, 1);
  // Deleted only here, because the procedure can hand the brush out for as long as the dialog
  // runs.
  DeleteObject(g_barBrush);
}

TEST_F(DialogTest, DwlUserHoldsAPointerAndTheQuitMessageEndsTheDialog) {
  static int object;
  g_init = [](HWND dlg) {
    SetWindowLongPtr(dlg, DWL_USER, reinterpret_cast<LONG_PTR>(&object));
    return TRUE;
  };
  then([&](HWND dlg) {
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(dlg, DWL_USER)), &object);
    // No EndDialog follows: the quit message alone has to end the modal loop, and the result is
    // then 0. The code 5 must still reach the GetMessage call after run().
    PostQuitMessage(5);
  });
  EXPECT_EQ(run(kPlainDialog), 0);
  MSG msg;
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0)) << "the quit message is kept for the outer loop";
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_TRUE(backend().dialogs.empty());
}

TEST_F(DialogTest, TheFileDialogTakesOnlyAPathThatFitsWhole) {
  // Pairs of description and pattern, each ended by a NUL, with an empty string to close the list.
  // The second NUL at the end is the one the literal adds.
  const char filter[] = "\x83T\x83\x45\x83\x93\x83h\x83t\x83@\x83\x43\x83\x8B\0*.wav\0";  // サウンドファイル
  // Room for 15 bytes and the NUL. "/tmp/0123456.wav" has 16 bytes and is one too long, which must
  // leave the buffer empty and not hold a shortened path.
  char file[16];
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  struct Case {
    // The path the user picks, as UTF-8; nullopt stands for Cancel. Cancel and a failure both
    // return FALSE, and only the error code, 0 for Cancel, tells them apart.
    std::optional<std::string> answer;
    BOOL result;
    const char* file;
    DWORD error;
  } cases[] = {
      {"/tmp/a.wav", TRUE, "/tmp/a.wav", 0},
      {std::nullopt, FALSE, "", 0},
      {"/tmp/0123456.wav", FALSE, "", FNERR_BUFFERTOOSMALL},  // 16 bytes and the NUL
      {"/tmp/\xE2\x82\xAC.wav", FALSE, "", FNERR_INVALIDFILENAME},  // the euro sign
      {"/tmp/\xE3\x82\xA2.wav", TRUE, "/tmp/\x83\x41.wav", 0},   // ア
  };
  for (const Case& c : cases) {
    // Clears the path of the case before, which would otherwise pass for an answer when the call
    // writes nothing.
    file[0] = '\0';
    backend().fileAnswer = c.answer;
    EXPECT_EQ(GetOpenFileName(&ofn), c.result) << c.answer.value_or("cancel");
    EXPECT_STREQ(file, c.file);
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
  // Left by the last case, which succeeded: the file name starts after the five bytes of "/tmp/".
  EXPECT_EQ(ofn.nFileOffset, 5);
  ASSERT_FALSE(backend().fileDialogs.empty());
  const platform::FileDialogRequest& r = backend().fileDialogs[0];
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].first, "サウンドファイル");
  EXPECT_EQ(r.filters[0].second, "*.wav");
  EXPECT_TRUE(r.fileMustExist);
  EXPECT_TRUE(r.pathMustExist);
  // The buffer's 16 bytes less one for the NUL.
  EXPECT_EQ(r.maxBytes, 15u);
  EXPECT_EQ(r.directory, nkvl_test::TestWorkDir()) << "starts in the current directory";
  EXPECT_FALSE(r.tooLongText.empty());
  EXPECT_EQ(r.refusalCaption, "Windows Korvel");
  EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
