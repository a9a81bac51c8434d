// The desktop back end's own rules that need no X server (Qt's offscreen platform).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/lock/keeper/protocol.h"
#include "platform/lock/keeper_link.h"
#include "platform/qt/qt_backend.h"

namespace {

using platform::CursorShape;

// The hourglass around loading the frames from their file is undone before any
// event is handled: it must never reach the screen (a cursor theme costs ms).
TEST(QtBackendCursor, ShowsOnlyWhatIsStillAskedForWhenEventsAreHandled) {
  int argc = 1;
  char name[] = "qt_backend_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  platform::qt::QtBackend backend;

  backend.setCursor(CursorShape::Wait);
  backend.setCursor(CursorShape::Arrow);
  backend.processEvents(false);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a change undone at once was shown";

  backend.setCursor(CursorShape::Wait);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "shown before any event was handled";
  backend.processEvents(false);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

  backend.setCursor(CursorShape::Arrow);
  backend.processEvents(false);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The keeper's own grab at the start found the pointer held past its patience: the
// program's first lock is refused so at once (not after as long a wait again), and
// the next asks the keeper.
TEST(KeeperLink, AGrabTheKeeperCouldNotHaveAtTheStartRefusesTheFirstLockAtOnce) {
  using Outcome = platform::lock::KeeperLink::Outcome;
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
  setenv(NKVL_KEEPER_FD_ENV, std::to_string(pair[1]).c_str(), 1);
  setenv(NKVL_KEEPER_LOCKED_ENV, NKVL_KEEPER_START_POINTER, 1);
  const auto link = platform::lock::KeeperLink::FromEnvironment();
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->locked());
  xcb_window_t cover = XCB_NONE;
  EXPECT_EQ(link->lock(false, false, &cover), Outcome::PointerBusy);
  char m[NKVL_KEEPER_MESSAGE_MAX];
  EXPECT_LT(recv(pair[0], m, sizeof m, MSG_DONTWAIT), 0) << "the keeper was asked again";

  char answer[1 + sizeof(std::uint32_t)] = {KEEPER_LOCKED};
  const std::uint32_t id = 0x400001;
  std::memcpy(answer + 1, &id, sizeof id);
  ASSERT_EQ(send(pair[0], answer, sizeof answer, 0), static_cast<ssize_t>(sizeof answer));
  EXPECT_EQ(link->lock(false, false, &cover), Outcome::Locked);
  EXPECT_EQ(cover, id);
  ASSERT_EQ(recv(pair[0], m, sizeof m, MSG_DONTWAIT), 2);
  EXPECT_EQ(m[0], NKVL_TO_KEEPER_LOCK);
  close(pair[0]);
}

}  // namespace
