// The window manager: handles, show states, the queue, the default procedure and
// the system menu.
#include <cstdlib>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/crt/random.h"
#include "platform/core/events.h"
#include "platform/core/user/window_registry.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"

namespace {

std::vector<MSG> g_log;

LRESULT CALLBACK LoggingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  g_log.push_back(MSG{h, msg, w, l, 0, {}});
  return DefWindowProc(h, msg, w, l);
}

HWND MakeWindow(DWORD style = WS_POPUP | WS_SYSMENU, DWORD exStyle = 0) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LoggingProc;
  wc.cbWndExtra = 8;
  wc.lpszClassName = "Logging";
  RegisterClass(&wc);  // already registered after the first call of a test
  return CreateWindowEx(exStyle, "logging", "title", style, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

bool Saw(UINT msg) {
  for (const MSG& m : g_log)
    if (m.message == msg) return true;
  return false;
}

TEST(Windows, HandlesAreNeverMarkerValuesAndKeepStyles) {
  const DWORD style = 0xB0080000u;
  HWND h = MakeWindow(style, WS_EX_TOPMOST);
  ASSERT_NE(h, nullptr);
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(h), 1u);
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(GetDesktopWindow()), 1u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), style);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)), WS_EX_TOPMOST);
  EXPECT_TRUE(IsIconic(h));  // WS_MINIMIZE | WS_VISIBLE: shown as an icon
  RECT r;
  GetWindowRect(GetDesktopWindow(), &r);
  EXPECT_EQ(r.right - r.left, 1024);
  EXPECT_EQ(r.bottom - r.top, 768);
}

TEST(Windows, ExtraBytesReadZeroUntilSetAndRejectOutOfRange) {
  HWND h = MakeWindow();
  EXPECT_EQ(GetWindowLongPtr(h, 0), 0);
  SetWindowLongPtr(h, 0, 0x1234);
  EXPECT_EQ(GetWindowLongPtr(h, 0), 0x1234);
  EXPECT_EQ(GetWindowLong(h, 6), 0);  // 4 bytes at 6 would pass the 8 extra bytes
  EXPECT_EQ(SetWindowLong(h, 6, 9), 0);
  EXPECT_EQ(GetWindowLongPtr(nullptr, 0), 0);
}

TEST(Windows, ShowStatesFollowTheBackEnd) {
  HWND h = MakeWindow(WS_POPUP | WS_SYSMENU | WS_VISIBLE | WS_MINIMIZE);
  ASSERT_TRUE(IsIconic(h));
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_EQ(platform::headless::Instance().windows[h].state, platform::WindowState::Restored);
  ShowWindow(h, SW_SHOWMINIMIZED);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_EQ(platform::headless::Instance().windows[h].state, platform::WindowState::Iconic);
}

// The core decides what a lock is: a topmost popup that covers the whole desktop.
TEST(Windows, ALockIsATopmostPopupCoveringTheDesktop) {
  struct Case {
    DWORD style, exStyle;
    int width, height;
    bool lock;
  } cases[] = {
      {WS_POPUP, WS_EX_TOPMOST, 1024, 768, true},
      {WS_POPUP, WS_EX_TOPMOST | WS_EX_TRANSPARENT, 1280, 1024, true},
      {WS_POPUP, 0, 1024, 768, false},
      {WS_POPUP, WS_EX_TOPMOST, 1024, 767, false},
      {0, WS_EX_TOPMOST, 1024, 768, false},
  };
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "LockShape";
  RegisterClass(&wc);
  for (const Case& c : cases) {
    HWND h = CreateWindowEx(c.exStyle, "LockShape", "", c.style | WS_VISIBLE | WS_MINIMIZE, 0, 0, c.width, c.height,
                            nullptr, nullptr, nullptr, nullptr);
    auto& shown = platform::headless::Instance().windows[h];
    EXPECT_EQ(shown.traits.lock, c.lock) << c.width << "x" << c.height << " ex " << c.exStyle;
    EXPECT_EQ(shown.traits.transparent, (c.exStyle & WS_EX_TRANSPARENT) != 0);
    ShowWindow(h, SW_RESTORE);
    EXPECT_EQ(shown.locked, c.lock);
    ShowWindow(h, SW_SHOWMINIMIZED);
    EXPECT_FALSE(shown.locked);
    DestroyWindow(h);
  }
}

