// The Qt views of the core's dialogs and controls: a dialog's view is its window
// of real widgets (dialog_view.h), which the core's dialog record holds; a
// control's view is its widget in that window, held by the control's record.
#pragma once
#include <memory>

#include "platform/core/backend.h"
#include "platform/qt/dialog_view.h"

namespace platform::qt {

class DialogPortQt : public DialogPort {
 public:
  DialogPortQt(HWND hDlg, const DialogTraits& traits);
  ~DialogPortQt() override;

  std::unique_ptr<ControlPort> addControl(HWND hCtl, const ControlTraits& traits, const ControlState& state) override;
  void setTitle(const std::string& title) override;
  void setShown(bool shown) override;
  void focusControl(HWND hCtl) override { view_->focusControl(hCtl); }
  void setEnabled(bool enabled) override { view_->setInputEnabled(enabled); }

  DialogView* view() const { return view_.get(); }

 private:
  std::unique_ptr<DialogView> view_;
};

}  // namespace platform::qt
