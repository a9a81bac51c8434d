/*
 * Forwards the core's calls on a dialog and its controls to one DialogView. The dialog's port owns
 * that view; a control's port holds a reference to it and the control's handle, and its
 * destruction deletes the widget. Control ports must therefore go before the dialog's port does.
 */
#include "platform/qt/dialog_port.h"

#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

class ControlPortQt : public ControlPort {
 public:
  ControlPortQt(DialogView& dialog, HWND hCtl) : dialog_(dialog), hCtl_(hCtl) {}
  ~ControlPortQt() override { dialog_.removeControl(hCtl_); }
  void changed(const ControlState& state, unsigned changed) override { dialog_.controlChanged(hCtl_, state, changed); }
  void setSurface(const SurfaceView& surface) override { dialog_.setSurface(hCtl_, surface); }
  void present(const RECT& dirty) override { dialog_.present(hCtl_, dirty); }

 private:
  DialogView& dialog_;  // outlives its controls: the core destroys them first
  HWND hCtl_;
};

}  // namespace

DialogPortQt::DialogPortQt(HWND hDlg, const DialogTraits& traits) : view_(std::make_unique<DialogView>(hDlg, traits)) {}

DialogPortQt::~DialogPortQt() {
  // Reset by hand: left to the member's own destruction, the window would go only after this body,
  // too late for the round trip below.
  view_.reset();
  x11::RoundTrip();  // gone from the screen before the core goes on
}

std::unique_ptr<ControlPort> DialogPortQt::addControl(HWND hCtl, const ControlTraits& traits,
                                                      const ControlState& state) {
  view_->addControl(hCtl, traits, state);
  return std::make_unique<ControlPortQt>(*view_, hCtl);
}

void DialogPortQt::setTitle(const std::string& title) { view_->setWindowTitle(QString::fromStdString(title)); }

void DialogPortQt::setShown(bool shown) {
  if (shown) {
    view_->showDialog();
  } else {
    view_->hideDialog();
  }
}

}  // namespace platform::qt