// A lock that cannot be had leaves the window an icon, and the core tells the
// user why in the program's language, under the window's title. A restore of the
// icon comes as a system command through the queue.
TEST(Windows, ARefusedLockStaysAnIconAndSaysWhy) {
  struct Case {
    platform::LockFailure failure;
    const char* text;
  } cases[] = {
      {platform::LockFailure::KeyboardBusy, "画面をロックできません。ほかのプログラムがキーボードを使用中です。"},
      {platform::LockFailure::PointerBusy, "画面をロックできません。ほかのプログラムがマウスを使用中です。"},
      {platform::LockFailure::Refused, "画面をロックできません。X サーバーが入力の独占を認めませんでした。"},
      {platform::LockFailure::Unsupported,
       "画面をロックできません。ロックできるのは X11 のセッションだけです (Wayland "
       "のセッションでは、ほかのプログラムの入力を止められません)。"},
  };
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Refused";
  RegisterClass(&wc);
  auto& backend = platform::headless::Instance();
  HWND h = CreateWindowEx(WS_EX_TOPMOST, "Refused", "Windows K.V.L", WS_POPUP | WS_VISIBLE | WS_MINIMIZE, 0, 0, 1024,
                          768, nullptr, nullptr, nullptr, nullptr);
  const auto restoreFromIcon = [&] {
    PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    DispatchMessage(&msg);
  };
  for (const Case& c : cases) {
    backend.lockFailure = c.failure;
    backend.boxes.clear();
    restoreFromIcon();
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(backend.anyLocked());
    ASSERT_EQ(backend.boxes.size(), 1u);
    EXPECT_EQ(backend.boxes[0].text, c.text);
    EXPECT_EQ(backend.boxes[0].caption, "Windows Korvel");  // the program's title
    EXPECT_EQ(backend.boxes[0].owner, h);
  }
  backend.lockFailure = platform::LockFailure::None;
  restoreFromIcon();
  EXPECT_TRUE(backend.anyLocked());
  EXPECT_EQ(backend.locksTaken, 1);
  DestroyWindow(h);
}

// A lock refused while the program is still starting (-o, before its message
// loop) shows no box that would wait for a person: the reason goes to stderr and
// the program's loop ends at once with exit code 1.
TEST(Windows, ARefusedLockAtTheStartEndsTheProgramWithTheReasonOnStderr) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "RefusedAtStart";
  RegisterClass(&wc);
  auto& backend = platform::headless::Instance();
  HWND h = CreateWindowEx(WS_EX_TOPMOST, "RefusedAtStart", "Windows K.V.L", WS_POPUP | WS_VISIBLE | WS_MINIMIZE, 0,
                          0, 1024, 768, nullptr, nullptr, nullptr, nullptr);
  backend.lockFailure = platform::LockFailure::Unsupported;
  setenv("LC_ALL", "ja_JP.UTF-8", 1);  // the program's text; the English one is the terminal test's
  testing::internal::CaptureStderr();
  ShowWindow(h, SW_RESTORE);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("LC_ALL");
  backend.lockFailure = platform::LockFailure::None;
  EXPECT_TRUE(IsIconic(h));
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(err, "画面をロックできません。ロックできるのは X11 のセッションだけです (Wayland "
                 "のセッションでは、ほかのプログラムの入力を止められません)。\n");
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
  }
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 1u);
  DestroyWindow(h);
}

