// The colour settings dialog through its real procedure and template on the
// headless back end, with a person's input laid out in steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "palette/APPALDLG.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "resources/texts.h"
#include "shell/NKVL.h"
#include "common/profile_keys.h"
#include "support/dialog_test.h"
#include "support/field.h"
#include "support/profile.h"
#include "support/temp_dir.h"
#include "support/test_window.h"

namespace {

using nkvl_test::kDefaultColorValue;
using profile::kSection;

constexpr int kList = 100, kSwatch = 101, kDefault = 102, kSet = 103;
constexpr int kBar = 201, kField = 301;  // red; green and blue follow

using Rgb = std::array<int, 3>;
constexpr Rgb kDefaultColour{KVLCR, KVLCG, KVLCB};

std::uint32_t Pixel(const Rgb& c) { return static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]); }
Rgb Slot(const AppPalette& p, int i) { return {p.NowUse[i].r, p.NowUse[i].g, p.NowUse[i].b}; }
Rgb Entry(const AppPalette& p, int i) {
  PALETTEENTRY e{};
  GetPaletteEntries(p.AppPal, static_cast<UINT>(i), 1, &e);
  return {e.peRed, e.peGreen, e.peBlue};
}
// On a palette display, palette entry i shows this colour.
void ExpectEntry(const AppPalette& p, int i, const Rgb& c) {
  if (!p.AppPal) return;
  EXPECT_EQ(Entry(p, i), c) << "palette entry " << i;
}

std::string Key(int slot) { return nkvl_test::SlotKey(profile::kColorKeyFormat, slot); }
std::string Stored(int slot) { return nkvl_test::ProfileValue(Key(slot), "<none>"); }

class ColourDialogTest : public nkvl_test::DialogTest {
 protected:
  // The object as the lock window makes it, after the profile has these colours.
  std::unique_ptr<AppPalette> Make(const std::vector<const char*>& stored = {}) {
    for (std::size_t i = 0; i < stored.size(); ++i) WriteProfileString(kSection, Key(static_cast<int>(i)).c_str(), stored[i]);
    const char* const names[3] = {texts::kColorNameHexagon, texts::kColorNameOctagon, texts::kColorNameMini};
    auto* set = new PaletteSet[3];
    for (int i = 0; i < 3; ++i) set[i] = PaletteSet{names[i], KVLCR, KVLCG, KVLCB};
    return std::make_unique<AppPalette>(nullptr, owner, kSection, set, 3);
  }

  const platform::ControlState& shown(HWND dlg, int id) { return backend().controls[GetDlgItem(dlg, id)].state; }

  // The one colour the whole swatch shows; nothing when it shows several.
  std::optional<std::uint32_t> swatch(HWND dlg) {
    const platform::SurfaceView& s = backend().controls[GetDlgItem(dlg, kSwatch)].surface;
    if (!s.pixels || s.width <= 0 || s.height <= 0) return std::nullopt;
    const std::uint32_t first = s.pixels[0];
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (s.pixels[y * s.stride + x] != first) return std::nullopt;
    return first & 0xFFFFFF;
  }

  // The number fields, the scroll bars and the swatch all show this colour.
  void expectShows(HWND dlg, const Rgb& c) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(shown(dlg, kField + k).text, std::to_string(c[k])) << "field " << kField + k;
      EXPECT_EQ(shown(dlg, kBar + k).pos, c[k]) << "bar " << kBar + k;
    }
    EXPECT_EQ(swatch(dlg), Pixel(c)) << "swatch";
  }
};

