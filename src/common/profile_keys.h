// Where the program keeps its settings in the profile (win.ini): its section and
// the keys of every subsystem, named once for the program, its tests and its
// benchmarks.
#pragma once

namespace profile {

inline constexpr char kProfileFile[] = "win.ini";  // in the Windows directory
inline constexpr char kSection[] = "Windows-Korvel";

inline constexpr char kPasswordKey[] = "DefaultPassword";          // the lock window
inline constexpr char kPatternFileKey[] = "FieldPatternFile";      // the pattern file's path
inline constexpr char kColorKeyFormat[] = "ApplicationColor(%d)";  // colour slots 0 to 2
inline constexpr char kSoundKeyFormat[] = "ApplicationSound(%d)";  // sound slots 0 to 4
inline constexpr char kAllSoundDisableKey[] = "AllSoundDisable";   // the sounds' master switch

}  // namespace profile
