/*
 * Feeds key presses through composition, then secret handling, then the line edit itself, and
 * reports accepted typing to the core. With the input method off, the composer sees a key first
 * and can swallow it or turn it into text. The base class's textEdited signal then leads to
 * edited(), which keeps the new text or puts back accepted_, the last text let through. Text set
 * by the core goes into accepted_ too, without a width check or a report.
 */
#include "platform/qt/edit_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <optional>

#include "platform/core/events.h"

namespace platform::qt {

EditView::EditView(HWND hCtl, const ControlTraits& traits, QWidget* parent)
    : QLineEdit(parent), hCtl_(hCtl), autoScroll_(traits.autoHScroll) {
  setFrame(traits.border);
  QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { edited(text); });
}

void EditView::setTextFromCore(const QString& text) {
  const QSignalBlocker quiet(this);
  setText(text);
  accepted_ = text;
  if (!autoScroll_) setCursorPosition(0);  // the start shows, as it always has
}

void EditView::setSecret(bool secret) {
  secret_ = secret;
  setContextMenuPolicy(secret ? Qt::NoContextMenu : Qt::DefaultContextMenu);
  setDragEnabled(false);
}

void EditView::mouseReleaseEvent(QMouseEvent* event) {
  // A left button's release only copies what it selected to the primary selection.
  if (secret_ && event->button() == Qt::LeftButton) return event->accept();
  withoutCopies([&] { QLineEdit::mouseReleaseEvent(event); });
}

QVariant EditView::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled)) return false;
  return QLineEdit::inputMethodQuery(query);
}

void EditView::keyPressEvent(QKeyEvent* event) {
  if (!testAttribute(Qt::WA_InputMethodEnabled)) {
    if (const std::optional<QString> composed = composer_.compose(event->nativeVirtualKey())) {
      // An empty result means a sequence is still under way, so the key types nothing yet.
      if (composed->isEmpty()) return;
      // Key code 0 matches no shortcut or editing key; the line edit just inserts the event's
      // text.
      QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, *composed);
      return edit(&typed);
    }
  }
  edit(event);
}

void EditView::edit(QKeyEvent* event) {
  if (!secret_) return QLineEdit::keyPressEvent(event);
  if (event->matches(QKeySequence::Copy)) return event->accept();
  if (event->matches(QKeySequence::Cut)) {
    // del() removes the selection without the copy that a normal cut makes.
    if (hasSelectedText()) del();
    return event->accept();
  }
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    return event->accept();
  }
  withoutCopies([&] { QLineEdit::keyPressEvent(event); });
}

template <class Handler>
void EditView::withoutCopies(Handler handler) {
  if (!secret_) return handler();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* before[] = {clipboard->mimeData(QClipboard::Clipboard), clipboard->mimeData(QClipboard::Selection)};
  handler();
  for (QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
    const bool ours = mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
    // Cleared only if this program owns it and its data object changed during the handler, so
    // contents that were there before stay.
    if (ours && clipboard->mimeData(mode) != before[mode]) clipboard->clear(mode);
  }
}

bool EditView::fits(const QString& text) const {
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
  constexpr int kMargins = 2 * 2 + 1;  // the edit's own side margins and the caret
  // With 100 pixels inside, text up to 95 pixels wide fits.
  return fontMetrics().horizontalAdvance(text) <= inside.width() - kMargins;
}

void EditView::edited(const QString& text) {
  // Only growth is refused: an overlong text from the core can still be shortened or changed at
  // the same length.
  if (!autoScroll_ && !fits(text) && text.size() > accepted_.size()) {
    // Takes the growth off the cursor: two characters pasted at 2 in a text of 4 leave it at 4,
    // and 4 - (6 - 4) puts it back at 2.
    const int cursor = cursorPosition() - static_cast<int>(text.size() - accepted_.size());
    const QSignalBlocker quiet(this);
    setText(accepted_);
    setCursorPosition(std::max(cursor, 0));
    return;
  }
  accepted_ = text;
  events::EditChanged(hCtl_, text.toStdString());
}

}  // namespace platform::qt
