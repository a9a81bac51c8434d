/*
 * Builds a dialog window from the core's traits, with one child widget per control, found again by
 * the control's handle. State flows down through apply: in full when a control is added, later
 * just the parts named by a bit mask. What the user does flows up as events, and the core answers
 * with calls such as focusControl. The window filters its own events and those of its controls, so
 * the dialog's keys go to the core before a widget can act on them. After a Tab, keys are queued
 * until focusControl replays them.
 */
#include "platform/qt/dialog_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include "platform/core/events.h"
#include "platform/qt/check_view.h"
#include "platform/qt/edit_view.h"
#include "platform/qt/focused_control.h"
#include "platform/qt/list_view.h"
#include "platform/qt/lost_window.h"
#include "platform/qt/owner_drawn_view.h"
#include "platform/qt/scroll_view.h"
#include "platform/qt/window_icon.h"
#include "platform/user.h"

namespace platform::qt {
namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The right and bottom edges are exclusive, so a left of 10 and a right of 110 make a width of
// 100.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The size of the icon a static icon control shows, as the original's.
constexpr int kIconSize = 32;

}  // namespace

DialogView::DialogView(HWND hDlg, const DialogTraits& traits) : hDlg_(hDlg) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
  if (traits.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
  setWindowTitle(Text(traits.caption));
  setFont(Font());
  const QRect rect = ToQRect(traits.rect);
  setFixedSize(rect.size());
  move(rect.topLeft());
  // The window filters itself too, so a key that reaches it while no control has the focus is
  // handled like a control's.
  installEventFilter(this);
  KeepRestored(*this);
  WatchForLoss(*this, [hDlg] { events::DialogLost(hDlg); });
}

// The core ends a dialog by destroying it.
DialogView::~DialogView() { hideDialog(); }

