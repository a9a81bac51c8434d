// The desktop start-up: a Qt application on X11 with the Qt and SDL back ends
// installed, then the program's WinMain with the command line.
#include <QApplication>

#include <string>

#include "platform/audio/sdl_sound.h"
#include "platform/core/backend.h"
#include "platform/core/sound_backend.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/session.h"
#include "platform/user.h"

int main(int argc, char** argv) {
  platform::qt::PrepareSession();  // X11 whatever QT_QPA_PLATFORM says; the signals
  QApplication app(argc, argv);  // takes its own options (-display, ...) out of argv

  platform::qt::QtBackend backend;
  platform::SetBackend(&backend);
  platform::audio::SdlSoundBackend sound;
  platform::SetSoundBackend(&sound);

  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  // Any handle but 0 and 1, which the program uses as markers.
  const auto instance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400));
  const int code = WinMain(instance, nullptr, cmdLine.data(), SW_SHOWNORMAL);

  platform::SetSoundBackend(nullptr);
  platform::SetBackend(nullptr);
  return code;
}
