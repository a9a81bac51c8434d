// The Windows directory as a string, for the layer's own use (the profile store).
#pragma once
#include <optional>
#include <string>

namespace platform {

// $NKVL_WINDIR, else $XDG_CONFIG_HOME/windows-korvel, else ~/.config/windows-korvel,
// without a trailing slash; created owner-only when missing. Null when no directory
// can be named or made.
std::optional<std::string> WindowsDirectory();

}  // namespace platform
