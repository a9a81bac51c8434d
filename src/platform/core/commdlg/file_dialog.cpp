// The file-open dialog: the back end shows it, the core waits for its answer in a
// nested message loop over the disabled owner, and takes the path only when it
// fits the caller's buffer whole.
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/commdlg.h"
#include "platform/core/events.h"
#include "platform/core/kernel/codepage.h"
#include "platform/core/user/message_loop.h"
#include "platform/core/user/window_registry.h"
#include "platform/resource.h"

namespace platform {
namespace {

DWORD g_error = 0;
std::optional<std::optional<std::string>> g_answer;  // set once the dialog closed

std::string Text(UINT id) {
  char text[256];
  LoadString(nullptr, id, text, sizeof text);
  return Cp932ToUtf8(text);
}

// The request for the back end; the caller's texts are bounded by nMaxFile.
FileDialogRequest RequestOf(const OPENFILENAME& ofn) {
  FileDialogRequest r;
  for (const char* p = ofn.lpstrFilter; p && *p;) {
    const std::string description = p;
    p += description.size() + 1;
    const std::string patterns = p;
    p += patterns.size() + (patterns.empty() ? 0 : 1);
    r.filters.emplace_back(Cp932ToUtf8(description), Cp932ToUtf8(patterns));
  }
  r.filterIndex = ofn.nFilterIndex > 0 ? static_cast<int>(ofn.nFilterIndex) - 1 : 0;
  if (ofn.lpstrInitialDir) {
    r.directory = Cp932ToUtf8(ofn.lpstrInitialDir);
  } else {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) r.directory = cwd;
  }
  r.fileName = Cp932ToUtf8(std::string(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile)));
  if (ofn.lpstrTitle) r.title = Cp932ToUtf8(ofn.lpstrTitle);
  r.pathMustExist = (ofn.Flags & OFN_PATHMUSTEXIST) != 0;
  r.fileMustExist = (ofn.Flags & OFN_FILEMUSTEXIST) != 0;
  r.maxBytes = ofn.nMaxFile - 1;
  r.tooLongText = Text(IDS_PATH_TOO_LONG);
  r.notCp932Text = Text(IDS_PATH_NOT_CP932);
  r.refusalCaption = Text(IDS_PROGRAM_TITLE);
  return r;
}

// Copies the text whole with its NUL, or gives false and leaves out as it was.
bool CopyWhole(const std::string& text, char* out, DWORD size) {
  if (text.size() + 1 > size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

namespace events {

void FileDialogClosed(const std::optional<std::string>& utf8Path) {
  g_answer = utf8Path;  // the waiting loop looks at it after this event
}

}  // namespace events
}  // namespace platform

BOOL GetOpenFileName(OPENFILENAME* ofn) {
  using platform::g_error;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
    g_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  g_error = 0;
  const platform::FileDialogRequest request = platform::RequestOf(*ofn);
  platform::g_answer.reset();
  {
    platform::ModalSession session(ofn->hwndOwner);
    const platform::DialogRecord* owner = platform::FindDialog(ofn->hwndOwner);
    platform::CurrentBackend().openFileDialog(owner ? owner->view.get() : nullptr, request);
    if (!platform::RunModalLoop([] { return platform::g_answer.has_value(); })) return FALSE;
  }
  const std::optional<std::string> path = *platform::g_answer;
  platform::g_answer.reset();
  if (!path) return FALSE;  // cancelled

  const std::optional<std::string> cp932 = platform::Utf8ToCp932(*path);
  if (!cp932) {
    g_error = FNERR_INVALIDFILENAME;
    return FALSE;
  }
  const std::size_t slash = cp932->rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = cp932->substr(nameAt);
  if (cp932->size() + 1 > ofn->nMaxFile || (ofn->lpstrFileTitle && name.size() + 1 > ofn->nMaxFileTitle)) {
    g_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  platform::CopyWhole(*cp932, ofn->lpstrFile, ofn->nMaxFile);
  if (ofn->lpstrFileTitle) platform::CopyWhole(name, ofn->lpstrFileTitle, ofn->nMaxFileTitle);
  const std::size_t dot = name.rfind('.');
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? cp932->size() : nameAt + dot + 1);
  return TRUE;
}

DWORD CommDlgExtendedError() { return platform::g_error; }