QFont DialogView::Font() {
  // The Japanese system font: half-width characters exactly half as wide as the rest.
  QFont font(QStringList{QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")});
  font.setPixelSize(14);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

SIZE DialogView::BaseUnits() {
  // As the original measures its system font: the average of the 52 letters.
  const QFontMetrics metrics(Font());
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Adding 26, half of 52, rounds to the nearest pixel: a width of 364 gives 390 / 52 = 7, and 390
  // gives 416 / 52 = 8.
  return SIZE{(letters + 26) / 52, metrics.height()};
}

void DialogView::addControl(HWND hCtl, const ControlTraits& traits, const ControlState& state) {
  QWidget* w = nullptr;
  QRect rect = ToQRect(traits.rect);
  // A new kind needs a case here that sets w, which is used right after the switch.
  switch (traits.kind) {
    case ControlKind::Text: {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      const Qt::Alignment h = traits.align == 1 ? Qt::AlignHCenter : traits.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
      label->setAlignment(h | Qt::AlignTop);
      w = label;
      break;
    }
    case ControlKind::Icon: {
      auto* label = new QLabel(this);
      // With no picture the label stays blank and keeps the rectangle from the traits.
      if (traits.icon && !traits.icon->pictures.empty()) {
        label->setPixmap(ToQIcon(traits.icon).pixmap(kIconSize, kIconSize));
        rect.setSize(QSize(kIconSize, kIconSize));  // an icon control takes its icon's size
      }
      w = label;
      break;
    }
    case ControlKind::Frame: {
      auto* frame = new QFrame(this);
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      frame->setLineWidth(1);
      QPalette pal = frame->palette();
      pal.setColor(QPalette::WindowText, Qt::black);
      frame->setPalette(pal);
      // A frame may lie over other controls, so clicks pass through it to what is beneath.
      frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      w = frame;
      break;
    }
    case ControlKind::PushButton: {
      auto* button = new Focused<QPushButton>(this);
      button->setAutoDefault(false);
      // Marks the button as the default; Return itself is taken by the event filter and answered
      // by the core, not by Qt.
      button->setDefault(traits.defaultButton);
      QObject::connect(button, &QPushButton::clicked, button, [hCtl] { events::ButtonClicked(hCtl); });
      w = button;
      break;
    }
    case ControlKind::CheckBox: {
      auto* check = new CheckView(this);
      QObject::connect(check, &QCheckBox::clicked, check, [hCtl] { events::ButtonClicked(hCtl); });
      w = check;
      break;
    }
    case ControlKind::OwnerDrawn: w = new OwnerDrawnView(hCtl, this); break;
    case ControlKind::Edit: w = new EditView(hCtl, traits, this); break;
    case ControlKind::DropDownList: {
      auto* list = new ListView(hCtl, this);
      // The template's height includes the dropped list; the box itself is one line.
      rect.setHeight(std::min(rect.height(), list->sizeHint().height()));
      w = list;
      break;
    }
    case ControlKind::ScrollBar: w = new ScrollView(hCtl, this); break;
  }
  w->setGeometry(rect);
  // Without a tab stop, scroll bars and frames take no focus at all and other controls take it by
  // a click alone. Labels keep the policy Qt gave them.
  if (!traits.tabStop && traits.kind != ControlKind::Text && traits.kind != ControlKind::Icon)
    w->setFocusPolicy(traits.kind == ControlKind::ScrollBar || traits.kind == ControlKind::Frame ? Qt::NoFocus
                                                                                                 : Qt::ClickFocus);
  // An explicit false keeps the control hidden when the window is shown later; otherwise it would
  // appear with its parent.
  w->setVisible(traits.visible);
  w->installEventFilter(this);
  const Control& c = controls_[hCtl] = Control{traits.kind, w};
  // All bits set, so the new widget takes its whole first state; apply passes over the parts that
  // don't fit its kind.
  apply(c, state, ~0u);
}

// An unknown handle is ignored. Deleting the widget also takes it off this window's list of
// children, so Qt won't delete it a second time.
void DialogView::removeControl(HWND hCtl) {
  auto it = controls_.find(hCtl);
  if (it == controls_.end()) return;
  delete it->second.widget;
  controls_.erase(it);
}

void DialogView::controlChanged(HWND hCtl, const ControlState& state, unsigned changed) {
  auto it = controls_.find(hCtl);
  if (it != controls_.end()) apply(it->second, state, changed);
}

void DialogView::apply(const Control& c, const ControlState& state, unsigned changed) {
  QWidget* w = c.widget;
  // Holds until the method returns, so it covers every setter below, including the index changes
  // that clear and addItem cause in a list.
  const QSignalBlocker quiet(w);
  if (changed & kTextChanged) {
    switch (c.kind) {
      case ControlKind::Text: static_cast<QLabel*>(w)->setText(Text(state.text)); break;
      case ControlKind::PushButton:
      case ControlKind::CheckBox: static_cast<QAbstractButton*>(w)->setText(Text(state.text)); break;
      case ControlKind::Edit: static_cast<EditView*>(w)->setTextFromCore(Text(state.text)); break;
      default: break;
    }
  }
  // Refilling the list loses its current index, so the selection is set again after new items even
  // when its own bit is not set.
  if (c.kind == ControlKind::DropDownList && (changed & (kItemsChanged | kSelectionChanged))) {
    auto* list = static_cast<QComboBox*>(w);
    if (changed & kItemsChanged) {
      list->clear();
      for (const std::string& item : state.items) list->addItem(Text(item));
    }
    list->setCurrentIndex(state.selection);
  }
  if (c.kind == ControlKind::CheckBox && (changed & kCheckChanged))
    static_cast<QCheckBox*>(w)->setChecked(state.check != 0);
  if (c.kind == ControlKind::ScrollBar && (changed & kScrollChanged))
    static_cast<ScrollView*>(w)->setFromCore(state.min, state.max, state.pos);
  if (changed & kColourChanged) {
    QPalette pal = palette();  // the dialog's own, or the brush's colour
    // Each role is set for all colour groups, so the colour also holds while the control is
    // disabled or the window inactive. With no colour, the dialog's palette and the cleared fill
    // flag undo an earlier one.
    if (state.colour) {
      const QColor colour = QColor::fromRgb(*state.colour);
      for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::Mid,
                                       QPalette::Dark, QPalette::Light, QPalette::Midlight})
        pal.setColor(role, colour);
    }
    w->setPalette(pal);
    w->setAutoFillBackground(state.colour.has_value());
  }
  if (changed & kEnabledChanged) w->setEnabled(state.enabled);
  if (c.kind == ControlKind::Edit && (changed & kInputMethodChanged))
    w->setAttribute(Qt::WA_InputMethodEnabled, state.inputMethod);
  if (c.kind == ControlKind::Edit && (changed & kSecretChanged)) static_cast<EditView*>(w)->setSecret(state.secret);
}

void DialogView::setInputEnabled(bool enabled) {
  // Must come before focusControl, as a disabled widget can't take the keyboard focus.
  setEnabled(enabled);
  if (!enabled) return;
  // What ran over it is gone: it takes the keyboard again, where the core has the focus.
  if (isVisible()) activateWindow();
  // With focus_ null or its control removed, no widget is focused, but the keys held back are
  // still released.
  focusControl(focus_);
}

void DialogView::focusControl(HWND hCtl) {
  focus_ = hCtl;
  auto it = controls_.find(hCtl);
  if (it != controls_.end()) {
    it->second.widget->setFocus(Qt::TabFocusReason);
    // The dialog manager selects an edit's whole text when it moves the focus there.
    if (it->second.kind == ControlKind::Edit) static_cast<QLineEdit*>(it->second.widget)->selectAll();
  }
  // The keys typed meanwhile go where the focus is now, until the next Tab.
  awaitingFocus_ = false;
  // Replayed keys pass through the event filter again, so another Tab can stop the loop. For Tab,
  // A, Tab, B typed ahead, the first answer delivers A and the second Tab; B then stays queued
  // until the core answers that one.
  while (!typedAhead_.empty() && !awaitingFocus_) {
    const std::unique_ptr<QKeyEvent> key = std::move(typedAhead_.front());
    // Taken off the queue before it is sent: if the core answers during the send, this method runs
    // again on the same queue and must not find the key there.
    typedAhead_.pop_front();
    QWidget* target = focusWidget() ? focusWidget() : this;
    QCoreApplication::sendEvent(target, key.get());
  }
}

void DialogView::setSurface(HWND hCtl, const SurfaceView& surface) {
  auto it = controls_.find(hCtl);
  // The check of the kind is what makes the cast valid; for another kind or an unknown handle the
  // call does nothing.
  if (it != controls_.end() && it->second.kind == ControlKind::OwnerDrawn)
    static_cast<OwnerDrawnView*>(it->second.widget)->setSurface(surface);
}

void DialogView::present(HWND hCtl, const RECT& dirty) {
  auto it = controls_.find(hCtl);
  if (it != controls_.end() && it->second.kind == ControlKind::OwnerDrawn)
    static_cast<OwnerDrawnView*>(it->second.widget)->present(ToQRect(dirty));
}

void DialogView::showDialog() {
  // Noted before the window is shown and activated, since that moves the focus away.
  focusReturn_.note();
  show();
  raise();
  activateWindow();
  // A menu that just closed hands the focus back to where it came from once its
  // grab ends; the dialog takes it again after that.
  QTimer::singleShot(0, this, [this] { activateWindow(); });
}

void DialogView::hideDialog() {
  // Read before hide(), after which the window is no longer visible. A dialog already hidden or in
  // the background gives nothing back, so a second call, as from the destructor, doesn't move the
  // focus.
  const bool focused = isVisible() && isActiveWindow();
  hide();
  if (focused) focusReturn_.giveBack();
}

bool DialogView::eventFilter(QObject* watched, QEvent* event) {
  const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
  if (keyEvent && awaitingFocus_) {
    // The event belongs to its sender and may be gone after this call, so a copy is queued.
    // Presses and releases are both kept, in the order they came.
    typedAhead_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())));
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // Set before the core is told: if it answers inside the call, focusControl clears the
        // flag, and setting it afterwards would hold back the keys that follow.
        awaitingFocus_ = true;
        events::DialogKeyPressed(hDlg_, shift || key->key() == Qt::Key_Backtab ? events::DialogKey::BackTab
                                                                              : events::DialogKey::Tab);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: events::DialogKeyPressed(hDlg_, events::DialogKey::Return); return true;
      case Qt::Key_Escape: events::DialogKeyPressed(hDlg_, events::DialogKey::Escape); return true;
      default: break;
    }
  }
  // Space on a button is the core's too: it presses the control that has the focus.
  if (keyEvent && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && isButton(watched)) {
    // Press and release are both swallowed, so the widget doesn't click by itself. Repeats are
    // dropped too: holding Space down presses the control once.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
      events::DialogKeyPressed(hDlg_, events::DialogKey::Space);
    return true;
  }
  // Only focus moved by the mouse is reported. focusControl uses the Tab reason, so the core's own
  // moves don't come back to it.
  if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
    for (const auto& [hCtl, c] : controls_)
      if (c.widget == watched) events::FocusGained(hCtl);
  }
  return QWidget::eventFilter(watched, event);
}

// False for the dialog window itself and for kinds such as edits, whose Space then goes on to the
// widget.
bool DialogView::isButton(const QObject* widget) const {
  for (const auto& [hCtl, c] : controls_)
    if (c.widget == widget)
      return c.kind == ControlKind::PushButton || c.kind == ControlKind::CheckBox || c.kind == ControlKind::OwnerDrawn;
  return false;
}

void DialogView::closeEvent(QCloseEvent* event) {
  // The core decides: the close becomes IDCANCEL for the dialog procedure.
  event->ignore();
  // The window stays up after this unless the core hides or destroys it.
  events::CloseRequested(hDlg_);
}

}  // namespace platform::qt