TEST_F(ColourDialogTest, OpensOnTheShownSlotWithColouredBarsAndTheListFocused) {
  auto pal = Make({"1,2,3", "4,5,6", "7,8,9"});
  then([&](HWND d) {
    EXPECT_EQ(backend().dialogs[d].traits.caption, "色調整");
    EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner takes input";
    const auto& list = shown(d, kList);
    EXPECT_EQ(list.items, (std::vector<std::string>{"Field 色(六角)", "Field 色(八角)", "Field 色(ミニ)"}));
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, kList));
    expectShows(d, {1, 2, 3});
    const std::uint32_t barColours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(shown(d, kBar + k).min, 0);
      EXPECT_EQ(shown(d, kBar + k).max, 255);
      EXPECT_EQ(shown(d, kBar + k).colour, barColours[k]) << "bar " << kBar + k;
      EXPECT_EQ(shown(d, kField + k).colour, std::nullopt) << "only the bars have brushes";
    }
    EXPECT_NE(pal->hbr, nullptr);
    backend().key(d, platform::events::DialogKey::Escape);
  });
  EXPECT_EQ(pal->ChangeDialog(), 0);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(backend().dialogs.empty());
  EXPECT_EQ(pal->hbr, nullptr) << "the brushes outlive the dialog";
  EXPECT_EQ(APDLG_LONG, reinterpret_cast<LONG_PTR>(pal.get()));
}

// Every scroll code on every channel, at and around the ends and the page limits,
// on a true-colour and a palette display: the channel, its field, its bar, the
// swatch and the palette entry follow; thumb tracking changes nothing until the
// thumb is released.
TEST_F(ColourDialogTest, ScrollStepsStayWithinTheChannel) {
  struct Row {
    int code, start, pos, after;
  };
  const Row rows[] = {
      {SB_LINEUP, 0, 0, 0},         {SB_LINEUP, 1, 0, 0},         {SB_LINEUP, 255, 0, 254},
      {SB_LINEDOWN, 255, 0, 255},   {SB_LINEDOWN, 254, 0, 255},   {SB_LINEDOWN, 0, 0, 1},
      {SB_PAGEUP, 15, 0, 15},       {SB_PAGEUP, 16, 0, 0},        {SB_PAGEUP, 17, 0, 1},
      {SB_PAGEUP, 255, 0, 239},     {SB_PAGEUP, 0, 0, 0},         {SB_PAGEDOWN, 239, 0, 255},
      {SB_PAGEDOWN, 240, 0, 240},   {SB_PAGEDOWN, 238, 0, 254},   {SB_PAGEDOWN, 0, 0, 16},
      {SB_PAGEDOWN, 255, 0, 255},   {SB_THUMBTRACK, 100, 200, 100}, {SB_THUMBPOSITION, 100, 200, 200},
      {SB_THUMBPOSITION, 9, 0, 0},  {SB_THUMBPOSITION, 9, 255, 255}, {SB_TOP, 100, 0, 100},
      {SB_BOTTOM, 100, 0, 100},     {SB_ENDSCROLL, 100, 0, 100},
  };
  for (const int caps : {0, RC_PALETTE}) {
    SCOPED_TRACE(caps ? "palette display" : "true-colour display");
    backend().caps = caps;
    auto pal = Make({"10,20,30", "4,5,6", "7,8,9"});
    Rgb want{10, 20, 30};
    for (int k = 0; k < 3; ++k) {
      for (const Row& row : rows) {
        const std::string trace = "channel " + std::to_string(k) + " code " + std::to_string(row.code) + " from " +
                                  std::to_string(row.start) + " pos " + std::to_string(row.pos);
        then([&, k, row](HWND d) { backend().replaceText(GetDlgItem(d, kField + k), std::to_string(row.start)); });
        then([&, k, row](HWND d) { backend().scroll(GetDlgItem(d, kBar + k), row.code, row.pos); });
        then([&, k, row, trace](HWND d) {
          SCOPED_TRACE(trace);
          want[static_cast<std::size_t>(k)] = row.after;
          ASSERT_EQ(Slot(*pal, 0), want);
          expectShows(d, want);
          ExpectEntry(*pal, 0, want);
        });
      }
    }
    then([&](HWND d) { backend().click(GetDlgItem(d, kSet)); });
    EXPECT_EQ(pal->ChangeDialog(), 1);
    EXPECT_EQ(Slot(*pal, 1), (Rgb{4, 5, 6}));
    EXPECT_EQ(Slot(*pal, 2), (Rgb{7, 8, 9}));
    if (HasFailure()) return;
  }
}

