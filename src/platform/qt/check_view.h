// A dialog's check box whose mark the core sets: a click only reports.
#pragma once
#include <QCheckBox>

#include "platform/qt/focused_control.h"

namespace platform::qt {

class CheckView : public Focused<QCheckBox> {
 public:
  using Focused<QCheckBox>::Focused;

 protected:
  void nextCheckState() override {}
};

}  // namespace platform::qt