// The back end reports a new desktop size (the root grew, a monitor came): the
// core moves its lock windows over the whole new desktop and repaints them;
// other windows stay. A second report of the same size changes nothing.
TEST(Windows, LockWindowsFollowTheDesktopWhenItChanges) {
  auto& backend = platform::headless::Instance();
  // MakeWindow's windows are 640 x 480: on a desktop of that size a topmost one locks.
  backend.desktop = RECT{0, 0, 640, 480};
  HWND lock = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND plain = MakeWindow(WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(backend.windows[lock].traits.lock);
  ASSERT_FALSE(backend.windows[plain].traits.lock);

  backend.desktop = RECT{0, 0, 1920, 1200};
  const int presents = backend.presents;
  platform::events::DesktopChanged();
  RECT r;
  GetWindowRect(lock, &r);
  EXPECT_EQ(r.right, 1920);
  EXPECT_EQ(r.bottom, 1200);
  EXPECT_EQ(backend.windows[lock].surface.width, 1920);
  EXPECT_EQ(backend.windows[lock].surface.height, 1200);
  EXPECT_EQ(backend.presents, presents + 1) << "the grown lock window is not repainted";
  GetWindowRect(plain, &r);
  EXPECT_EQ(r.right, 640);

  const std::uint32_t* pixels = backend.windows[lock].surface.pixels;
  platform::events::DesktopChanged();
  EXPECT_EQ(backend.windows[lock].surface.pixels, pixels) << "the same size made a new surface";
  EXPECT_EQ(backend.presents, presents + 1);
  for (HWND h : {lock, plain}) DestroyWindow(h);
}

// A window without background is refilled from the desktop at every restore, so it
// holds no pixels while iconic; one with a background keeps its own.
TEST(Windows, AWindowWithoutBackgroundHoldsPixelsOnlyWhileNotIconic) {
  auto& backend = platform::headless::Instance();
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "with background" : "without background");
    backend.desktop = RECT{0, 0, 1024, 768};
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = background ? brush : nullptr;
    wc.lpszClassName = background ? "Painted" : "Bare";
    RegisterClass(&wc);
    HWND h = CreateWindowEx(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE | WS_MINIMIZE, 0, 0, 1024, 768,
                            nullptr, nullptr, nullptr, nullptr);
    const auto shown = [&] { return backend.windows[h].surface; };
    EXPECT_EQ(shown().pixels != nullptr, background) << "created iconic";

    ShowWindow(h, SW_RESTORE);
    ASSERT_NE(shown().pixels, nullptr);
    EXPECT_EQ(shown().width, 1024);
    HDC dc = GetDC(h);
    HBRUSH dot = CreateSolidBrush(RGB(9, 8, 7));
    const RECT at{5, 6, 6, 7};
    FillRect(dc, &at, dot);
    DeleteObject(dot);
    ReleaseDC(h, dc);
    ShowWindow(h, SW_SHOWMINIMIZED);
    EXPECT_EQ(shown().pixels != nullptr, background);
    if (background) {
      EXPECT_EQ(shown().pixels[6 * 1024 + 5], 0x090807u);
    }

    backend.lockFailure = platform::LockFailure::KeyboardBusy;
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_EQ(shown().pixels != nullptr, background) << "a refused lock keeps no pixels";
    backend.lockFailure = platform::LockFailure::None;

    // The size follows the desktop while iconic; the pixels come at the restore.
    backend.desktop = RECT{0, 0, 1280, 1024};
    platform::events::DesktopChanged();
    ShowWindow(h, SW_RESTORE);
    ASSERT_NE(shown().pixels, nullptr);
    EXPECT_EQ(shown().width, 1280);
    EXPECT_EQ(shown().height, 1024);
    EXPECT_EQ(shown().pixels[6 * 1280 + 5], background ? 0x090807u : 0u);
    DestroyWindow(h);
  }
  backend.desktop = RECT{0, 0, 1024, 768};
  DeleteObject(brush);
}

// Windows, menus, icons and cursors share one table of 16-bit handles.
TEST(Handles, AStaleHandleNeverReachesANewWindowAndValuesStayIn16Bits) {
  HWND first = MakeWindow();
  DestroyWindow(first);
  std::vector<HWND> live;
  for (int cycle = 0; cycle < 5000; ++cycle) {
    HWND h = MakeWindow();
    ASSERT_NE(h, nullptr);
    const auto v = reinterpret_cast<std::uintptr_t>(h);
    ASSERT_GT(v, 1u);
    ASSERT_LT(v, 0x10000u);
    ASSERT_NE(h, first) << "a destroyed window's handle came back after " << cycle << " creations";
    if (cycle % 100 == 0) {
      live.push_back(h);  // some stay, so slots are reused around them
    } else {
      DestroyWindow(h);
    }
  }
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(PostMessage(first, WM_USER, 0, 0));
  EXPECT_EQ(GetWindowLongPtr(first, 0), 0);
  for (HWND h : live) EXPECT_TRUE(IsWindow(h));
  // A handle of another kind is no window, and a window is no menu.
  HWND h = live.front();
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(GetSystemMenu(h, FALSE))));
  EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(h)), -1);
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(LoadCursor(nullptr, IDC_ARROW))));
  for (HWND l : live) DestroyWindow(l);
}

