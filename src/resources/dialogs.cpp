// The program's dialog templates, in dialog units of the system font. The control
// lists are in template order, which is also the tab order.
#include "platform/resource.h"
#include "resources/texts.h"

namespace {

using platform::DialogItemResource;

// Popup, caption, system menu, modal frame; the settings dialogs are visible too.
constexpr std::uint32_t kSmallDialog = 0x80C80080u;
// Equal to kSmallDialog plus WS_VISIBLE: 0x80C80080 | 0x10000000 = 0x90C80080.
constexpr std::uint32_t kSettingsDialog = 0x90C80080u;

// In 0x50000003 the low bits are SS_ICON, so "nkvl" names an icon and is not shown as text. Button
// id 1 is IDOK.
const DialogItemResource kAbout[] = {
    {"STATIC", -1, "nkvl", 25, 8, 16, 14, 0x50000003u},
    {"STATIC", -1, "Windows Korvel", 58, 15, 62, 9, 0x50020000u},
    {"STATIC", -1, texts::kAboutCreditEffect, 11, 28, 111, 9, 0x50020000u},
    {"STATIC", -1, texts::kAboutCreditAuthor, 46, 42, 73, 9, 0x50020000u},
    {"BUTTON", 1, "OK", 42, 64, 50, 14, 0x50010001u},
};

// The edit comes before its label because list order is tab order. Ids count only within one
// dialog: 102 saves here but is "Default" in kPalette.
const DialogItemResource kPassword[] = {
    {"EDIT", 101, "", 9, 16, 80, 14, 0x50830000u},
    {"STATIC", -1, texts::kLabelPassword, 9, 5, 55, 9, 0x50000000u},
    {"BUTTON", 1, texts::kButtonSet, 94, 17, 27, 11, 0x50030000u},
    {"BUTTON", 102, texts::kButtonSave, 126, 17, 27, 11, 0x50030000u},
};

// Each colour row pairs a scroll bar with an edit 100 ids higher (201 with 301). The scroll bars
// lack WS_TABSTOP, unlike the edits. Button 101 is BS_OWNERDRAW (0x0B), and the SS_BLACKFRAME
// static surrounds it by one unit on each side: 17 to 54 across around 18 to 53.
const DialogItemResource kPalette[] = {
    {"COMBOBOX", 100, "", 17, 19, 149, 89, 0x50010003u},
    {"EDIT", 301, "", 148, 35, 18, 12, 0x50810000u},
    {"EDIT", 302, "", 148, 50, 18, 12, 0x50810000u},
    {"EDIT", 303, "", 148, 65, 18, 12, 0x50810000u},
    {"BUTTON", 103, texts::kButtonSet, 17, 87, 35, 14, 0x50010000u},
    {"BUTTON", 102, "Default", 75, 87, 35, 14, 0x50010000u},
    {"BUTTON", 2, "Cancel", 131, 87, 35, 14, 0x50010000u},
    {"SCROLLBAR", 201, "", 66, 36, 74, 10, 0x50000000u},
    {"BUTTON", 101, "", 18, 37, 35, 38, 0x5001000Bu},
    {"STATIC", -1, texts::kLabelSelectedColor, 8, 4, 60, 8, 0x50020000u},
    {"SCROLLBAR", 202, "", 66, 51, 74, 10, 0x50000000u},
    {"SCROLLBAR", 203, "", 66, 66, 74, 10, 0x50000000u},
    {"STATIC", -1, "", 17, 36, 37, 40, 0x50000007u},
    {"STATIC", -1, "R", 58, 37, 6, 8, 0x50020000u},
    {"STATIC", -1, "G", 57, 52, 6, 8, 0x50020000u},
    {"STATIC", -1, "B", 58, 67, 6, 8, 0x50020000u},
};

// The low style bits depend on the class: 0x50010003 makes the combo box a CBS_DROPDOWNLIST but
// buttons 201 and 101 BS_AUTOCHECKBOX. ES_AUTOHSCROLL (0x80) lets edit 200 hold a path wider than
// its box.
const DialogItemResource kSound[] = {
    {"COMBOBOX", 100, "", 17, 20, 162, 88, 0x50010003u},
    {"BUTTON", 103, texts::kButtonSet, 33, 98, 44, 14, 0x50010000u},
    {"BUTTON", 2, "Cancel", 109, 99, 44, 14, 0x50010000u},
    {"STATIC", -1, texts::kLabelSoundToSet, 8, 7, 66, 8, 0x50020000u},
    {"BUTTON", 201, texts::kCheckUseSound, 17, 62, 81, 14, 0x50010003u},
    {"EDIT", 200, "", 17, 49, 134, 12, 0x50810080u},
    {"STATIC", -1, texts::kLabelSoundFile, 8, 37, 71, 8, 0x50020000u},
    {"BUTTON", 101, texts::kCheckDisableAll, 17, 79, 72, 14, 0x50010003u},
    {"BUTTON", 202, texts::kButtonBrowse, 153, 48, 26, 14, 0x50010000u},
    {"BUTTON", 203, "<()", 153, 63, 15, 12, 0x50010000u},
    {"STATIC", -1, "Test:", 129, 65, 21, 8, 0x50020000u},
    {"BUTTON", 204, "X", 170, 63, 9, 12, 0x50010000u},
};

// Takes the array by reference so that N is deduced, 5 for kAbout, and itemCount follows when a
// control is added; a plain pointer would not compile.
template <std::size_t N>
constexpr int Count(const DialogItemResource (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

// The table carries no length, so the row with the null name must stay last and new dialogs go
// before it. Values are positional: style, x, y, cx, cy, then caption, items and count.
extern "C" const platform::DialogResource nkvl_dialog_resources[] = {
    {"APPABOUT", kSmallDialog, 119, 66, 129, 84, texts::kCaptionAbout, kAbout, Count(kAbout)},
    {"APPPASSWORD", kSmallDialog, 118, 67, 159, 36, texts::kCaptionPassword, kPassword, Count(kPassword)},
    {"APPPALETTE", kSettingsDialog, 108, 59, 175, 111, texts::kCaptionColor, kPalette, Count(kPalette)},
    {"SOUNDEFFECT", kSettingsDialog, 109, 72, 196, 119, texts::kCaptionSound, kSound, Count(kSound)},
    {nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, 0},
};
