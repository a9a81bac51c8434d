#include "platform/qt/message_box.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QWindow>

#include <algorithm>

#include "platform/qt/focus_return.h"
#include "platform/qt/lost_window.h"
#include "platform/user.h"

namespace platform::qt {
namespace {

// Only the MB_ICON... types show an icon.
QMessageBox::Icon IconFor(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// What a window manager's title bar needs besides the caption: the window's icon
// and three buttons, with their padding.
constexpr int kTitleBarExtras = 128;

// A box sizes itself to its text and buttons; a short text under a long caption
// would leave the caption cut by the window manager. A spacer across the box's
// grid keeps the width the caption needs, in a bold title font, within the screen.
void KeepCaptionWidth(QMessageBox& box, const QString& caption) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont title = box.font();
  title.setBold(true);
  int width = QFontMetrics(title).horizontalAdvance(caption) + kTitleBarExtras;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    width = std::min(width, screen->availableGeometry().width() * 3 / 4);
  const QMargins m = box.contentsMargins() + grid->contentsMargins();
  grid->addItem(new QSpacerItem(std::max(width - m.left() - m.right(), 0), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// A box of a full-screen program belongs in the middle of the screen, not over the
// icon in its corner (where Qt puts a box transient for it): the screen that
// holds its owner, the icon or the lock.
class CentredBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box, then places it over its owner
    const QWindow* owner = windowHandle() ? windowHandle()->transientParent() : nullptr;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
         std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
  }
};

}  // namespace

int RunMessageBox(const std::string& text, const std::string& caption, UINT type,
                  const std::function<void(QWidget&)>& prepare) {
  CentredBox box(IconFor(type), QString::fromStdString(caption), QString::fromStdString(text));
  // A box may show the password (the lock's reminder): whatever the style allows,
  // its text cannot be selected into the primary selection, which any client reads.
  box.setTextInteractionFlags(Qt::NoTextInteraction);
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  if (prepare) prepare(box);
  KeepRestored(box);
  WatchForLoss(box, [quit = QPointer<QMessageBox>(&box)] {
    if (quit) quit->done(-1);  // as if closed without a button
  });
  KeepCaptionWidth(box, box.windowTitle());
  FocusReturn focus;
  focus.note();
  const int pressed = box.exec();
  if (pressed != -1) focus.giveBack();  // not when it was lost
  switch (pressed) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Ok: return IDOK;
    default:  // closed without a button
      return (type & 0x0F) == MB_YESNO ? IDNO : (type & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
  }
}

}  // namespace platform::qt
