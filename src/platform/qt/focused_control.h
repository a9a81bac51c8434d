// The focus you can see on a dialog's control, as the dialogs have always drawn it:
// a dotted frame around a button's label, around a list's shown item.
#pragma once
#include <QComboBox>
#include <QPainter>
#include <QWidget>

namespace platform::qt {

// Where the focus shows on a control.
QRect FocusRect(const QWidget& w);
QRect FocusRect(const QComboBox& list);

// A control of the toolkit with the dotted frame drawn over it while it has the focus.
template <class Control>
class Focused : public Control {
 public:
  using Control::Control;

 protected:
  void paintEvent(QPaintEvent* event) override {
    Control::paintEvent(event);
    if (!this->hasFocus()) return;
    QPainter p(this);
    p.setPen(QPen(this->palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.drawRect(FocusRect(static_cast<const Control&>(*this)));
  }
};

}  // namespace platform::qt
