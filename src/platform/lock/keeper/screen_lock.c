#include "screen_lock.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/composite.h>
#include <xcb/shape.h>

#include "notice.h"
#include "x_log.h"

/* Another client's grab (an open menu) usually ends within a moment. */
#define GRAB_PATIENCE_MS 1000
#define GRAB_RETRY_MS 20

static bool has_extension(xcb_connection_t *c, xcb_extension_t *ext) {
  const xcb_query_extension_reply_t *data = xcb_get_extension_data(c, ext);
  return data && data->present;
}

bool screen_lock_connect(struct screen_lock *lock) {
  memset(lock, 0, sizeof *lock);
  lock->c = xcb_connect(NULL, &lock->default_screen);
  if (xcb_connection_has_error(lock->c)) {
    xcb_disconnect(lock->c);
    lock->c = NULL;
    return false;
  }
  /* The program the keeper starts gets a connection of its own. */
  fcntl(xcb_get_file_descriptor(lock->c), F_SETFD, FD_CLOEXEC);
  /* Both asked at once: one round trip for the two. */
  xcb_prefetch_extension_data(lock->c, &xcb_composite_id);
  xcb_prefetch_extension_data(lock->c, &xcb_shape_id);
  if (has_extension(lock->c, &xcb_shape_id))
    lock->shape_event = (uint8_t)(xcb_get_extension_data(lock->c, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY);
  if (has_extension(lock->c, &xcb_composite_id)) {
    xcb_composite_query_version_reply_t *v =
        xcb_composite_query_version_reply(lock->c, xcb_composite_query_version(lock->c, 0, 4), NULL);
    lock->composite = v && (v->major_version > 0 || v->minor_version >= 3);
    free(v);
  }
  return true;
}

static void sleep_ms(long ms) {
  struct timespec t = {0, ms * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

static long now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

enum grab_result { RESULT_TAKEN, RESULT_BUSY, RESULT_REFUSED };

static enum grab_result classify(const uint8_t *status, xcb_generic_error_t *error, const char *what) {
  if (!status || error) {
    if (error) x_log_error(what, error);
    free(error);
    return RESULT_REFUSED;
  }
  if (*status == XCB_GRAB_STATUS_SUCCESS) return RESULT_TAKEN;
  if (*status == XCB_GRAB_STATUS_ALREADY_GRABBED || *status == XCB_GRAB_STATUS_FROZEN) return RESULT_BUSY;
  return RESULT_REFUSED;
}

static xcb_screen_t *screen_number(xcb_connection_t *c, int n) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (; it.rem && n > 0; --n) xcb_screen_next(&it);
  return it.rem ? it.data : NULL;
}

static void ungrab(xcb_connection_t *c) {
  xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
}

/* Both asked at once, then both answers read: one round trip a try. Events are
 * reported to the keeper alone, whatever window they happen in: the program
 * gets them over its channel. */
static enum grab_outcome grab(struct screen_lock *lock, xcb_window_t root) {
  xcb_connection_t *c = lock->c;
  const long deadline = now_ms() + GRAB_PATIENCE_MS;
  enum grab_result keyboard = RESULT_BUSY, pointer = RESULT_BUSY;
  for (;;) {
    xcb_grab_keyboard_cookie_t k = {0};
    xcb_grab_pointer_cookie_t p = {0};
    if (keyboard != RESULT_TAKEN)
      k = xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    /* Confined to the root: the pointer cannot reach another screen. */
    if (pointer != RESULT_TAKEN)
      p = xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE, XCB_GRAB_MODE_ASYNC,
                           XCB_GRAB_MODE_ASYNC, root, XCB_NONE, XCB_CURRENT_TIME);
    if (keyboard != RESULT_TAKEN) {
      xcb_generic_error_t *error = NULL;
      xcb_grab_keyboard_reply_t *r = xcb_grab_keyboard_reply(c, k, &error);
      keyboard = classify(r ? &r->status : NULL, error, "keyboard grab");
      free(r);
    }
    if (pointer != RESULT_TAKEN) {
      xcb_generic_error_t *error = NULL;
      xcb_grab_pointer_reply_t *r = xcb_grab_pointer_reply(c, p, &error);
      pointer = classify(r ? &r->status : NULL, error, "pointer grab");
      free(r);
    }
    if (keyboard == RESULT_TAKEN && pointer == RESULT_TAKEN) return GRAB_TAKEN;
    const bool refused = keyboard == RESULT_REFUSED || pointer == RESULT_REFUSED;
    if (refused || now_ms() >= deadline) {
      ungrab(c);
      xcb_flush(c);
      if (refused) return GRAB_REFUSED;
      return keyboard == RESULT_TAKEN ? GRAB_POINTER_BUSY : GRAB_KEYBOARD_BUSY;
    }
    sleep_ms(GRAB_RETRY_MS);
  }
}

static void clear_shape(struct screen_lock *lock, xcb_window_t w) {
  if (lock->shape_event) xcb_shape_mask(lock->c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w, 0, 0, XCB_NONE);
}

static void raise_window(xcb_connection_t *c, xcb_window_t w) {
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

static void place(xcb_connection_t *c, xcb_window_t w, uint16_t width, uint16_t height) {
  const uint32_t values[] = {0, 0, width, height, 0};
  xcb_configure_window(c, w,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT |
                           XCB_CONFIG_WINDOW_BORDER_WIDTH,
                       values);
}

/* An override-redirect window over the whole screen, mapped at once: black, or
 * without a background (it shows what the screen showed until painted: the
 * desktop as it was). It reports its own changes to the keeper. */
static xcb_window_t make_cover(struct screen_lock *lock, const struct lock_screen *s, xcb_window_t parent, bool black,
                               xcb_window_t under) {
  xcb_connection_t *c = lock->c;
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t values[] = {black ? s->black : (uint32_t)XCB_BACK_PIXMAP_NONE, 1,
                             XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE};
  xcb_create_window(
      c, XCB_COPY_FROM_PARENT, w, parent, 0, 0, s->width, s->height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->visual,
      (black ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  if (lock->shape_event) xcb_shape_select_input(c, w, 1);
  /* Under a sibling it is mapped there: nothing of it shows meanwhile. */
  if (under != XCB_NONE) {
    const uint32_t values[] = {under, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
  } else {
    raise_window(c, w);
  }
  xcb_map_window(c, w);
  return w;
}

/* Our windows at root level back on top of every other: the base (the overlay
 * is above it anyway), and without the overlay the cover just over the base. */
static void raise_root_level(struct screen_lock *lock, const struct lock_screen *s) {
  if (s->overlay != XCB_NONE || s->cover == XCB_NONE) {
    if (s->base != XCB_NONE) raise_window(lock->c, s->base);
    return;
  }
  /* The cover on top, the base just under it: a stack already so moves nothing
   * and makes no event, so answering each event with it never loops (raising
   * the base first would obscure the cover for a moment, and that is an event
   * too). */
  raise_window(lock->c, s->cover);
  if (s->base != XCB_NONE) {
    const uint32_t values[] = {s->cover, XCB_STACK_MODE_BELOW};
    xcb_configure_window(lock->c, s->base, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
  }
}

static bool default_cover_black(const struct screen_lock *lock) { return lock->hide_desktop || lock->see_through; }

static xcb_window_t take_overlay(struct screen_lock *lock, struct lock_screen *s) {
  xcb_connection_t *c = lock->c;
  xcb_composite_get_overlay_window_reply_t *r =
      xcb_composite_get_overlay_window_reply(c, xcb_composite_get_overlay_window(c, s->root), NULL);
  if (!r) return XCB_NONE;
  const xcb_window_t overlay = r->overlay_win;
  free(r);
  /* A compositor may have shaped, moved or unmapped it. */
  clear_shape(lock, overlay);
  place(c, overlay, s->width, s->height);
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, overlay, XCB_CW_EVENT_MASK, &mask);
  if (lock->shape_event) xcb_shape_select_input(c, overlay, 1);
  xcb_map_window(c, overlay);
  return overlay;
}

/* A compositing manager draws the screen from the windows at root level; what
 * is put in the overlay beside its own drawing may never show (one that paints
 * the root over everything), so the cover is then one of the windows it draws,
 * at root level, as without Composite. Mapped without a background, the server
 * fills it from the screen as it was. */
static bool compositor_runs(xcb_connection_t *c, int number) {
  char name[32];
  const int n = snprintf(name, sizeof name, "_NET_WM_CM_S%d", number);
  if (n <= 0 || (size_t)n >= sizeof name) return false;
  xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, (uint16_t)n, name), NULL);
  const xcb_atom_t selection = atom ? atom->atom : XCB_ATOM_NONE;
  free(atom);
  if (selection == XCB_ATOM_NONE) return false; /* never named: nobody owns it */
  xcb_get_selection_owner_reply_t *owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), NULL);
  const bool runs = owner && owner->owner != XCB_NONE;
  free(owner);
  return runs;
}

static void cover_screen(struct screen_lock *lock, struct lock_screen *s, bool is_default) {
  xcb_connection_t *c = lock->c;
  const bool black = !is_default || default_cover_black(lock);
  if (lock->composite && !compositor_runs(c, s->number)) s->overlay = take_overlay(lock, s);
  /* A black base at root level: under the overlay it shows nothing until the
   * overlay goes; without it, under the cover, it shows while another client
   * has destroyed the cover and the keeper has not made it again. Without the
   * overlay it comes after the cover, which shows the screen as it was, and
   * goes under it. */
  if (s->overlay != XCB_NONE) s->base = make_cover(lock, s, s->root, true, XCB_NONE);
  s->cover = make_cover(lock, s, s->overlay != XCB_NONE ? s->overlay : s->root, black, XCB_NONE);
  if (s->overlay == XCB_NONE) s->base = make_cover(lock, s, s->root, true, s->cover);
  /* Every window mapped or restacked on the root, and the root's size. */
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, s->root, XCB_CW_EVENT_MASK, &mask);
}

