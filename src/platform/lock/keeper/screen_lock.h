/* The keeper's hold on the X display: the keyboard and pointer grabs, a cover
 * of its own over every screen, and the defence of those covers against other
 * clients. All of it on one connection, so the grabs never pass between
 * connections from the lock to the unlock. */
#ifndef NKVL_KEEPER_SCREEN_LOCK_H
#define NKVL_KEEPER_SCREEN_LOCK_H

#include <stdbool.h>
#include <stdint.h>
#include <xcb/xcb.h>

#define SCREEN_LOCK_MAX_SCREENS 8
#define SCREEN_LOCK_MAX_ADOPTED 16

/* What covers one screen. With the Composite overlay: the cover lives in the
 * overlay, which the server keeps above every other window, and a black base at
 * root level covers while another client has lowered, unmapped or shaped the
 * overlay. Without it the cover itself sits at root level, raised again
 * whenever another window comes above it. */
struct lock_screen {
  int number; /* the screen's number on the display */
  xcb_window_t root;
  xcb_window_t overlay;
  xcb_window_t cover;
  xcb_window_t base;
  uint16_t width;
  uint16_t height;
  uint32_t black;
  uint32_t white;
  xcb_visualid_t visual;
};

enum grab_outcome { GRAB_TAKEN, GRAB_KEYBOARD_BUSY, GRAB_POINTER_BUSY, GRAB_REFUSED };

struct screen_lock {
  xcb_connection_t *c;
  int default_screen;
  struct lock_screen screens[SCREEN_LOCK_MAX_SCREENS];
  int count;
  bool locked;
  bool hide_desktop;
  bool see_through;
  uint8_t shape_event; /* 0 without the Shape extension */
  bool composite;
  /* The program's windows in the default cover: kept in our save-set, so that
   * they stay (on the root or the overlay) should the keeper die. */
  xcb_window_t adopted[SCREEN_LOCK_MAX_ADOPTED];
  int adopted_count;
  xcb_window_t notice; /* shown once the keeper holds the lock alone */
};

/* Connects to the display ($DISPLAY); false when it does not open. */
bool screen_lock_connect(struct screen_lock *lock);
/* Takes the grabs (another client's grab is waited for, up to about a second),
 * then covers every screen. On failure nothing is held. */
enum grab_outcome screen_lock_take(struct screen_lock *lock, bool hide_desktop, bool see_through);
/* Everything goes: the grabs, the covers, the overlay holds. */
void screen_lock_release(struct screen_lock *lock);
/* A window of the program's in the default screen's cover. */
void screen_lock_adopt(struct screen_lock *lock, xcb_window_t window);
/* The cover the program's windows go into. */
xcb_window_t screen_lock_cover(const struct screen_lock *lock);
/* The program is gone: its windows with it. Covers every screen (a see-through
 * lock too) and shows the notice that the password with Return unlocks. */
void screen_lock_alone(struct screen_lock *lock);
/* Mends what another client did to our windows; hands key and button events to
 * the callbacks. Returns true when the default cover was made anew (its id
 * changed). */
struct lock_input {
  void (*key)(void *data, const xcb_key_press_event_t *event);
  void (*button)(void *data, const xcb_button_press_event_t *event, bool pressed);
  void *data;
};
bool screen_lock_handle(struct screen_lock *lock, xcb_generic_event_t *event, const struct lock_input *input);

#endif
