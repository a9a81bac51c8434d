// The program's Japanese texts as code page 932 bytes (the UTF-8 form beside each).
#pragma once

namespace texts {

// パターン生成します
inline constexpr char kMsgGeneratePatterns[] = "\x83p\x83^\x81[\x83\x93\x90\xB6\x90\xAC\x82\xB5\x82\xDC\x82\xB7";
// パターンファイルが生成できません
inline constexpr char kMsgCannotCreatePatternFile[] = "\x83p\x83^\x81[\x83\x93\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x90\xB6\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// Field 色(六角)
inline constexpr char kColorNameHexagon[] = "Field \x90" "F(\x98Z\x8Ap)";
// Field 色(八角)
inline constexpr char kColorNameOctagon[] = "Field \x90" "F(\x94\xAA\x8Ap)";
// Field 色(ミニ)
inline constexpr char kColorNameMini[] = "Field \x90" "F(\x83~\x83j)";
// Field 衝撃音(六角)
inline constexpr char kSoundNameImpactHexagon[] = "Field \x8F\xD5\x8C\x82\x89\xB9(\x98Z\x8Ap)";
// Field 衝撃音(八角)
inline constexpr char kSoundNameImpactOctagon[] = "Field \x8F\xD5\x8C\x82\x89\xB9(\x94\xAA\x8Ap)";
// Field 衝撃音(ミニ)
inline constexpr char kSoundNameImpactMini[] = "Field \x8F\xD5\x8C\x82\x89\xB9(\x83~\x83j)";
// Field 展開音
inline constexpr char kSoundNameDeploy[] = "Field \x93W\x8AJ\x89\xB9";
// Field 消失音
inline constexpr char kSoundNameVanish[] = "Field \x8F\xC1\x8E\xB8\x89\xB9";

}  // namespace texts