// What a number field takes: a number goes into the channel and its bar, text and
// an empty field change nothing, a number above 255 becomes 255 in the field too.
TEST_F(ColourDialogTest, NumberFieldsTakeNumbersAndClampAbove255) {
  struct Case {
    const char* name;
    std::string text;  // pasted over the field
    int after;
    std::string field;
  } cases[] = {
      {"a number", "77", 77, "77"},           {"zero", "0", 0, "0"},
      {"text", "ab", 40, "ab"},               {"empty", "", 40, ""},
      {"a sign", "-5", 40, "-5"},             {"above 255", "300", 255, "255"},
      {"just above", "256", 255, "255"},      {"255 itself", "255", 255, "255"},
  };
  auto pal = Make({"40,40,40", "4,5,6", "7,8,9"});
  for (const Case& c : cases) {
    then([&](HWND d) { backend().replaceText(GetDlgItem(d, kField + 1), "40"); });
    then([&](HWND d) { backend().replaceText(GetDlgItem(d, kField + 1), c.text); });
    then([&](HWND d) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Slot(*pal, 0), (Rgb{40, c.after, 40}));
      EXPECT_EQ(shown(d, kField + 1).text, c.field);
      EXPECT_EQ(shown(d, kBar + 1).pos, c.after);
      EXPECT_EQ(swatch(d), Pixel({40, c.after, 40}));
    });
  }
  // Typed one digit at a time: the third digit passes 255 and the field says so.
  then([&](HWND d) { backend().replaceText(GetDlgItem(d, kField), ""); });
  then([&](HWND d) { backend().type(GetDlgItem(d, kField), "99"); });
  then([&](HWND d) {
    EXPECT_EQ(pal->NowUse[0].r, 99);
    backend().type(GetDlgItem(d, kField), "9");
  });
  then([&](HWND d) {
    expectShows(d, {255, 255, 40});
    backend().click(GetDlgItem(d, kSet));
  });
  EXPECT_EQ(pal->ChangeDialog(), 1);
  EXPECT_EQ(Stored(0), "255,255,40");
}

// A click into a number field and typing at once: the list's loss of the focus
// refills the fields while the typed text is on its way, and the field then shows
// the typed number, as its channel and bar have it.
TEST_F(ColourDialogTest, TextTypedWhileTheFieldsAreRefilledIsWhatTheFieldShows) {
  auto pal = Make({"1,2,3", "4,5,6", "7,8,9"});
  then([&](HWND d) {
    ASSERT_EQ(GetFocus(), GetDlgItem(d, kList));
    backend().replaceText(GetDlgItem(d, kField), "40");
  });
  then([&](HWND d) {
    expectShows(d, {40, 2, 3});
    backend().click(GetDlgItem(d, IDCANCEL));
  });
  pal->ChangeDialog();
}

// The slot shown follows the list and survives the dialog, whether it ends with
// set, cancel or the frame's close; a list without a selection leaves the shown
// slot. Each round opens where the one before left the dialog.
TEST_F(ColourDialogTest, TheShownSlotFollowsTheListAndIsRemembered) {
  constexpr int kNoSelection = -1, kClose = -1;
  const struct {
    const char* what;
    int opensOn;
    Rgb opensShowing;
    int pick;  // the list item chosen, or kNoSelection: a notification with none
    int shownSlot;
    Rgb shows;
    int endWith;  // the button clicked, or kClose
    int result;
  } rounds[] = {
      {"the third slot, then cancel", 0, {1, 2, 3}, 2, 2, {7, 8, 9}, IDCANCEL, 0},
      {"the second slot, then set", 2, {7, 8, 9}, 1, 1, {4, 5, 6}, kSet, 1},
      {"no selection, then the close", 1, {4, 5, 6}, kNoSelection, 1, {4, 5, 6}, kClose, 0},
  };
  auto pal = Make({"1,2,3", "4,5,6", "7,8,9"});
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.what);
    then([&](HWND d) {
      EXPECT_EQ(shown(d, kList).selection, r.opensOn);
      expectShows(d, r.opensShowing);
      if (r.pick != kNoSelection) {
        backend().pick(GetDlgItem(d, kList), r.pick);
      } else {
        SendDlgItemMessage(d, kList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        platform::events::ListOpened(GetDlgItem(d, kList));
      }
    });
    then([&](HWND d) {
      EXPECT_EQ(pal->dlgnow, r.shownSlot);
      expectShows(d, r.shows);
      if (r.endWith == kClose) {
        platform::events::CloseRequested(d);
      } else {
        backend().click(GetDlgItem(d, r.endWith));
      }
    });
    EXPECT_EQ(pal->ChangeDialog(), r.result);
    EXPECT_EQ(pal->dlgnow, r.shownSlot);
    EXPECT_EQ(pal->status, r.result);
  }
}

