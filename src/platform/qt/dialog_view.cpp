#include "platform/qt/dialog_view.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTimer>

#include "platform/core/events.h"
#include "platform/qt/key_input.h"
#include "platform/qt/lost_window.h"
#include "platform/qt/window_icon.h"
#include "platform/user.h"

namespace platform::qt {
namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Utf8(const QString& text) { return text.toStdString(); }

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Where the focus shows: around a button's label, around a list's shown item.
QRect FocusRect(const QWidget& w) { return w.rect().adjusted(3, 3, -4, -4); }
QRect FocusRect(const QComboBox& list) {
  QStyleOptionComboBox opt;
  opt.initFrom(&list);
  opt.editable = false;
  opt.subControls = QStyle::SC_All;
  return list.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &list).adjusted(-2, 0, 0, -1);
}

// The focus you can see on a control, as the original draws it: a dotted frame.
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

// A check box whose mark the core sets: a click only reports.
class CheckView : public Focused<QCheckBox> {
 public:
  using Focused<QCheckBox>::Focused;

 protected:
  void nextCheckState() override {}
};

// An owner-drawn button: shows the surface the core draws on, reports presses.
class OwnerDrawnView : public QWidget {
 public:
  OwnerDrawnView(HWND hCtl, QWidget* parent) : QWidget(parent), hCtl_(hCtl) { setFocusPolicy(Qt::StrongFocus); }
  void setSurface(const SurfaceView& surface) {
    surface_ = surface;
    update();
  }
  void present(const QRect& box) { repaint(box); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!surface_.pixels) return;
    const QImage image(reinterpret_cast<const uchar*>(surface_.pixels), surface_.width, surface_.height,
                       static_cast<qsizetype>(surface_.stride) * 4, QImage::Format_RGB32);
    QPainter p(this);
    p.drawImage(event->rect().topLeft(), image, event->rect());
  }
  void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      events::ButtonClicked(hCtl_);
    pressed_ = false;
  }

 private:
  HWND hCtl_;
  SurfaceView surface_;
  bool pressed_ = false;
};

// A single-line edit. Without ES_AUTOHSCROLL the text a person types stops at the
// visible width, as on the original; text the program sets is kept whole.
class EditView : public QLineEdit {
 public:
  EditView(HWND hCtl, const ControlTraits& traits, QWidget* parent)
      : QLineEdit(parent), hCtl_(hCtl), autoScroll_(traits.autoHScroll) {
    setFrame(traits.border);
    QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { edited(text); });
  }
  void setTextFromCore(const QString& text) {
    const QSignalBlocker quiet(this);
    setText(text);
    accepted_ = text;
    if (!autoScroll_) setCursorPosition(0);  // the start shows, as the original shows it
  }
  // A secret's edit (a password) offers its text to no other client: no copy to
  // the clipboard, none to the primary selection (which any client may read, the
  // screen locked or not), no drag and no context menu.
  void setSecret(bool secret) {
    secret_ = secret;
    setContextMenuPolicy(secret ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    setDragEnabled(false);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A left button's release only copies what it selected to the primary selection.
    if (secret_ && event->button() == Qt::LeftButton) return event->accept();
    withoutCopies([&] { QLineEdit::mouseReleaseEvent(event); });
  }
  // With its input method off the edit takes keys alone, composed as the lock
  // composes them; the toolkit's compose input (loaded with the platform's input
  // context plugin) serves the other edits.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled)) return false;
    return QLineEdit::inputMethodQuery(query);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (!testAttribute(Qt::WA_InputMethodEnabled)) {
      if (const std::optional<QString> composed = composer_.compose(event->nativeVirtualKey())) {
        if (composed->isEmpty()) return;
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, *composed);
        return edit(&typed);
      }
    }
    edit(event);
  }

 private:
  // The line edit's own handling of a key; a secret's edit copies nothing.
  void edit(QKeyEvent* event) {
    if (!secret_) return QLineEdit::keyPressEvent(event);
    if (event->matches(QKeySequence::Copy)) return event->accept();
    if (event->matches(QKeySequence::Cut)) {
      if (hasSelectedText()) del();
      return event->accept();
    }
    if (event->matches(QKeySequence::SelectAll)) {
      selectAll();
      return event->accept();
    }
    withoutCopies([&] { QLineEdit::keyPressEvent(event); });
  }
  // Any other key copies a selection it leaves to the primary selection: such a
  // copy is taken back before the event loop, which answers the other clients'
  // requests for it, runs again.
  template <class Handler>
  void withoutCopies(Handler handler) {
    if (!secret_) return handler();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* before[] = {clipboard->mimeData(QClipboard::Clipboard), clipboard->mimeData(QClipboard::Selection)};
    handler();
    for (QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
      const bool ours = mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
      if (ours && clipboard->mimeData(mode) != before[mode]) clipboard->clear(mode);
    }
  }

  bool fits(const QString& text) const {
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    constexpr int kMargins = 2 * 2 + 1;  // the edit's own side margins and the caret
    return fontMetrics().horizontalAdvance(text) <= inside.width() - kMargins;
  }
  void edited(const QString& text) {
    if (!autoScroll_ && !fits(text) && text.size() > accepted_.size()) {
      const int cursor = cursorPosition() - static_cast<int>(text.size() - accepted_.size());
      const QSignalBlocker quiet(this);
      setText(accepted_);
      setCursorPosition(std::max(cursor, 0));
      return;
    }
    accepted_ = text;
    events::EditChanged(hCtl_, Utf8(text));
  }

  HWND hCtl_;
  bool autoScroll_;
  bool secret_ = false;
  QString accepted_;
  KeyComposer composer_;
};

