// A dialog's horizontal scroll bar that never moves its own thumb but while it is
// dragged: every action is reported, and the program sets the position.
#pragma once
#include <QScrollBar>

#include "platform/types.h"

namespace platform::qt {

class ScrollView : public QScrollBar {
 public:
  ScrollView(HWND hCtl, QWidget* parent);
  void setFromCore(int min, int max, int pos);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void acted(int action);

  HWND hCtl_;
  int min_ = 0, max_ = 100, pos_ = 0;
};

}  // namespace platform::qt
