/* What the keeper shows once it holds the lock alone (the program stopped): a
 * black box in the middle of the default screen with a text, in Japanese like
 * the program's windows, that the password followed by Return unlocks. The text
 * is a picture rendered at build time with the program's font (the keeper maps
 * no font library), drawn at a whole-number scale that suits the screen's size.
 */
#ifndef NKVL_KEEPER_NOTICE_H
#define NKVL_KEEPER_NOTICE_H

#include <stdint.h>
#include <xcb/xcb.h>

/* A mapped window in parent (which spans the screen) that draws itself on
 * expose (notice_draw). */
xcb_window_t notice_create(xcb_connection_t *c, xcb_window_t parent, uint16_t width, uint16_t height, uint32_t black,
                           uint32_t white, xcb_visualid_t visual);
void notice_place(xcb_connection_t *c, xcb_window_t notice, uint16_t width, uint16_t height);
void notice_draw(xcb_connection_t *c, xcb_window_t notice, uint16_t width, uint16_t height);

#endif
