// A dialog's drop-down list: opening and closing its list are reported too; the
// close comes after the choice it made.
#pragma once
#include <QComboBox>

#include "platform/qt/focused_control.h"
#include "platform/types.h"

namespace platform::qt {

class ListView : public Focused<QComboBox> {
 public:
  ListView(HWND hCtl, QWidget* parent);
  void showPopup() override;
  void hidePopup() override;

 private:
  HWND hCtl_;
};

}  // namespace platform::qt
