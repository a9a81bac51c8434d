// Start options and the binding of window objects to their windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/lock/cover.h"
#include "platform/headless/headless_backend.h"
#include "shell/NKVL.h"

namespace {

struct OptionCase {
  const char* cmdLine;
  int expected;
};

TEST(StartOptions, ReadsEveryPrefixedLetterOnce) {
  constexpr int O = kStartLocked, T = kTransparent;
  const OptionCase cases[] = {
      {"-o -t", O | T}, {"/O/T", O | T}, {"-o-t", O | T}, {"-ot", O}, {"-to", T},  {"x/t", T},
      {"--o", 0},       {"-x", 0},       {"o", 0},        {"", 0},   {"-O", O},   {"/t", T},
      {"-", 0},         {"abc/", 0},     {"-o/", O},      {"/t-", T},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanOptions(c.cmdLine), c.expected) << '"' << c.cmdLine << '"';
}

// -o is the program's own option: its scan alone decides the early lock, which
// holds the input before the lock window exists; the window is locked when the
// message loop starts. Each start runs in a child: a program starts once.
TEST(StartOptions, StartedLockedTheProgramHoldsTheInputFirst) {
  struct Case {
    const char* cmdLine;
    int holds;
    bool locked;
  } cases[] = {{"-o", 1, true}, {"/T/o", 1, true}, {"-t", 0, false}};
  for (const Case& c : cases) {
    const auto start = [&] {
      auto& backend = platform::headless::Instance();
      bool locked = false;
      backend.then([&] {
        locked = backend.anyLocked();
        PostQuitMessage(0);
      });
      std::string cmdLine = c.cmdLine;
      const int code = WinMain(reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400}), nullptr, cmdLine.data(), SW_SHOWNORMAL);
      std::exit(code == 0 ? backend.inputHolds * 10 + (locked ? 1 : 0) : 99);
    };
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(c.holds * 10 + (c.locked ? 1 : 0)), "") << c.cmdLine;
  }
}

// The start-up refuses a transparent lock that is to hide the desktop for exactly
// the command lines the program starts transparent with.
TEST(StartOptions, TheStartUpReadsTheTransparentLetterAsTheProgramDoes) {
  for (const char* cmdLine : {"-o -t", "/O/T", "-o-t", "-ot", "-to", "x/t", "--o", "-x", "o", "", "-O", "/t", "-",
                              "abc/", "-o/", "/t-", "--", "//t", "-/t", "a-t", "-T", "--t"})
    EXPECT_EQ(platform::HasProgramOption(cmdLine, 't'), (ScanOptions(cmdLine) & kTransparent) != 0)
        << '"' << cmdLine << '"';
  const char text[] = {'-', '\0', 't', '\0'};
  EXPECT_FALSE(platform::HasProgramOption(text, 't'));
}

TEST(StartOptions, StopsAtAPrefixThatEndsTheText) {
  // The byte after the terminating NUL must never be read as an option.
  const char text[] = {'-', '\0', 'o', '\0'};
  EXPECT_EQ(ScanOptions(text), 0);
}

// A window object that records what reaches it.
class Probe : public Window {
 public:
  long WndProc(unsigned iMessage, unsigned wParam, long lParam) override {
    seen.push_back(iMessage);
    if (iMessage == WM_CREATE) handleAtCreate = hWnd;
    return DefWindowProc(hWnd, iMessage, wParam, lParam);
  }
  std::vector<unsigned> seen;
  HWND handleAtCreate = nullptr;
};

// Records every message the class procedure gets before any object is bound.
std::vector<unsigned> g_unbound;

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!GetWindowLongPtr(hWnd, 0)) g_unbound.push_back(msg);
  return WNDPROC(hWnd, msg, wParam, lParam);
}

TEST(WindowBinding, ObjectSeesWmCreateWithItsHandleAndNothingBefore) {
  g_unbound.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.lpszClassName = "probe";
  ASSERT_NE(RegisterClass(&wc), 0);

  Probe probe;
  HWND h = CreateWindowEx(0, "probe", "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                          static_cast<Window*>(&probe));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(probe.handleAtCreate, h);
  EXPECT_EQ(probe.hWnd, h);
  ASSERT_FALSE(probe.seen.empty());
  EXPECT_EQ(probe.seen.front(), static_cast<unsigned>(WM_CREATE));
  // The messages before WM_CREATE came while no object was bound, and the object
  // never saw them.
  const std::vector<unsigned> before = {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE};
  EXPECT_EQ(g_unbound, before);
  for (unsigned m : {WM_GETMINMAXINFO, WM_NCCREATE})
    EXPECT_EQ(std::count(probe.seen.begin(), probe.seen.end(), m), 0);
  EXPECT_EQ(GetWindowLongPtr(h, 0), reinterpret_cast<LONG_PTR>(static_cast<Window*>(&probe)));

  // Later messages reach the object through the class procedure.
  SendMessage(h, WM_USER + 5, 0, 0);
  EXPECT_EQ(probe.seen.back(), static_cast<unsigned>(WM_USER + 5));
  DestroyWindow(h);
}

TEST(MessageLoop, EndsWithTheQuitCode) {
  PostQuitMessage(0);
  EXPECT_EQ(Main::MessageLoop(), 0);
  PostQuitMessage(7);
  EXPECT_EQ(Main::MessageLoop(), 7);
}

}  // namespace