// "Default" puts every slot back at once, swatch included; "Cancel" then brings
// back the colours and palette entries of the opening and writes nothing.
TEST_F(ColourDialogTest, DefaultThenCancelLeavesEverythingAsAtOpening) {
  for (const int caps : {0, RC_PALETTE}) {
    SCOPED_TRACE(caps ? "palette display" : "true-colour display");
    backend().caps = caps;
    auto pal = Make({"1,2,3", "4,5,6", "7,8,9"});
    const std::string before = nkvl_test::WinIni();
    then([&](HWND d) { backend().replaceText(GetDlgItem(d, kField), "50"); });
    then([&](HWND d) { backend().pick(GetDlgItem(d, kList), 1); });
    then([&](HWND d) { backend().scroll(GetDlgItem(d, kBar + 1), SB_PAGEDOWN); });
    then([&](HWND d) {
      EXPECT_EQ(Slot(*pal, 0), (Rgb{50, 2, 3}));
      EXPECT_EQ(Slot(*pal, 1), (Rgb{4, 21, 6}));
      ExpectEntry(*pal, 0, {50, 2, 3});
      backend().click(GetDlgItem(d, kDefault));
    });
    then([&](HWND d) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Slot(*pal, i), kDefaultColour) << "slot " << i;
        ExpectEntry(*pal, i, kDefaultColour);
      }
      expectShows(d, kDefaultColour);
      backend().click(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(pal->ChangeDialog(), 0);
    const Rgb opening[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Slot(*pal, i), opening[i]) << "slot " << i;
      ExpectEntry(*pal, i, opening[i]);
    }
    EXPECT_EQ(nkvl_test::WinIni(), before) << "cancel wrote the profile";
  }
}

TEST_F(ColourDialogTest, DefaultThenSetWritesTheDefaultForEverySlot) {
  auto pal = Make({"1,2,3", "4,5,6", "7,8,9"});
  then([&](HWND d) { backend().pick(GetDlgItem(d, kList), 2); });
  then([&](HWND d) { backend().click(GetDlgItem(d, kDefault)); });
  then([&](HWND d) { backend().click(GetDlgItem(d, kSet)); });
  EXPECT_EQ(pal->ChangeDialog(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Stored(i), kDefaultColorValue) << "key " << i;
}

// Set reads the three fields once more: a field without a number keeps its
// channel. The colours are applied to the palette and written.
TEST_F(ColourDialogTest, SetTakesTheFieldsAppliesAndWrites) {
  backend().caps = RC_PALETTE;
  auto pal = Make({"1,2,3", "4,5,6", "7,8,9"});
  then([&](HWND d) { backend().pick(GetDlgItem(d, kList), 2); });
  then([&](HWND d) { backend().replaceText(GetDlgItem(d, kField + 2), "99"); });
  then([&](HWND d) { backend().replaceText(GetDlgItem(d, kField + 1), "abc"); });
  then([&](HWND d) { backend().click(GetDlgItem(d, kSet)); });
  EXPECT_EQ(pal->ChangeDialog(), 1);
  EXPECT_EQ(Slot(*pal, 2), (Rgb{7, 8, 99}));
  ASSERT_NE(pal->AppPal, nullptr);
  ExpectEntry(*pal, 2, {7, 8, 99});
  EXPECT_EQ(Stored(0), "1,2,3");
  EXPECT_EQ(Stored(1), "4,5,6");
  EXPECT_EQ(Stored(2), "7,8,99");
}

// A set the profile refuses (here: a win.ini its owner made read-only) is said,
// naming the file and the reason; the colours hold for the run, the file is as it was.
TEST_F(ColourDialogTest, ASetTheProfileRefusesIsSaidAndTheColoursHoldForTheRun) {
  auto pal = Make({"1,2,3", "4,5,6", "7,8,9"});
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  chmod(ini.c_str(), 0400);
  const std::string before = nkvl_test::ReadFile(ini);
  backend().boxes.clear();
  then([&](HWND d) { backend().replaceText(GetDlgItem(d, kField), "200"); });
  then([&](HWND d) { backend().click(GetDlgItem(d, kSet)); });
  EXPECT_EQ(pal->ChangeDialog(), 1);
  EXPECT_EQ(Slot(*pal, 0), (Rgb{200, 2, 3}));
  EXPECT_EQ(nkvl_test::ReadFile(ini), before);
  ASSERT_EQ(backend().boxes.size(), 1u) << "one box, not one per colour";
  EXPECT_EQ(backend().boxes[0].caption, "色調整");
  EXPECT_EQ(backend().boxes[0].owner, owner);
  EXPECT_EQ(backend().boxes[0].text, "設定ファイル " + ini + " に保存できません(書き込みが許可されていません)。"
                                     "新しい色はこのプログラムを終了するまで使われますが、保存されていないため、"
                                     "次に起動したときは前の色に戻ります。");
}

// With no window handle left the dialog cannot be made: the unchanged colours are
// applied and written as after set.
TEST_F(ColourDialogTest, AFailedDialogAppliesAndWritesTheUnchangedColours) {
  auto pal = Make({"0, 255, 16", "4,5,6", "7,8,9"});
  ASSERT_EQ(Stored(0), "0, 255, 16");
  std::vector<HWND> filler;
  while (HWND w = nkvl_test::MakeTestWindow(1, 1)) filler.push_back(w);
  const int result = pal->ChangeDialog();
  for (HWND w : filler) DestroyWindow(w);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Slot(*pal, 0), (Rgb{0, 255, 16}));
  EXPECT_EQ(Stored(0), "0,255,16") << "the colours were not written";
  EXPECT_EQ(Stored(1), "4,5,6");
}

