// What the password dialog saves, the lock takes, whatever the keyboard layout:
// the same keys, dead keys and compose sequences among them, typed into the
// dialog and then at the lock, on a private X server whose layout the test sets.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "program_fixture.h"
#include "xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

// A key as a person presses it: the key of the keysym, with Shift when the keysym
// is on the key's second level.
struct Stroke {
  unsigned long keysym;
  bool shift = false;
};

struct LayoutCase {
  const char* name;
  std::vector<std::string> layout;  // setxkbmap's arguments
  std::vector<Stroke> keys;
  std::string saved;  // the password the dialog writes, code page 932
};

const LayoutCase kLayouts[] = {
    {"us with a compose key",
     {"-layout", "us", "-option", "", "-option", "compose:ralt"},
     {{'a'}, {XK_Multi_key}, {'o'}, {'o'}, {'b'}, {XK_Multi_key}, {'x'}, {'x'}},
     "a\x81\x8B" "b\x81\x7E"},  // a°b×
    {"de", {"-layout", "de", "-option", ""},
     {{'a'}, {XK_dead_circumflex}, {' '}, {'b'}, {XK_dead_acute}, {' '}, {XK_degree, true}},
     "a^b'\x81\x8B"},  // a^b'°
    {"fr", {"-layout", "fr", "-option", ""},
     {{'a'}, {XK_dead_circumflex}, {' '}, {'b'}, {XK_dead_diaeresis, true}, {' '}, {XK_section, true}},
     "a^b\"\x81\x98"},  // a^b"§
    {"us international", {"-layout", "us", "-variant", "intl", "-option", ""},
     {{'a'}, {XK_dead_acute}, {' '}, {'b'}, {XK_dead_grave}, {' '}, {XK_dead_tilde, true}, {' '}},
     "a'b`~"},
    {"ru",
     {"-layout", "ru", "-option", ""},
     {{XK_Cyrillic_pe}, {XK_Cyrillic_a}, {XK_Cyrillic_er}, {XK_Cyrillic_o}, {XK_Cyrillic_el},
      {XK_Cyrillic_softsign}, {XK_Cyrillic_YA, true}, {XK_Cyrillic_io}},
     "\x84\x81\x84\x70\x84\x82\x84\x80\x84\x7C\x84\x8E\x84\x60\x84\x76"},  // парольЯё
    {"gr",
     {"-layout", "gr", "-option", ""},
     {{XK_Greek_kappa}, {XK_Greek_lambda}, {XK_Greek_epsilon}, {XK_Greek_iota}, {XK_Greek_delta},
      {XK_Greek_OMEGA, true}},
     "\x83\xC8\x83\xC9\x83\xC3\x83\xC7\x83\xC2\x83\xB6"},  // κλειδΩ
    {"jp kana", {"-layout", "jp", "-variant", "kana", "-option", ""},
     {{XK_kana_KA}, {XK_voicedsound}, {XK_kana_A}, {XK_kana_a, true}, {XK_prolongedsound}},
     "\x83\x4A\x81\x4A\x83\x41\x83\x40\x81\x5B"},  // カ゛アァー
};

class KeyboardLayoutTest : public e2e::DialogsTest {
 protected:
  // The layouts change the server's keyboard: a server of the test's own.
  static void SetUpTestSuite() {
    if (const char* d = std::getenv("DISPLAY")) shared_ = d;
    server_ = std::make_unique<e2e::XvfbServer>(std::vector<std::string>{"-screen", "0", "1280x1024x24"});
    if (!server_->display().empty()) setenv("DISPLAY", server_->display().c_str(), 1);
  }
  static void TearDownTestSuite() {
    server_.reset();
    if (!shared_.empty()) setenv("DISPLAY", shared_.c_str(), 1);
  }
  void SetUp() override {
    NKVL_REQUIRE(!server_->display().empty(), "needs a private Xvfb (/usr/bin/Xvfb), which did not start");
    DialogsTest::SetUp();
  }

  // Only keys of the layout: a keysym it lacks would be put on a spare key, which
  // no person's keyboard has.
  void press(const std::vector<Stroke>& keys) {
    for (const Stroke& k : keys) {
      ASSERT_TRUE(x_.onKeyboard(k.keysym)) << "no key of the layout types keysym 0x" << std::hex << k.keysym;
      x_.key(k.keysym, k.shift);
    }
  }

  static std::unique_ptr<e2e::XvfbServer> server_;
  static std::string shared_;
};

std::unique_ptr<e2e::XvfbServer> KeyboardLayoutTest::server_;
std::string KeyboardLayoutTest::shared_;

TEST_F(KeyboardLayoutTest, ThePasswordTheDialogSavesUnlocksOnEveryLayout) {
  prepare();
  start();
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(e2e::RunOn(server_->display(), "/usr/bin/setxkbmap", c.layout), 0);
    open(kPasswordItem, password_);
    ASSERT_NO_FATAL_FAILURE(press(c.keys));
    x_.key(XK_Tab);  // 設定
    x_.key(XK_Tab);  // 保存
    x_.key(XK_Return);
    ASSERT_TRUE(closes(password_)) << "the dialog refused what was typed";
    EXPECT_TRUE(Eventually([&] { return profilePassword() == c.saved; })) << "saved: " << profilePassword();

    lock();
    ASSERT_NO_FATAL_FAILURE(press(c.keys));
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }))
        << "the password the dialog saved does not unlock";
  }
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

}  // namespace
