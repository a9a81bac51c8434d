// The layer's one log, for failures it survives but cannot show anyone: a profile
// write that failed, an X error. Each is one line on stderr, "nkvl: WHAT: REASON";
// a run where nothing fails writes nothing. Back ends log through it too.
#pragma once

namespace platform {

// `what` names the part that failed ("profile", "X error"); the reason is
// formatted as by printf. The line is cut at 1 KiB.
[[gnu::format(printf, 2, 3)]] void LogFailure(const char* what, const char* reasonFormat, ...);

}  // namespace platform
