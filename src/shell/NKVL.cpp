// Program entry, the window framework and the lock window.
#include "shell/NKVL.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialogs/NKVLDLG.h"
#include "palette/APPALDLG.h"
#include "platform/resource.h"
#include "resources/texts.h"
#include "common/profile_keys.h"
#include "common/profile_save.h"
#include "sound/SNDEFECT.h"

namespace {

const char* const ColorNames[3] = {texts::kColorNameHexagon, texts::kColorNameOctagon, texts::kColorNameMini};
const BYTE DefColors[3][3] = {{KVLCR, KVLCG, KVLCB}, {KVLCR, KVLCG, KVLCB}, {KVLCR, KVLCG, KVLCB}};
const char* const SoundNames[5] = {texts::kSoundNameImpactHexagon, texts::kSoundNameImpactOctagon,
                                   texts::kSoundNameImpactMini, texts::kSoundNameDeploy, texts::kSoundNameVanish};

// Style of the lock window: WS_POPUP | WS_MINIMIZE | WS_VISIBLE | WS_SYSMENU.
constexpr DWORD kLockStyle = 0xB0080000u;

}  // namespace

HINSTANCE Main::hInstance = nullptr;
HINSTANCE Main::hPrevInstance = nullptr;
int Main::nCmdShow = 0;

