/*
 * Stands in for a desktop in tests: what the core reports is stored in the public maps and
 * counters, and the simulated user's actions go back to the core through the events functions. The
 * views made for dialogs and controls share those maps with the back end and erase their own entry
 * when destroyed. Queued steps run one at a time from processEvents, and only on a blocking call.
 * Answers such as boxAnswer, fileAnswer and lockFailure are read at the moment of the request, so
 * a test sets them beforehand.
 */
#include "platform/headless/headless_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/kernel/codepage.h"
#include "platform/core/log.h"

namespace platform::headless {

void HeadlessBackend::processEvents(bool block) {
  // The user acts when the program waits: once what came before has been handled.
  if (block && !script.empty()) {
    // Taken off the queue before it runs: a step that leads to another blocking wait gets the next
    // step there, not itself again.
    const std::function<void()> step = std::move(script.front());
    script.pop_front();
    step();
    return;
  }
  // Nothing can ever arrive here: a blocking wait would never end.
  if (block) {
    platform::LogFailure("headless back end", "waiting for input that the test never gives");
    std::abort();
  }
}

void HeadlessBackend::windowDestroyed(HWND hWnd) { windows.erase(hWnd); }

void HeadlessBackend::titleChanged(HWND hWnd, const std::string& title) { windows[hWnd].traits.title = title; }

void HeadlessBackend::present(HWND, const RECT&) { ++presents; }

namespace {

class ControlView : public ControlPort {
 public:
  ControlView(HeadlessBackend& backend, HWND hCtl) : backend_(backend), hCtl_(hCtl) {}
  ~ControlView() override { backend_.controls.erase(hCtl_); }
  void changed(const ControlState& state, unsigned changed) override;
  void setSurface(const SurfaceView& surface) override { backend_.controls[hCtl_].surface = surface; }
  void present(const RECT&) override {
    // The back end's total counts windows and controls together; the control's own count tells
    // them apart.
    ++backend_.presents;
    ++backend_.controls[hCtl_].presents;
  }

 private:
  HeadlessBackend& backend_;
  HWND hCtl_;
};

class DialogView : public DialogPort {
 public:
  DialogView(HeadlessBackend& backend, HWND hDlg) : backend_(backend), hDlg_(hDlg) {}
  ~DialogView() override { backend_.dialogs.erase(hDlg_); }
  std::unique_ptr<ControlPort> addControl(HWND hCtl, const ControlTraits& traits, const ControlState& state) override {
    // The full state is stored here because changed() later copies only the parts its flags name.
    backend_.controls[hCtl] = ShownControl{hDlg_, traits, state, {}, 0};
    backend_.dialogs[hDlg_].controls.push_back(hCtl);
    return std::make_unique<ControlView>(backend_, hCtl);
  }
  void setTitle(const std::string& title) override { backend_.dialogs[hDlg_].traits.caption = title; }
  void setShown(bool shown) override { backend_.dialogs[hDlg_].shown = shown; }
  void focusControl(HWND hCtl) override { backend_.dialogs[hDlg_].focus = hCtl; }
  void setEnabled(bool enabled) override { backend_.dialogs[hDlg_].enabled = enabled; }

 private:
  HeadlessBackend& backend_;
  HWND hDlg_;
};

}  // namespace

std::unique_ptr<DialogPort> HeadlessBackend::createDialog(HWND hDlg, const DialogTraits& traits) {
  // Starting from a fresh entry keeps focus, shown and enabled of an earlier dialog with the same
  // handle from carrying over.
  dialogs[hDlg] = ShownDialog{};
  dialogs[hDlg].traits = traits;
  return std::make_unique<DialogView>(*this, hDlg);
}

// Parts without a flag keep their former value, even if state differs there. The scroll range and
// position share one flag and are copied together.
void ControlView::changed(const ControlState& state, unsigned changed) {
  ControlState& shown = backend_.controls[hCtl_].state;
  if (changed & kTextChanged) shown.text = state.text;
  if (changed & kItemsChanged) shown.items = state.items;
  if (changed & kSelectionChanged) shown.selection = state.selection;
  if (changed & kCheckChanged) shown.check = state.check;
  if (changed & kScrollChanged) {
    shown.min = state.min;
    shown.max = state.max;
    shown.pos = state.pos;
  }
  if (changed & kColourChanged) shown.colour = state.colour;
  if (changed & kEnabledChanged) shown.enabled = state.enabled;
  if (changed & kInputMethodChanged) shown.inputMethod = state.inputMethod;
  if (changed & kSecretChanged) shown.secret = state.secret;
}

void HeadlessBackend::openFileDialog(DialogPort*, const FileDialogRequest& request) {
  fileDialogs.push_back(request);
  // The answer is reported before this call returns; an empty fileAnswer reports a cancel.
  events::FileDialogClosed(fileAnswer);
}

HWND HeadlessBackend::topDialog() const {
  HWND top = nullptr;
  for (const auto& [hDlg, d] : dialogs)
    if (d.shown && d.enabled) top = hDlg;  // the one over all others is the enabled one
  return top;
}

namespace {

bool TakesFocus(ControlKind kind) {
  return kind != ControlKind::Text && kind != ControlKind::Icon && kind != ControlKind::Frame;
}

// The width the characters of a code page 932 text take: half-width ones the font's
// average width, double-byte ones twice that.
int TextWidth(const std::string& utf8, int average) {
  const std::string cp932 = Utf8ToCp932Marked(utf8);
  int width = 0;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    // A lead byte at the very end has no partner and counts as one half-width character. With an
    // average of 8, "aあ" is three bytes and gives 8 + 16 = 24.
    const bool wide = IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size();
    width += wide ? 2 * average : average;
    if (wide) ++i;
  }
  return width;
}

}  // namespace

