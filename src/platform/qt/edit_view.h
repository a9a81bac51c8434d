// A dialog's single-line edit. Without ES_AUTOHSCROLL the text a person types stops
// at the visible width, as the dialogs have always done; text the program sets is
// kept whole. A secret's edit (a password) offers its text to no other client.
#pragma once
#include <QLineEdit>

#include "platform/core/backend.h"
#include "platform/qt/key_input.h"

namespace platform::qt {

class EditView : public QLineEdit {
 public:
  EditView(HWND hCtl, const ControlTraits& traits, QWidget* parent);
  void setTextFromCore(const QString& text);
  // No copy to the clipboard, none to the primary selection (which any client may
  // read, the screen locked or not), no drag and no context menu.
  void setSecret(bool secret);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  // With its input method off the edit takes keys alone, composed as the lock
  // composes them; the toolkit's compose input (loaded with the platform's input
  // context plugin) serves the other edits.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The line edit's own handling of a key; a secret's edit copies nothing.
  void edit(QKeyEvent* event);
  // Any other key copies a selection it leaves to the primary selection: such a
  // copy is taken back before the event loop, which answers the other clients'
  // requests for it, runs again.
  template <class Handler>
  void withoutCopies(Handler handler);
  bool fits(const QString& text) const;
  void edited(const QString& text);

  HWND hCtl_;
  bool autoScroll_;
  bool secret_ = false;
  QString accepted_;
  KeyComposer composer_;
};

}  // namespace platform::qt