static void read_screens(struct screen_lock *lock) {
  xcb_connection_t *c = lock->c;
  lock->count = 0;
  /* The default screen first: the program's windows live there. */
  const xcb_screen_t *chosen = screen_number(c, lock->default_screen);
  if (chosen) {
    struct lock_screen *s = &lock->screens[lock->count++];
    memset(s, 0, sizeof *s);
    s->number = lock->default_screen;
    s->root = chosen->root;
    s->width = chosen->width_in_pixels;
    s->height = chosen->height_in_pixels;
    s->black = chosen->black_pixel;
    s->white = chosen->white_pixel;
    s->visual = chosen->root_visual;
  }
  int number = 0;
  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
       it.rem && lock->count < SCREEN_LOCK_MAX_SCREENS; xcb_screen_next(&it), ++number) {
    if (it.data == chosen) continue;
    struct lock_screen *s = &lock->screens[lock->count++];
    memset(s, 0, sizeof *s);
    s->number = number;
    s->root = it.data->root;
    s->width = it.data->width_in_pixels;
    s->height = it.data->height_in_pixels;
    s->black = it.data->black_pixel;
    s->white = it.data->white_pixel;
    s->visual = it.data->root_visual;
  }
  /* RandR changes a root's size; the set-up keeps the size of the connection's
   * start. */
  for (int i = 0; i < lock->count; ++i) {
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, lock->screens[i].root), NULL);
    if (g) {
      lock->screens[i].width = g->width;
      lock->screens[i].height = g->height;
    }
    free(g);
  }
}