void HeadlessBackend::focus(HWND hCtl) {
  dialogs[controls[hCtl].dialog].focus = hCtl;
  events::FocusGained(hCtl);
}

void HeadlessBackend::click(HWND hCtl) {
  const ShownControl& c = controls[hCtl];
  // Static text, icons and frames are pressed without moving the focus, and so is a scroll bar
  // that is no tab stop.
  if (TakesFocus(c.traits.kind) && (c.traits.kind != ControlKind::ScrollBar || c.traits.tabStop)) focus(hCtl);
  events::ButtonClicked(hCtl);
}

void HeadlessBackend::type(HWND hEdit, const std::string& utf8) {
  focus(hEdit);
  ShownControl& c = controls[hEdit];
  // An edit 60 wide leaves 56: at 8 per character seven half-width ones fit, and the eighth would
  // need 64.
  const int visible = c.traits.rect.right - c.traits.rect.left - 4;  // inside the border
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The first byte gives the length of the UTF-8 character: 0xE3, which starts "あ", gives 3.
    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // Built on the stored text each time, so a change the core made while handling the previous
    // character is kept. The edit's entry must last until typing ends, since c refers to it.
    const std::string next = c.state.text + utf8.substr(i, n);
    i += n;
    // The first character that does not fit ends the typing; later ones are not tried, even
    // narrower ones.
    if (!c.traits.autoHScroll && TextWidth(next, baseUnits.cx) > visible) break;
    c.state.text = next;
    events::EditChanged(hEdit, next);
  }
}

void HeadlessBackend::replaceText(HWND hEdit, const std::string& utf8) {
  focus(hEdit);
  // Unlike type(), this checks no width and reports a single change for the whole text.
  controls[hEdit].state.text = utf8;
  events::EditChanged(hEdit, utf8);
}

void HeadlessBackend::pick(HWND hList, int index) {
  focus(hList);
  events::ListOpened(hList);
  // Set after ListOpened, so the user's choice replaces whatever selection the core made on
  // opening, and before ListPicked, so its handler finds it in place. The index is not checked
  // against the items.
  controls[hList].state.selection = index;
  events::ListPicked(hList, index);
  events::ListClosed(hList);
}

void HeadlessBackend::windowCreated(HWND hWnd, const WindowTraits& traits) {
  windows[hWnd] = ShownWindow{};
  windows[hWnd].traits = traits;
}

void HeadlessBackend::surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) {
  ShownWindow& w = windows[hWnd];
  w.traits.rect = rect;
  w.surface = surface;
}

LockFailure HeadlessBackend::setWindowState(HWND hWnd, WindowState state) {
  ShownWindow& w = windows[hWnd];
  if (w.traits.lock && state == WindowState::Restored) {
    // A refusal leaves before state and locked are written, so the window stays as it was. Input
    // already held by holdInputAhead lets the lock succeed even if lockFailure was set since; that
    // hold serves one restore.
    if (lockFailure != LockFailure::None && !heldAhead) return lockFailure;
    heldAhead = false;
    ++locksTaken;
  }
  w.state = state;
  // Going to any state but Restored releases the lock.
  w.locked = w.traits.lock && state == WindowState::Restored;
  return LockFailure::None;
}

int HeadlessBackend::messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  bool ownerEnabled = true;
  // Looked up with find, since indexing would add an entry for an unknown owner. An owner in
  // neither map counts as enabled.
  if (auto d = dialogs.find(owner); d != dialogs.end()) ownerEnabled = d->second.enabled;
  if (auto w = windows.find(owner); w != windows.end()) ownerEnabled = w->second.enabled;
  boxes.push_back({owner, text, caption, type, ownerEnabled});
  return boxAnswer;
}

bool HeadlessBackend::anyLocked() const {
  for (const auto& [hWnd, w] : windows)
    if (w.locked) return true;
  return false;
}

// The cast is unchecked: the installed back end must be a HeadlessBackend.
HeadlessBackend& Instance() { return static_cast<HeadlessBackend&>(CurrentBackend()); }

}  // namespace platform::headless
