// The About box and the password dialog through their real procedures and
// templates, on the headless back end, with a person's input laid out in steps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "dialogs/NKVLDLG.h"
#include "support/dialog_test.h"

namespace {

using platform::events::DialogKey;

// A test queues its steps with then before it calls Execute, because Execute returns only once the
// dialog has ended. The steps get the dialog's handle, and one of them has to end the dialog.
class SmallDialogsTest : public nkvl_test::DialogTest {
 public:
  // In the password dialog 101 is the edit, IDOK the button that sets and 102 the one that saves.
  HWND edit(HWND dlg) { return GetDlgItem(dlg, 101); }
  // The text comes back as UTF-8, while the buffer given to Execute holds code page 932 bytes: パス
  // here is 83 70 83 58 there.
  std::string shown(HWND ctl) { return backend().controls[ctl].state.text; }
};

// The outcome table: what Execute gives and what becomes of the password.
TEST_F(SmallDialogsTest, PasswordDialogOutcomes) {
  // The longest password that fits: 99 bytes and the terminator fill the char[100] below exactly.
  const std::string pw99(99, 'p');
  // Execute gives 1 for a save and 0 for both a set and a cancel, so only the text left in the
  // buffer tells those two apart.
  struct Case {
    const char* name;
    std::string before;
    std::function<void(SmallDialogsTest&, HWND)> act;
    int result;
    std::string after;
  } cases[] = {
      {"set with a new text", "old",
       [](SmallDialogsTest& t, HWND d) {
         t.backend().replaceText(t.edit(d), "new");
         // The click is a step of its own, run after this one has returned; d is captured by value
         // because the parameter is gone by then.
         t.backend().then([&t, d] { t.backend().click(GetDlgItem(d, IDOK)); });
       },
       0, "new"},
      {"save with a new text", "old",
       [](SmallDialogsTest& t, HWND d) {
         // Goes in as UTF-8 and must come back as two double-byte characters, 83 4A and 83 69.
         t.backend().replaceText(t.edit(d), "カナ");
         t.backend().then([&t, d] { t.backend().click(GetDlgItem(d, 102)); });
       },
       1, "\x83J\x83i"},
      {"Return in the edit sets", "old",
       [](SmallDialogsTest& t, HWND d) {
         t.backend().replaceText(t.edit(d), "typed");
         // Return takes the path of the set button, hence 0 and not the 1 of a save.
         t.backend().then([&t, d] { t.backend().key(d, DialogKey::Return); });
       },
       0, "typed"},
      {"Escape after editing changes nothing", "old",
       [](SmallDialogsTest& t, HWND d) {
         // The edit holds the new text while the buffer must still read "old", so the dialog may
         // copy the text out only on a set or a save.
         t.backend().replaceText(t.edit(d), "other");
         t.backend().then([&t, d] { t.backend().key(d, DialogKey::Escape); });
       },
       0, "old"},
      {"the frame's close changes nothing", "old",
       [](SmallDialogsTest& t, HWND d) {
         t.backend().replaceText(t.edit(d), "other");
         t.backend().then([d] { platform::events::CloseRequested(d); });
       },
       0, "old"},
      {"an empty text sets the empty password", "old",
       [](SmallDialogsTest& t, HWND d) {
         // Empty is a valid password here: it replaces the old one and is not taken as a cancel.
         t.backend().replaceText(t.edit(d), "");
         t.backend().then([&t, d] { t.backend().click(GetDlgItem(d, IDOK)); });
       },
       0, ""},
      {"a 99-byte password comes back from a set without editing", pw99,
       [](SmallDialogsTest& t, HWND d) { t.backend().click(GetDlgItem(d, IDOK)); }, 0, pw99},
      // 98 bytes and a double-byte character: the cut at 99 bytes keeps it out whole.
      {"a longer text is cut before a double-byte character", "old",
       [](SmallDialogsTest& t, HWND d) {
         // In code page 932 this is 98 + 2 + 1 = 101 bytes. Byte 99 would be the lead byte 83
         // without its trail byte, so the result ends at 98, and the z must not move up into the
         // free place.
         t.backend().replaceText(t.edit(d), std::string(98, 'a') + "ア" + "z");
         t.backend().then([&t, d] { t.backend().click(GetDlgItem(d, IDOK)); });
       },
       0, std::string(98, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PasswordDialog dialog(nullptr, owner);
    char pass[100];
    std::strcpy(pass, c.before.c_str());
    // The step refers to c and d's dialog only while Execute runs, within the same turn of the
    // loop, so capturing by reference holds.
    then([&](HWND d) {
      EXPECT_EQ(backend().dialogs[d].traits.caption, "Korvel パスワード設定");
      c.act(*this, d);
    });
    EXPECT_EQ(dialog.Execute(pass), c.result);
    EXPECT_EQ(std::string(pass), c.after);
    EXPECT_TRUE(backend().dialogs.empty()) << "the dialog stays";
  }
}

TEST_F(SmallDialogsTest, PasswordDialogShowsThePasswordInClearToThePersonOnly) {
  PasswordDialog dialog(nullptr, owner);
  // Each hex escape ends by itself, since p and X are no hex digits; a trail byte such as A would
  // be read as part of the escape.
  char pass[100] = "\x83p\x83X";  // パス
  then([&](HWND d) {
    EXPECT_EQ(shown(edit(d)), "パス");
    EXPECT_EQ(GetFocus(), edit(d)) << "the edit, the first tab stop, has the focus";
    EXPECT_FALSE(backend().controls[edit(d)].state.inputMethod);
    EXPECT_TRUE(backend().controls[edit(d)].state.secret) << "other programs may take it from a selection";
    EXPECT_EQ(shown(GetDlgItem(d, IDOK)), "設定");
    EXPECT_EQ(shown(GetDlgItem(d, 102)), "保存");
    backend().key(d, DialogKey::Escape);
  });
  EXPECT_EQ(dialog.Execute(pass), 0);

  // The same dialog object runs again with another buffer and must show that buffer's text,
  // nothing left from the first run.
  char none[100] = "";
  then([&](HWND d) {
    EXPECT_EQ(shown(edit(d)), "");
    backend().key(d, DialogKey::Escape);
  });
  dialog.Execute(none);
}

TEST_F(SmallDialogsTest, SaveAfterAnEarlierSetSavesTheSetValue) {
  PasswordDialog dialog(nullptr, owner);
  char pass[100] = "first";
  then([&](HWND d) {
    backend().replaceText(edit(d), "second");
    backend().then([&, d] { backend().click(GetDlgItem(d, IDOK)); });
  });
  ASSERT_EQ(dialog.Execute(pass), 0);
  // This run saves without touching the edit, so "second" can only come from the buffer that the
  // first run filled.
  then([&](HWND d) {
    EXPECT_EQ(shown(edit(d)), "second");
    backend().click(GetDlgItem(d, 102));
  });
  EXPECT_EQ(dialog.Execute(pass), 1);
  EXPECT_STREQ(pass, "second");
}

// A character code page 932 cannot hold could never be typed at the lock: the
// dialog says so, stays open and keeps the old password.
TEST_F(SmallDialogsTest, TextCodePage932CannotHoldIsRefused) {
  PasswordDialog dialog(nullptr, owner);
  char pass[100] = "old";
  int boxes = 0;
  HWND shownDialog = nullptr;
  then([&](HWND d) {
    shownDialog = d;
    backend().replaceText(edit(d), "caf\xC3\xA9");  // café
    backend().then([&, d] { backend().click(GetDlgItem(d, 102)); });
    // Runs after the click on save, when the refusal has had its effect. The Escape at its end is
    // what ends Execute, so the 0 below is the cancel's result.
    backend().then([&, d] {
      boxes = static_cast<int>(backend().boxes.size());
      EXPECT_EQ(backend().topDialog(), d) << "the refusal closed the dialog";
      backend().key(d, DialogKey::Escape);
    });
  });
  EXPECT_EQ(dialog.Execute(pass), 0);
  EXPECT_STREQ(pass, "old");
  ASSERT_EQ(boxes, 1);
  EXPECT_EQ(backend().boxes[0].owner, shownDialog) << "the box belongs to the dialog";
  EXPECT_NE(backend().boxes[0].text.find("パスワード"), std::string::npos);
  EXPECT_EQ(pwinfo.save, 0) << "a refused save counts as none";
}

// The About box closes with OK and Return only: Escape and the close give IDCANCEL,
// which it does not take.
TEST_F(SmallDialogsTest, AboutBoxClosesWithOkAndReturnOnly) {
  AboutDialog about(nullptr, owner);
  struct Case {
    const char* name;
    std::function<void(SmallDialogsTest&, HWND)> close;
  } cases[] = {
      {"OK", [](SmallDialogsTest& t, HWND d) { t.backend().click(GetDlgItem(d, IDOK)); }},
      {"Return", [](SmallDialogsTest& t, HWND d) { t.backend().key(d, DialogKey::Return); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts false and is set only by the inner step, so a dialog that ended too early fails the
    // test even if that step never runs.
    bool stayed = false;
    then([&](HWND d) {
      const auto& shownDialog = backend().dialogs[d];
      EXPECT_EQ(shownDialog.traits.caption, "Windows K.V.L について");
      ASSERT_EQ(shownDialog.controls.size(), 5u);
      // The controls are taken by position, the icon first and the texts after it, so a new order
      // in the template breaks these checks.
      const auto& icon = backend().controls[shownDialog.controls[0]];
      EXPECT_EQ(icon.traits.kind, platform::ControlKind::Icon);
      ASSERT_NE(icon.traits.icon, nullptr) << "the program's icon";
      EXPECT_EQ(shown(shownDialog.controls[1]), "Windows Korvel");
      EXPECT_FALSE(shown(shownDialog.controls[2]).empty());
      EXPECT_FALSE(shown(shownDialog.controls[3]).empty());
      EXPECT_TRUE(backend().controls[GetDlgItem(d, IDOK)].traits.defaultButton);
      backend().key(d, DialogKey::Escape);
      platform::events::CloseRequested(d);
      // The check waits for the next step, so that both the Escape and the close request before it
      // could have taken effect. Only then is the dialog ended in the way under test.
      backend().then([&, d] {
        stayed = backend().topDialog() == d;
        c.close(*this, d);
      });
    });
    about.Execute();
    EXPECT_TRUE(stayed) << "Escape or the close ended the About box";
    EXPECT_TRUE(backend().dialogs.empty());
  }
}

}  // namespace