TEST(Queue, PostedMessagesComeInOrderThenQuit) {
  HWND h = MakeWindow();
  PostMessage(h, WM_USER + 1, 10, 20);
  PostMessage(h, WM_USER + 2, 0, 0);
  PostQuitMessage(3);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(m.wParam, 10u);
  EXPECT_EQ(m.lParam, 20);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(std::uintptr_t{999}), WM_USER, 0, 0));
}

// Everything queued until the quit message: message and wParam of each, in order.
std::vector<std::pair<UINT, WPARAM>> Drain() {
  PostQuitMessage(0);
  std::vector<std::pair<UINT, WPARAM>> got;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) got.emplace_back(m.message, m.wParam);
  return got;
}

TEST(Queue, PressesBeyondABacklogOfTwoAreDroppedAndTypedCharactersNever) {
  HWND h = MakeWindow();
  HWND other = MakeWindow();
  EXPECT_TRUE(PostMessage(h, WM_LBUTTONDOWN, 1, 0));
  EXPECT_TRUE(PostMessage(h, WM_CHAR, 'a', 0));
  EXPECT_TRUE(PostMessage(h, WM_LBUTTONUP, 0, 0));  // only presses count
  EXPECT_TRUE(PostMessage(other, WM_RBUTTONDOWN, 2, 0));
  EXPECT_FALSE(PostMessage(h, WM_MBUTTONDOWN, 3, 0)) << "every window's presses delay the program";
  for (int i = 0; i < 2000; ++i) {
    EXPECT_FALSE(PostMessage(h, WM_LBUTTONDOWN, 4, 0));
    if (i % 100 == 0) {
      EXPECT_TRUE(PostMessage(h, WM_CHAR, 'b', 0));
    }
  }
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // the first press: its wave plays
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_TRUE(PostMessage(h, WM_MBUTTONDOWN, 5, 0)) << "room for one more";
  EXPECT_FALSE(PostMessage(h, WM_MBUTTONDOWN, 6, 0));
  for (const char c : std::string("pw\r")) EXPECT_TRUE(PostMessage(h, WM_CHAR, static_cast<WPARAM>(c), 0));

  std::vector<std::pair<UINT, WPARAM>> expected = {{WM_CHAR, 'a'}, {WM_LBUTTONUP, 0}, {WM_RBUTTONDOWN, 2}};
  for (int i = 0; i < 20; ++i) expected.emplace_back(WM_CHAR, 'b');
  expected.emplace_back(WM_MBUTTONDOWN, 5);
  for (const char c : std::string("pw\r")) expected.emplace_back(WM_CHAR, static_cast<WPARAM>(c));
  EXPECT_EQ(Drain(), expected);
  DestroyWindow(h);
  DestroyWindow(other);
}

TEST(DefaultProcedure, SystemCommandsAndCloseRequests) {
  HWND h = MakeWindow(WS_POPUP | WS_SYSMENU | WS_VISIBLE | WS_MINIMIZE);
  SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(h));
  SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(h));
  // Move moves an icon (the back end lets the user place it) and nothing else.
  SendMessage(h, WM_SYSCOMMAND, SC_MOVE, 0);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(platform::headless::Instance().iconMoves, std::vector<HWND>{h});
  SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  SendMessage(h, WM_SYSCOMMAND, SC_MOVE, 0);
  EXPECT_EQ(platform::headless::Instance().iconMoves.size(), 1u);
  SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  g_log.clear();
  SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);  // close → WM_CLOSE → destroyed
  EXPECT_TRUE(Saw(WM_CLOSE));
  EXPECT_TRUE(Saw(WM_DESTROY));
  EXPECT_FALSE(IsWindow(h));
}

TEST(DefaultProcedure, DestroyDropsQueuedMessagesOfTheWindow) {
  HWND h = MakeWindow();
  PostMessage(h, WM_USER, 0, 0);
  DestroyWindow(h);
  PostQuitMessage(0);
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
}

