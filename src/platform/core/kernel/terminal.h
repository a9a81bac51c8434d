// What the layer prints in the terminal (stderr) speaks the terminal's language:
// Japanese when the locale that decides messages (the first of LC_ALL, LC_MESSAGES
// and LANG that is set) starts with "ja", English otherwise. The program's windows
// and boxes stay in the program's language whatever it says.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

bool TerminalSpeaksJapanese();

// The layer's own text `id` (an IDS_ of platform/resource.h, code page 932) for
// the terminal: the program's string table where the terminal speaks Japanese or
// the layer has no English for it, else the layer's English.
std::string TerminalText(UINT id);

}  // namespace platform