/* Everything sent has been handled by the server when this returns. */
static void round_trip(xcb_connection_t *c) { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL)); }

enum grab_outcome screen_lock_take(struct screen_lock *lock, bool hide_desktop, bool see_through) {
  if (lock->locked) return GRAB_TAKEN;
  read_screens(lock);
  if (lock->count == 0) return GRAB_REFUSED;
  const enum grab_outcome outcome = grab(lock, lock->screens[0].root);
  if (outcome != GRAB_TAKEN) return outcome;
  lock->hide_desktop = hide_desktop;
  lock->see_through = see_through;
  lock->adopted_count = 0;
  lock->notice = XCB_NONE;
  /* A see-through lock shows the live desktop: only the other screens are
   * covered. */
  for (int i = 0; i < lock->count; ++i)
    if (i > 0 || !see_through) cover_screen(lock, &lock->screens[i], i == 0);
  lock->locked = true;
  round_trip(lock->c);
  return GRAB_TAKEN;
}

void screen_lock_release(struct screen_lock *lock) {
  if (!lock->locked) return;
  xcb_connection_t *c = lock->c;
  ungrab(c);
  for (int i = 0; i < lock->count; ++i) {
    struct lock_screen *s = &lock->screens[i];
    /* Watching the root ends with the lock: no wake-up while unlocked. */
    const uint32_t none = 0;
    xcb_change_window_attributes(c, s->root, XCB_CW_EVENT_MASK, &none);
    if (s->cover != XCB_NONE) xcb_destroy_window(c, s->cover);
    if (s->base != XCB_NONE) xcb_destroy_window(c, s->base);
    if (s->overlay != XCB_NONE) xcb_composite_release_overlay_window(c, s->root);
    s->cover = s->base = s->overlay = XCB_NONE;
  }
  /* A window destroyed meanwhile (a box closed over the lock) left the save-set
   * with it: its BadWindow here is no error of ours. */
  xcb_void_cookie_t removed[SCREEN_LOCK_MAX_ADOPTED];
  for (int i = 0; i < lock->adopted_count; ++i)
    removed[i] = xcb_change_save_set_checked(c, XCB_SET_MODE_DELETE, lock->adopted[i]);
  for (int i = 0; i < lock->adopted_count; ++i) free(xcb_request_check(c, removed[i]));
  lock->adopted_count = 0;
  lock->notice = XCB_NONE;
  lock->locked = false;
  round_trip(c);
}