std::vector<std::pair<UINT, std::string>> Items(HMENU menu) {
  std::vector<std::pair<UINT, std::string>> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64];
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    out.emplace_back(GetMenuItemID(menu, i), text);
  }
  return out;
}

TEST(SystemMenu, StandardItemsThenEditsByPositionAndCommand) {
  HWND h = MakeWindow();
  HMENU menu = GetSystemMenu(h, FALSE);
  ASSERT_NE(menu, nullptr);
  const std::vector<UINT> standard = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
  auto items = Items(menu);
  ASSERT_EQ(items.size(), standard.size());
  for (std::size_t i = 0; i < standard.size(); ++i) EXPECT_EQ(items[i].first, standard[i]);

  EXPECT_TRUE(DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND));
  EXPECT_TRUE(DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND));
  EXPECT_TRUE(DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND));
  EXPECT_TRUE(DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND));  // already gone
  EXPECT_TRUE(InsertMenu(menu, 0, MF_BYPOSITION, 0xE200, "lock"));
  EXPECT_TRUE(InsertMenu(menu, 1, MF_BYPOSITION, 0xE000, "pass"));
  EXPECT_TRUE(InsertMenu(menu, 2, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(InsertMenu(menu, SC_CLOSE, MF_BYCOMMAND, 0xE100, "before close"));
  EXPECT_TRUE(InsertMenu(menu, 99, MF_BYPOSITION, 0xE300, "last"));
  EXPECT_FALSE(InsertMenu(menu, 0x1234, MF_BYCOMMAND, 1, "nowhere"));

  const std::vector<std::pair<UINT, std::string>> expected = {
      {0xE200, "lock"}, {0xE000, "pass"}, {0, ""}, {SC_MOVE, "\x88\xDA\x93\xAE(&M)"}, {0, ""},
      {0xE100, "before close"}, {SC_CLOSE, "\x95\xC2\x82\xB6\x82\xE9(&C)"}, {0xE300, "last"}};
  EXPECT_EQ(Items(menu), expected);

  char small[4];
  EXPECT_EQ(GetMenuString(menu, 0xE100, small, sizeof small, MF_BYCOMMAND), 3);
  EXPECT_STREQ(small, "bef");
  // The back end is told the menu as it is now, in UTF-8: the standard items as a
  // Japanese desktop names them.
  const auto& shown = platform::headless::Instance().windows[h].menu;
  const char* const utf8[] = {"lock", "pass", "", "移動(&M)", "", "before close", "閉じる(&C)", "last"};
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i].id, expected[i].first);
    EXPECT_EQ(shown[i].text, utf8[i]);
  }
  EXPECT_EQ(GetSystemMenu(h, TRUE), nullptr);  // revert: the standard menu again
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(h, FALSE)), 7);
  EXPECT_EQ(platform::headless::Instance().windows[h].menu.size(), 7u);
}

TEST(Cursor, SetCursorReturnsThePreviousAndTellsTheBackEnd) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, wait);
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(SetCursor(arrow), wait);
  const auto& shapes = platform::headless::Instance().cursors;
  ASSERT_GE(shapes.size(), 2u);
  EXPECT_EQ(shapes[shapes.size() - 2], platform::CursorShape::Wait);
  EXPECT_EQ(shapes.back(), platform::CursorShape::Arrow);
}

TEST(MessageBoxes, TextsReachTheBackEndAsUtf8) {
  // "パターン" in code page 932
  EXPECT_EQ(MessageBox(nullptr, "\x83p\x83^\x81[\x83\x93", "Caption", MB_OK), IDOK);
  const auto& box = platform::headless::Instance().boxes.back();
  EXPECT_EQ(box.text, "パターン");
  EXPECT_EQ(box.caption, "Caption");
  EXPECT_EQ(box.owner, nullptr);
}

TEST(Clock, TickCountAdvancesAndSleepNeverReturnsEarly) {
  const DWORD start = GetTickCount();
  Sleep(15);
  EXPECT_GE(GetTickCount() - start, 15u);
}

TEST(Random, IsTheReferenceGeneratorFromStateOne) {
  // The first numbers of the reference generator, as every conforming example prints them.
  platform::SeedRandom(1);
  const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
  for (int v : expected) EXPECT_EQ(Random(), v);
  EXPECT_EQ(platform::RandomDrawCount(), 10u);
}

}  // namespace
