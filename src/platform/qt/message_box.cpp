#include "platform/qt/message_box.h"

#include <QMessageBox>

#include "platform/user.h"

namespace platform::qt {
namespace {

QMessageBox::Icon IconFor(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    default: return QMessageBox::Information;
  }
}

}  // namespace

int RunMessageBox(const std::string& text, const std::string& caption, UINT type,
                  const std::function<void(QWidget&)>& aboveLock) {
  QMessageBox box(IconFor(type), QString::fromStdString(caption), QString::fromStdString(text));
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  if (aboveLock) aboveLock(box);
  switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Ok: return IDOK;
    default:  // closed without a button
      return (type & 0x0F) == MB_YESNO ? IDNO : (type & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
  }
}

}  // namespace platform::qt
