/*
 * Works out the rectangles in which Focused draws its dotted frame, one for plain widgets and one
 * for combo boxes.
 */
#include "platform/qt/focused_control.h"

#include <QStyle>
#include <QStyleOptionComboBox>

namespace platform::qt {

// drawRect paints one pixel past the width and height, so -4 leaves the same 3 pixel gap as the
// left and top.
QRect FocusRect(const QWidget& w) { return w.rect().adjusted(3, 3, -4, -4); }

QRect FocusRect(const QComboBox& list) {
  QStyleOptionComboBox opt;
  opt.initFrom(&list);
  opt.editable = false;
  opt.subControls = QStyle::SC_All;
  return list.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &list).adjusted(-2, 0, 0, -1);
}

}  // namespace platform::qt
