// A dialog of the core shown as a Qt window of real widgets, one per control. Each
// widget mirrors the state the core pushes down and reports what the user did
// through platform/core/events.h; the core decides everything else (the focus
// order, the dialog's keys, what a click does to a check box). Never run modally by
// Qt: the core's message loop waits while it is shown.
#pragma once
#include <QKeyEvent>
#include <QWidget>

#include <deque>
#include <map>
#include <memory>

#include "platform/core/backend.h"
#include "platform/qt/focus_return.h"

namespace platform::qt {

class DialogView : public QWidget {
 public:
  DialogView(HWND hDlg, const DialogTraits& traits);
  ~DialogView() override;

  // The font of every dialog (the system font), and its base units.
  static QFont Font();
  static SIZE BaseUnits();

  void addControl(HWND hCtl, const ControlTraits& traits, const ControlState& state);
  void removeControl(HWND hCtl);
  void controlChanged(HWND hCtl, const ControlState& state, unsigned changed);
  void focusControl(HWND hCtl);
  // Disabled while a box or dialog runs over it; enabled again, the focus is back
  // where the core has it.
  void setInputEnabled(bool enabled);
  // An owner-drawn control's surface, and a box of it drawn.
  void setSurface(HWND hCtl, const SurfaceView& surface);
  void present(HWND hCtl, const RECT& dirty);
  void showDialog();
  // Hidden with the keyboard focus (closed), it gives it back to the window of the
  // program that had it when the dialog was shown.
  void hideDialog();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Control {
    ControlKind kind;
    QWidget* widget;  // a child of this window
  };
  bool isButton(const QObject* widget) const;
  // Applies the pushed state without reporting it back as the user's doing.
  void apply(const Control& c, const ControlState& state, unsigned changed);

  HWND hDlg_;
  HWND focus_ = nullptr;
  // Keys typed after a Tab wait until the core has said where the focus went.
  bool awaitingFocus_ = false;
  std::deque<std::unique_ptr<QKeyEvent>> typedAhead_;
  std::map<HWND, Control> controls_;
  FocusReturn focusReturn_;
};

}  // namespace platform::qt