// A drop-down list: opening and closing its list are reported too; the close comes
// after the choice it made.
class ListView : public Focused<QComboBox> {
 public:
  ListView(HWND hCtl, QWidget* parent) : Focused<QComboBox>(parent), hCtl_(hCtl) {
    QObject::connect(this, &QComboBox::activated, this, [this](int index) { events::ListPicked(hCtl_, index); });
  }
  void showPopup() override {
    events::ListOpened(hCtl_);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    const HWND hCtl = hCtl_;
    QTimer::singleShot(0, this, [hCtl] { events::ListClosed(hCtl); });
  }

 private:
  HWND hCtl_;
};

// A horizontal scroll bar that never moves its own thumb but while it is dragged:
// every action is reported, and the program sets the position.
class ScrollView : public QScrollBar {
 public:
  ScrollView(HWND hCtl, QWidget* parent) : QScrollBar(Qt::Horizontal, parent), hCtl_(hCtl) {
    setFocusPolicy(Qt::NoFocus);
    setPageStep(16);
    QObject::connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { acted(action); });
    QObject::connect(this, &QAbstractSlider::sliderReleased, this,
                     [this] { events::Scrolled(hCtl_, SB_THUMBPOSITION, sliderPosition()); });
  }
  void setFromCore(int min, int max, int pos) {
    min_ = min;
    max_ = max;
    pos_ = pos;
    if (isSliderDown()) return;  // the thumb follows the pointer until released
    const QSignalBlocker quiet(this);
    setRange(min, max);
    setValue(pos);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool dragging = isSliderDown();
    QScrollBar::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    events::Scrolled(hCtl_, SB_ENDSCROLL, 0);
    if (dragging) setFromCore(min_, max_, pos_);  // until the program sets the new one
  }

 private:
  void acted(int action) {
    int code = -1;
    switch (action) {
      case SliderSingleStepSub: code = SB_LINEUP; break;
      case SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case SliderPageStepSub: code = SB_PAGEUP; break;
      case SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case SliderToMinimum: code = SB_TOP; break;
      case SliderToMaximum: code = SB_BOTTOM; break;
      case SliderMove: events::Scrolled(hCtl_, SB_THUMBTRACK, sliderPosition()); return;
      default: return;
    }
    setSliderPosition(pos_);  // undoes the step the widget was about to make
    events::Scrolled(hCtl_, code, 0);
  }

  HWND hCtl_;
  int min_ = 0, max_ = 100, pos_ = 0;
};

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
  return SIZE{(letters + 26) / 52, metrics.height()};
}

