// The desktop back end's own rules that need no X server (Qt's offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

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

}  // namespace