// Before the swatch's first owner-draw request of a dialog there is no recorded
// rectangle: the repaint fills the swatch's whole client area.
TEST_F(ColourDialogTest, RepaintWithoutARecordedRectangleFillsTheWholeSwatch) {
  auto pal = Make({"1,2,3", "4,5,6", "7,8,9"});
  then([&](HWND d) {
    const HWND sw = GetDlgItem(d, kSwatch);
    RECT client;
    GetClientRect(sw, &client);
    EXPECT_EQ(pal->ownrect.right - pal->ownrect.left, client.right) << "the owner draw recorded its rectangle";
    const HDC dc = GetDC(sw);
    const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &client, black);
    DeleteObject(black);
    ReleaseDC(sw, dc);
    pal->ownrect = RECT{};
    AppPalette::DrawColorView(pal.get(), sw);
    EXPECT_EQ(swatch(d), Pixel({1, 2, 3}));
    backend().click(GetDlgItem(d, IDCANCEL));
  });
  pal->ChangeDialog();
}

// The lock window's command opens the dialog over the disabled lock window.
TEST_F(ColourDialogTest, TheLockWindowsColourCommandOpensTheDialog) {
  WNDCLASS wc{};
  wc.lpfnWndProc = WNDPROC;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.lpszClassName = MainWindow::szClassName;
  RegisterClass(&wc);
  MainWindow w(0);
  bool opened = false;
  then([&](HWND d) {
    opened = backend().dialogs[d].traits.caption == "色調整";
    EXPECT_EQ(backend().dialogs[d].traits.owner, w.hWnd);
    EXPECT_FALSE(IsWindowEnabled(w.hWnd));
    backend().replaceText(GetDlgItem(d, kField + 2), "200");
  });
  then([&](HWND d) { backend().click(GetDlgItem(d, kSet)); });
  EXPECT_EQ(SendMessage(w.hWnd, WM_SYSCOMMAND, SM_Color, 0), 0);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(IsWindowEnabled(w.hWnd));
  EXPECT_EQ(Stored(0), "255,136,200");
  EXPECT_EQ(w.appPalette->GetRGB(0), PALETTERGB(255, 136, 200)) << "the next wave's colour";
  DestroyWindow(w.hWnd);
}

}  // namespace