void DialogView::addControl(HWND hCtl, const ControlTraits& traits, const ControlState& state) {
  QWidget* w = nullptr;
  QRect rect = ToQRect(traits.rect);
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
      frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      w = frame;
      break;
    }
    case ControlKind::PushButton: {
      auto* button = new Focused<QPushButton>(this);
      button->setAutoDefault(false);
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
  if (!traits.tabStop && traits.kind != ControlKind::Text && traits.kind != ControlKind::Icon)
    w->setFocusPolicy(traits.kind == ControlKind::ScrollBar || traits.kind == ControlKind::Frame ? Qt::NoFocus
                                                                                                 : Qt::ClickFocus);
  w->setVisible(traits.visible);
  w->installEventFilter(this);
  const Control& c = controls_[hCtl] = Control{traits.kind, w};
  apply(c, state, ~0u);
}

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
  setEnabled(enabled);
  if (!enabled) return;
  // What ran over it is gone: it takes the keyboard again, where the core has the focus.
  if (isVisible()) activateWindow();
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
  while (!typedAhead_.empty() && !awaitingFocus_) {
    const std::unique_ptr<QKeyEvent> key = std::move(typedAhead_.front());
    typedAhead_.pop_front();
    QWidget* target = focusWidget() ? focusWidget() : this;
    QCoreApplication::sendEvent(target, key.get());
  }
}

void DialogView::setSurface(HWND hCtl, const SurfaceView& surface) {
  auto it = controls_.find(hCtl);
  if (it != controls_.end() && it->second.kind == ControlKind::OwnerDrawn)
    static_cast<OwnerDrawnView*>(it->second.widget)->setSurface(surface);
}

void DialogView::present(HWND hCtl, const RECT& dirty) {
  auto it = controls_.find(hCtl);
  if (it != controls_.end() && it->second.kind == ControlKind::OwnerDrawn)
    static_cast<OwnerDrawnView*>(it->second.widget)->present(ToQRect(dirty));
}

void DialogView::showDialog() {
  focusReturn_.note();
  show();
  raise();
  activateWindow();
  // A menu that just closed hands the focus back to where it came from once its
  // grab ends; the dialog takes it again after that.
  QTimer::singleShot(0, this, [this] { activateWindow(); });
}

void DialogView::hideDialog() {
  const bool focused = isVisible() && isActiveWindow();
  hide();
  if (focused) focusReturn_.giveBack();
}

bool DialogView::eventFilter(QObject* watched, QEvent* event) {
  const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
  if (keyEvent && awaitingFocus_) {
    typedAhead_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())));
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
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
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
      events::DialogKeyPressed(hDlg_, events::DialogKey::Space);
    return true;
  }
  if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
    for (const auto& [hCtl, c] : controls_)
      if (c.widget == watched) events::FocusGained(hCtl);
  }
  return QWidget::eventFilter(watched, event);
}

bool DialogView::isButton(const QObject* widget) const {
  for (const auto& [hCtl, c] : controls_)
    if (c.widget == widget)
      return c.kind == ControlKind::PushButton || c.kind == ControlKind::CheckBox || c.kind == ControlKind::OwnerDrawn;
  return false;
}

void DialogView::closeEvent(QCloseEvent* event) {
  // The core decides: the close becomes IDCANCEL for the dialog procedure.
  event->ignore();
  events::CloseRequested(hDlg_);
}

}  // namespace platform::qt
