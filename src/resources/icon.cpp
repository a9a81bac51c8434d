// The program's icon "nkvl": a shock wave of hexagon rings in the field colour on a
// dark tile, drawn for each size it is shown at (16 to 256 pixels). The artwork is
// data/icons/render_icons.cpp; the build renders it into the table included here,
// and the same renderer gives the installed PNG and SVG icons.
#include "platform/resource.h"

#include "nkvl_icon_pictures.inc"