xcb_window_t screen_lock_cover(const struct screen_lock *lock) {
  return lock->locked && lock->count > 0 ? lock->screens[0].cover : XCB_NONE;
}

void screen_lock_adopt(struct screen_lock *lock, xcb_window_t window) {
  if (!lock->locked || lock->adopted_count >= SCREEN_LOCK_MAX_ADOPTED) return;
  for (int i = 0; i < lock->adopted_count; ++i)
    if (lock->adopted[i] == window) return;
  lock->adopted[lock->adopted_count++] = window;
  xcb_change_save_set(lock->c, XCB_SET_MODE_INSERT, window);
  xcb_flush(lock->c);
}

static void draw_notice(struct screen_lock *lock) {
  const struct lock_screen *s = &lock->screens[0];
  if (lock->notice != XCB_NONE) notice_draw(lock->c, lock->notice, s->width, s->height);
}

void screen_lock_alone(struct screen_lock *lock) {
  if (!lock->locked || lock->count == 0) return;
  struct lock_screen *s = &lock->screens[0];
  if (s->cover == XCB_NONE) cover_screen(lock, s, true);
  lock->adopted_count = 0;
  lock->notice = notice_create(lock->c, s->cover, s->width, s->height, s->black, s->white, s->visual);
  raise_window(lock->c, s->cover);
  xcb_flush(lock->c);
}

static struct lock_screen *screen_of_root(struct screen_lock *lock, xcb_window_t root) {
  for (int i = 0; i < lock->count; ++i)
    if (lock->screens[i].root == root) return &lock->screens[i];
  return NULL;
}

/* The screen whose cover, base or overlay the window is. */
static struct lock_screen *screen_of(struct screen_lock *lock, xcb_window_t w) {
  for (int i = 0; i < lock->count; ++i) {
    const struct lock_screen *s = &lock->screens[i];
    if (w != XCB_NONE && (w == s->cover || w == s->base || w == s->overlay)) return &lock->screens[i];
  }
  return NULL;
}

/* One of our windows back in its place among its siblings. */
static void restack_own(struct screen_lock *lock, const struct lock_screen *s, xcb_window_t w) {
  if (w == s->cover && s->overlay != XCB_NONE) {
    raise_window(lock->c, w); /* on top inside the overlay */
  } else if (w == s->overlay) {
    raise_window(lock->c, w);
  } else {
    raise_root_level(lock, s);
  }
}

static bool is_ours(struct screen_lock *lock, xcb_window_t w) {
  const xcb_setup_t *setup = xcb_get_setup(lock->c);
  return (w & ~setup->resource_id_mask) == setup->resource_id_base;
}

static bool remake(struct screen_lock *lock, struct lock_screen *s, xcb_window_t gone) {
  const bool is_default = s == &lock->screens[0];
  if (gone == s->overlay) {
    /* Its children went with it: a new overlay, and the cover in it anew. */
    xcb_composite_release_overlay_window(lock->c, s->root);
    s->overlay = take_overlay(lock, s);
    s->cover = make_cover(lock, s, s->overlay != XCB_NONE ? s->overlay : s->root,
                          !is_default || default_cover_black(lock), XCB_NONE);
    if (is_default && lock->notice != XCB_NONE) screen_lock_alone(lock);
    return is_default;
  }
  if (gone == s->base) {
    s->base = make_cover(lock, s, s->root, true, s->overlay != XCB_NONE ? XCB_NONE : s->cover);
    return false;
  }
  s->cover = make_cover(lock, s, s->overlay != XCB_NONE ? s->overlay : s->root,
                        !is_default || default_cover_black(lock), XCB_NONE);
  if (is_default && lock->notice != XCB_NONE) screen_lock_alone(lock);
  return is_default;
}

static void resized(struct screen_lock *lock, struct lock_screen *s, uint16_t width, uint16_t height) {
  s->width = width;
  s->height = height;
  const xcb_window_t windows[] = {s->overlay, s->cover, s->base};
  for (size_t i = 0; i < sizeof windows / sizeof windows[0]; ++i)
    if (windows[i] != XCB_NONE) place(lock->c, windows[i], width, height);
  if (s == &lock->screens[0] && lock->notice != XCB_NONE) notice_place(lock->c, lock->notice, width, height);
}

