#include "platform/qt/synthetic_input.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

namespace platform::qt {
namespace {

// The bit the server sets in response_type of an event a client sent.
constexpr std::uint8_t kSentByAClient = 0x80;

class SyntheticInputFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (!(event->response_type & kSentByAClient)) return false;
    switch (event->response_type & ~kSentByAClient) {
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE:
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_MOTION_NOTIFY: return true;  // dropped: Qt never sees it
      default: return false;
    }
  }
};

}  // namespace

void DropSyntheticInput() {
  static auto* filter = new SyntheticInputFilter;  // outlives every application
  // A second install on the same application replaces the first.
  QCoreApplication::instance()->installNativeEventFilter(filter);
}

}  // namespace platform::qt