int Main::MessageLoop() {
  MSG message;
  while (GetMessage(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK WNDPROC(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam) {
  auto* window = reinterpret_cast<Window*>(GetWindowLongPtr(hWnd, 0));
  if (!window) {
    if (iMessage != WM_CREATE) return DefWindowProc(hWnd, iMessage, wParam, lParam);
    // Bind the object handed to CreateWindowEx to its window.
    window = static_cast<Window*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
    SetWindowLongPtr(hWnd, 0, reinterpret_cast<LONG_PTR>(window));
    window->hWnd = hWnd;
  }
  return window->WndProc(iMessage, wParam, lParam);
}

int ScanOptions(const char* cmdLine) {
  int opt = 0;
  for (const char* p = cmdLine; p && *p; ++p) {
    if (*p != '-' && *p != '/') continue;
    ++p;  // the tested character, stepped over whatever it is
    if (*p == 'o' || *p == 'O') opt |= kStartLocked;
    if (*p == 't' || *p == 'T') opt |= kTransparent;
    if (!*p) break;  // a prefix that ends the text
  }
  return opt;
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
  Main::hInstance = hInstance;
  Main::hPrevInstance = hPrevInstance;
  Main::nCmdShow = nCmdShow;
  // Started locked, the input is held first, before the class, the settings, the
  // icon and the frames.
  const int options = ScanOptions(lpszCmdLine);
  if (options & kStartLocked) LockAtStart();

  if (!hPrevInstance) {
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = WNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = sizeof(LONG_PTR);  // the object's address: pointer-sized here
    wc.hInstance = Main::hInstance;
    wc.hIcon = LoadIcon(Main::hInstance, "nkvl");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // never erased: the screen under the lock stays visible
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = MainWindow::szClassName;
    if (!RegisterClass(&wc)) return 0;
  }

  MainWindow mainWindow(options);
  if (!mainWindow.hWnd) return 0;
  return Main::MessageLoop();
}

const char MainWindow::szClassName[] = "Windows K.V.L";
char MainWindow::InputString[kTypedTextSize] = "";

MainWindow::MainWindow(int option) {
  StartOption = option;
  appPalette = nullptr;
  soundEffect = nullptr;

  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  const DWORD exStyle = WS_EX_TOPMOST | ((StartOption & kTransparent) ? WS_EX_TRANSPARENT : 0);
  hWnd = CreateWindowEx(exStyle, szClassName, szClassName, kLockStyle, 0, 0, desk.right - desk.left,
                        desk.bottom - desk.top, nullptr, nullptr, Main::hInstance, static_cast<Window*>(this));
  if (!hWnd) return;  // WinMain ends

  aboutDialog = new AboutDialog(Main::hInstance, hWnd);
  passwordDialog = new PasswordDialog(Main::hInstance, hWnd);

  auto* colors = new PaletteSet[3];
  for (int i = 0; i < 3; ++i) colors[i] = PaletteSet{ColorNames[i], DefColors[i][0], DefColors[i][1], DefColors[i][2]};
  appPalette = new AppPalette(Main::hInstance, hWnd, profile::kSection, colors, 3);
  soundEffect = new SoundEffect(Main::hInstance, hWnd, profile::kSection, SoundNames, 5);

  InputString[0] = '\0';

  // So that the key exists after the first start; never over a password that was
  // not taken (nor, the layer sees to it, over a profile that could not be read).
  if (ReadPassword()) WriteProfileString(profile::kSection, profile::kPasswordKey, Password);

  // The system menu: the program's five commands, a separator, then what remains
  // of the platform's own (a captionless full-screen window neither sizes nor
  // maximises, and minimising and restoring are the lock's business).
  const HMENU menu = GetSystemMenu(hWnd, FALSE);
  DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
  InsertMenu(menu, 0, MF_BYPOSITION, SM_Lock, texts::kMenuLock);
  InsertMenu(menu, 1, MF_BYPOSITION, SM_ChangePass, texts::kMenuChangePass);
  InsertMenu(menu, 2, MF_BYPOSITION, SM_Color, texts::kMenuColor);
  InsertMenu(menu, 3, MF_BYPOSITION, SM_Sound, texts::kMenuSound);
  InsertMenu(menu, 4, MF_BYPOSITION, SM_AboutNKVL, texts::kMenuAbout);
  InsertMenu(menu, 5, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  DrawMenuBar(hWnd);

  ShowWindow(hWnd, SW_SHOWMINIMIZED);
  UpdateWindow(hWnd);

  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  BuildPatterns();  // long the first time, when the frames are computed
  SetCursor(previous);
  UpdateWindow(hWnd);

  if (StartOption & kStartLocked) {
    // A lock refused now ends the start with its reason on stderr (the layer's rule
    // for a lock asked for before the message loop runs).
    if (appPalette) appPalette->Realize();
    ShowWindow(hWnd, SW_RESTORE);
  }
}

void MainWindow::Lock() {
  char message[200];
  if (Password[0]) {
    std::snprintf(message, sizeof message, texts::kFmtLockReminder, Password);
  } else {
    std::snprintf(message, sizeof message, "%s", texts::kMsgLockNoPassword);
  }
  MessageBox(hWnd, message, texts::kCaptionConfirmPassword, MB_OK);
  SecureZeroMemory(message, sizeof message);
  ShowWindow(hWnd, SW_RESTORE);
  // The deploy sound tells that the screen is locked: not when the lock was refused.
  if (!IsIconic(hWnd) && soundEffect) soundEffect->PlaySound(3);
}

MainWindow::~MainWindow() {
  // The window ends first, unbound, so that no message reaches this object once
  // its scope has ended.
  if (IsWindow(hWnd)) {
    SetWindowLongPtr(hWnd, 0, 0);
    DestroyWindow(hWnd);
  }
  FreeOwned();
  delete aboutDialog;
  delete passwordDialog;
  SecureZeroMemory(Password, sizeof Password);
  SecureZeroMemory(InputString, sizeof InputString);
}

void MainWindow::FreeOwned() {
  DeleteBitmap();
  BitmapCount = 0;
  delete appPalette;
  appPalette = nullptr;
  delete soundEffect;
  soundEffect = nullptr;
}

void MainWindow::BuildPatterns() {
  BitmapCount = 0;
  InitializeFile();
  CreateKVL1();
  CreateKVL2();
  CreateKVL3();
  TerminateFile();
}

long MainWindow::WndProc(unsigned iMessage, unsigned wParam, long lParam) {
  switch (iMessage) {
    case WM_DESTROY:
      PostQuitMessage(0);
      FreeOwned();
      return 0;
    case WM_CLOSE:
      if (IsIconic(hWnd)) DestroyWindow(hWnd);  // never while the screen is locked
      return 0;
    case WM_CHAR:
      CharInput(static_cast<int>(wParam));
      return 0;
    case WM_SYSCOMMAND:
      // Only the icon takes commands: the reminder and the password dialog show the
      // password in clear, and nothing but the password may release a locked screen
      // (a command queued just before a lock finds the screen locked and does nothing).
      if (!IsIconic(hWnd)) return 0;
      if (wParam == SM_Lock) {
        Lock();
        return 0;
      }
      if (wParam == SM_ChangePass) {
        char before[sizeof Password];
        std::memcpy(before, Password, sizeof Password);
        const int save = passwordDialog->Execute(Password);
        // The dialog takes only passwords the lock can take: a refusal of the stored
        // one stands no longer once the user chose another.
        if (save || std::strcmp(before, Password) != 0) SetLockRefusal(nullptr);
        SetLockPassword(Password);
        SecureZeroMemory(before, sizeof before);
        if (save && !WriteProfileString(profile::kSection, profile::kPasswordKey, Password))
          ShowSaveFailure(hWnd, texts::kCaptionPassword, texts::kMsgPasswordNotSaved);
        return 0;
      }
      if (wParam == SM_AboutNKVL) {
        aboutDialog->Execute();
        return 0;
      }
      if (wParam == SM_Color) {
        if (appPalette) appPalette->ChangeDialog();
        return 0;
      }
      if (wParam == SM_Sound) {
        if (soundEffect) soundEffect->ChangeDialog();
        return 0;
      }
      return DefWindowProc(hWnd, iMessage, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const int x = static_cast<std::int16_t>(LOWORD(lParam));
      const int y = static_cast<std::int16_t>(HIWORD(lParam));
      // One draw per press picks the pattern; its impact sound plays during the wave.
      switch (Random() % 3) {
        case 0:
          if (soundEffect) soundEffect->PlaySound(0);
          PlayBitmapAnimation(x, y, 0, 20, 1);
          break;
        case 1:
          if (soundEffect) soundEffect->PlaySound(1);
          PlayBitmapAnimation(x, y, 1, 20, 1);
          break;
        default:
          if (soundEffect) soundEffect->PlaySound(2);
          PlayBitmapAnimation(x, y, 2, 10, 5);
          break;
      }
      return 0;
    }
    case WM_QUERYNEWPALETTE:
      if (appPalette) appPalette->Realize();
      return 1;
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(static_cast<std::uintptr_t>(wParam)) == hWnd) return 0;
      if (appPalette) appPalette->Realize();
      return 1;
    default:
      return DefWindowProc(hWnd, iMessage, wParam, lParam);
  }
}

PasswordProblem CheckPassword(const char* stored) {
  if (std::strlen(stored) > 99) return PasswordProblem::kTooLong;
  switch (CheckTypeableText(stored)) {
    case TEXT_TYPEABLE: return PasswordProblem::kNone;
    case TEXT_NOT_CP932: return PasswordProblem::kNotCp932;
    default: return PasswordProblem::kUntypeable;
  }
}

bool MainWindow::ReadPassword() {
  // Two bytes more than Password holds: a longer value then reads as at least 100
  // bytes even when a double-byte character, which is never split, straddles the end.
  char stored[sizeof Password + 2];
  GetProfileString(profile::kSection, profile::kPasswordKey, "", stored, sizeof stored);
  // String-table texts: a refused start tells them in the terminal's language.
  static const char* const kRefusals[] = {nullptr, MAKEINTRESOURCE(IDS_PASSWORD_TOO_LONG),
                                          MAKEINTRESOURCE(IDS_PASSWORD_NOT_CP932),
                                          MAKEINTRESOURCE(IDS_PASSWORD_UNTYPEABLE)};
  const PasswordProblem problem = CheckPassword(stored);
  // A password that passed holds at most 99 bytes; the bound says so to the compiler too.
  const std::size_t length = problem == PasswordProblem::kNone ? std::min(std::strlen(stored), sizeof Password - 1) : 0;
  std::memcpy(Password, stored, length);
  Password[length] = '\0';
  SecureZeroMemory(stored, sizeof stored);
  SetLockPassword(Password);
  SetLockRefusal(kRefusals[static_cast<int>(problem)]);
  return problem == PasswordProblem::kNone;
}

bool TypeCharacter(char* typed, int c, const char* password) {
  std::size_t len = std::strlen(typed);
  if (len >= 100) {
    std::memmove(typed, typed + 1, len);  // drop the oldest, keep the NUL
    --len;
  }
  typed[len] = static_cast<char>(c & 0xFF);
  typed[len + 1] = '\0';
  if (c != 13) return false;
  const bool found = std::strstr(typed, password) != nullptr;
  SecureZeroMemory(typed, kTypedTextSize);  // all of it: the oldest characters too
  return found;
}

void MainWindow::CharInput(int c) {
  if (!TypeCharacter(InputString, c, Password)) return;
  ShowWindow(hWnd, SW_SHOWMINIMIZED);
  if (soundEffect) soundEffect->PlaySound(4);
}