bool screen_lock_handle(struct screen_lock *lock, xcb_generic_event_t *event, const struct lock_input *input) {
  const uint8_t type = event->response_type & 0x7F;
  /* Sent by another client: never input, never a reason to act. */
  const bool synthetic = (event->response_type & 0x80) != 0;
  bool cover_changed = false;
  if (type == 0) {
    x_log_error("a request", (xcb_generic_error_t *)event);
    return false;
  }
  if (!lock->locked) return false;
  if (lock->shape_event && type == lock->shape_event) {
    const xcb_shape_notify_event_t *e = (const xcb_shape_notify_event_t *)event;
    if (screen_of(lock, e->affected_window) && e->shape_kind == XCB_SHAPE_SK_BOUNDING && e->shaped)
      clear_shape(lock, e->affected_window);
    xcb_flush(lock->c);
    return false;
  }
  switch (type) {
    case XCB_KEY_PRESS:
      if (!synthetic && input->key) input->key(input->data, (const xcb_key_press_event_t *)event);
      return false;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
      if (!synthetic && input->button)
        input->button(input->data, (const xcb_button_press_event_t *)event, type == XCB_BUTTON_PRESS);
      return false;
    case XCB_EXPOSE:
      if (((const xcb_expose_event_t *)event)->window == lock->notice &&
          ((const xcb_expose_event_t *)event)->count == 0)
        draw_notice(lock);
      break;
    case XCB_MAP_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
    case XCB_CONFIGURE_NOTIFY: {
      /* The three share the layout of event, window. */
      const xcb_map_notify_event_t *e = (const xcb_map_notify_event_t *)event;
      if (e->event != e->window) {
        /* Another window mapped or restacked on a root or in an overlay: ours go
         * back on top, the overlay first. */
        struct lock_screen *s = screen_of_root(lock, e->event);
        if (!s) s = screen_of(lock, e->event);
        if (!s || (is_ours(lock, e->window) && e->window != s->overlay)) break;
        if (e->window == s->overlay) {
          raise_window(lock->c, s->overlay);
        } else if (e->event == s->overlay) {
          raise_window(lock->c, s->cover);
        } else {
          raise_root_level(lock, s);
        }
        break;
      }
      if (type != XCB_CONFIGURE_NOTIFY) break;
      const xcb_configure_notify_event_t *ce = (const xcb_configure_notify_event_t *)event;
      struct lock_screen *root = screen_of_root(lock, ce->window);
      if (root) {
        if (ce->width != root->width || ce->height != root->height) resized(lock, root, ce->width, ce->height);
        break;
      }
      struct lock_screen *s = screen_of(lock, ce->window);
      if (!s) break;
      if (ce->x != 0 || ce->y != 0 || ce->width != s->width || ce->height != s->height || ce->border_width != 0)
        place(lock->c, ce->window, s->width, s->height);
      restack_own(lock, s, ce->window);
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      const xcb_unmap_notify_event_t *e = (const xcb_unmap_notify_event_t *)event;
      if (e->event == e->window && screen_of(lock, e->window)) xcb_map_window(lock->c, e->window);
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const xcb_reparent_notify_event_t *e = (const xcb_reparent_notify_event_t *)event;
      struct lock_screen *s = e->event == e->window ? screen_of(lock, e->window) : NULL;
      if (!s) break;
      const xcb_window_t home = e->window == s->cover && s->overlay != XCB_NONE ? s->overlay : s->root;
      if (e->parent != home) {
        xcb_reparent_window(lock->c, e->window, home, 0, 0);
        place(lock->c, e->window, s->width, s->height);
        xcb_map_window(lock->c, e->window);
        restack_own(lock, s, e->window);
      }
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const xcb_destroy_notify_event_t *e = (const xcb_destroy_notify_event_t *)event;
      struct lock_screen *s = e->event == e->window ? screen_of(lock, e->window) : NULL;
      if (s) cover_changed = remake(lock, s, e->window);
      break;
    }
    case XCB_VISIBILITY_NOTIFY: {
      const xcb_visibility_notify_event_t *e = (const xcb_visibility_notify_event_t *)event;
      struct lock_screen *s = screen_of(lock, e->window);
      /* Our own windows obscure each other on purpose: the cover the base without
       * the overlay, the overlay the base with it. */
      if (!s || e->state == XCB_VISIBILITY_UNOBSCURED) break;
      if (e->window == s->cover || (e->window == s->base && s->overlay != XCB_NONE)) restack_own(lock, s, e->window);
      break;
    }
    default:
      break;
  }
  xcb_flush(lock->c);
  return cover_changed;
}
