// The Windows directory as a file-system name (UTF-8), for the layer's own use (the
// profile store); GetWindowsDirectory gives the program its code page 932 name.
#pragma once
#include <optional>
#include <string>

namespace platform {

// $NKVL_WINDIR, else $XDG_CONFIG_HOME/windows-korvel, else ~/.config/windows-korvel,
// without a trailing slash; created owner-only when missing. Null when no directory
// can be named or made.
std::optional<std::string> WindowsDirectory();
// The directory that WindowsDirectory makes, whether or not it can; empty when none
// can be named (no HOME and no account entry).
std::string ChosenWindowsDirectory();

}  // namespace platform
