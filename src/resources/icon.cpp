// The program's icon "nkvl": an orange hexagon wave on black.
#include "platform/resource.h"

namespace {

const char* const kNkvlRows[32] = {
    "                                ",
    "               OO               ",
    "             OOOOOO             ",
    "           OOOO  OOOO           ",
    "          OOO      OOO          ",
    "        OOOO        OOOO        ",
    "      OOOO     oo     OOOO      ",
    "    OOOO     oooooo     OOOO    ",
    "   OOO      oo    oo      OOO   ",
    "   OO     ooo      ooo     OO   ",
    "   OO   ooo          ooo   OO   ",
    "   OO  oo      ..      oo  OO   ",
    "   OO  oo    ..  ..    oo  OO   ",
    "   OO  oo  ..      ..  oo  OO   ",
    "   OO  oo  ..      ..  oo  OO   ",
    "   OO  oo  ..      ..  oo  OO   ",
    "   OO  oo  ..      ..  oo  OO   ",
    "   OO  oo  ..      ..  oo  OO   ",
    "   OO  oo  ..      ..  oo  OO   ",
    "   OO  oo    ..  ..    oo  OO   ",
    "   OO  oo      ..      oo  OO   ",
    "   OO   ooo          ooo   OO   ",
    "   OO     ooo      ooo     OO   ",
    "   OOO      oo    oo      OOO   ",
    "    OOOO     oooooo     OOOO    ",
    "      OOOO     oo     OOOO      ",
    "        OOOO        OOOO        ",
    "          OOO      OOO          ",
    "           OOOO  OOOO           ",
    "             OOOOOO             ",
    "               OO               ",
    "                                ",
};

const platform::IconColour kNkvlColours[] = {
    {' ', 0xFF000000u},  // black
    {'O', 0xFFFF8800u},  // the field colour
    {'o', 0xFFC06600u},
    {'.', 0xFF804400u},
};

}  // namespace

extern "C" const platform::IconResource nkvl_icon_resources[] = {
    {"NKVL", 32, 32, kNkvlRows, kNkvlColours, 4},
    {nullptr, 0, 0, nullptr, nullptr, 0},
};
