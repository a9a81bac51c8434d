/*
 * Turns X key presses into code page 932 bytes with xkbcommon, and decides when the bytes typed so
 * far hold the password. typed_keys_new reads the keyboard's map and state from the server and
 * asks for its XKB events. The caller hands events to typed_keys_handle, which keeps that state
 * current, since a key press alone never changes it here. typed_keys_press then looks the key up
 * in it, runs it through the compose sequences and converts the text. typed_text_add works on the
 * caller's buffer alone.
 */
#include "typed_keys.h"

#include <iconv.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xkb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "platform/core/kernel/typeable.h"

/* A byte that no code page 932 text holds: a typed character without a code
 * page 932 form, or one that no key types, can never complete a password. */
#define UNMAPPABLE_BYTE '\xFF'

/* compose_table and compose may be null, and to_cp932 may be (iconv_t)-1: keys then type without
   sequences, or characters become UNMAPPABLE_BYTE. */
struct typed_keys {
  xcb_connection_t *c;
  struct xkb_context *context;
  struct xkb_keymap *keymap;
  struct xkb_state *state;
  struct xkb_compose_table *compose_table;
  struct xkb_compose_state *compose;
  int32_t device;
  uint8_t xkb_event;
  iconv_t to_cp932;
};

/* Both new objects are made before the old pair is let go, so a failed read leaves the previous
   map and state in use. On the first call the old pair is null, which the unref functions accept. */
static bool read_map(struct typed_keys *k) {
  struct xkb_keymap *map = xkb_x11_keymap_new_from_device(k->context, k->c, k->device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!map) return false;
  struct xkb_state *state = xkb_x11_state_new_from_device(map, k->c, k->device);
  if (!state) {
    xkb_keymap_unref(map);
    return false;
  }
  xkb_state_unref(k->state);
  xkb_keymap_unref(k->keymap);
  k->keymap = map;
  k->state = state;
  return true;
}

/* The same order as the toolkit's compose input, so that both read one table.
 */
static const char *compose_locale(void) {
  const char *names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    /* A variable set to nothing counts as unset, and the next one is tried. */
    const char *v = getenv(names[i]);
    if (v && *v) return v;
  }
  return "C";
}

struct typed_keys *typed_keys_new(xcb_connection_t *c) {
  struct typed_keys *k = calloc(1, sizeof *k);
  if (!k) return NULL;
  k->c = c;
  /* Opened before any step that can fail: typed_keys_free compares it with -1, and the zero from
     calloc would pass as an open converter. */
  k->to_cp932 = iconv_open("CP932", "UTF-8");
  uint8_t event_base = 0;
  if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, NULL, NULL, &event_base, NULL) ||
      !(k->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS)) ||
      (k->device = xkb_x11_get_core_keyboard_device_id(c)) < 0 || !read_map(k)) {
    typed_keys_free(k);
    return NULL;
  }
  k->xkb_event = event_base;
  /* A layout switched or a new map loaded by another client: read again. */
  const uint16_t events =
      XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  xcb_xkb_select_events(c, (xcb_xkb_device_spec_t)k->device, events, 0, events, 0xFFFF, 0xFFFF, NULL);
  k->compose_table = xkb_compose_table_new_from_locale(k->context, compose_locale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (k->compose_table) k->compose = xkb_compose_state_new(k->compose_table, XKB_COMPOSE_STATE_NO_FLAGS);
  return k;
}

void typed_keys_free(struct typed_keys *k) {
  if (!k) return;
  /* The unref functions take null, so this also clears up after a typed_keys_new that stopped
     halfway. */
  xkb_compose_state_unref(k->compose);
  xkb_compose_table_unref(k->compose_table);
  xkb_state_unref(k->state);
  xkb_keymap_unref(k->keymap);
  xkb_context_unref(k->context);
  if (k->to_cp932 != (iconv_t)-1) iconv_close(k->to_cp932);
  free(k);
}

bool typed_keys_handle(struct typed_keys *k, const xcb_generic_event_t *event) {
  /* The whole byte is compared: an event sent by a client has the high bit set and does not match. */
  if (!k || event->response_type != k->xkb_event) return false;
  /* Every XKB event has its own type in the byte after the response type. */
  const uint8_t xkb_type = ((const uint8_t *)event)[1];
  if (xkb_type == XCB_XKB_STATE_NOTIFY) {
    const xcb_xkb_state_notify_event_t *e = (const xcb_xkb_state_notify_event_t *)event;
    /* The server has already worked out the modifiers and groups, so they are taken over as they
       are. */
    xkb_state_update_mask(k->state, e->baseMods, e->latchedMods, e->lockedMods, (xkb_layout_index_t)e->baseGroup,
                          (xkb_layout_index_t)e->latchedGroup, e->lockedGroup);
  } else {
    read_map(k);
  }
  return true;
}

/* One character (its UTF-8 bytes) as the program takes it. */
static size_t character_bytes(struct typed_keys *k, const char *utf8, size_t n, char *out) {
  char cp932[4];
  char *in = (char *)utf8, *to = cp932;
  size_t in_left = n, out_left = sizeof cp932;
  /* Puts the converter back in its initial state, whatever the last character left behind. */
  if (k->to_cp932 != (iconv_t)-1) iconv(k->to_cp932, NULL, NULL, NULL, NULL);
  const bool converted =
      k->to_cp932 != (iconv_t)-1 && iconv(k->to_cp932, &in, &in_left, &to, &out_left) != (size_t)-1 && in_left == 0;
  const size_t len = sizeof cp932 - out_left;
  if (converted && nkvl_keys_type_character(cp932, len)) {
    memcpy(out, cp932, len);
    return len;
  }
  /* The byte takes the character's place instead of dropping it. Otherwise a, an unmappable
     character and b would read as ab. */
  out[0] = UNMAPPABLE_BYTE;
  return 1;
}

/* Each character of a text, control characters left out. */
static size_t text_bytes(struct typed_keys *k, const char *text, char *out) {
  size_t used = 0;
  /* Goes on only with room for two bytes, the longest code page 932 character: with 16 bytes of
     room it stops once 15 are used. */
  for (const unsigned char *p = (const unsigned char *)text; *p && used + 2 <= TYPED_MAX;) {
    /* The lead byte gives the length: E3 81 82 starts with E3, below F0, so three bytes are taken
       and become 82 A0. */
    const size_t n = *p < 0x80 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
    /* A character cut off at the end of the text is dropped, and strnlen keeps the step from
       passing the NUL. */
    if (strnlen((const char *)p, n) < n) break;
    if (!(n == 1 && (*p < 0x20 || *p == 0x7F))) used += character_bytes(k, (const char *)p, n, out + used);
    p += n;
  }
  return used;
}

size_t typed_keys_press(struct typed_keys *k, const xcb_key_press_event_t *event, char *out) {
  const xkb_keycode_t code = event->detail;
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(k->state, code);
  /* These keys return before the compose state is fed, so a sequence already begun stays as it
     was. */
  switch (sym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      out[0] = '\r';
      return 1;
    case XKB_KEY_BackSpace:
      out[0] = '\b';
      return 1;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
      out[0] = '\t';
      return 1;
    case XKB_KEY_Escape:
      out[0] = '\x1b';
      return 1;
    default:
      break;
  }
  if ((event->state & XCB_MOD_MASK_CONTROL) &&
      ((sym >= XKB_KEY_a && sym <= XKB_KEY_z) || (sym >= XKB_KEY_A && sym <= XKB_KEY_Z))) {
    /* Setting bit 0x20 makes both cases lower: C is 0x43, becomes 0x63, and less 0x61 plus 1 gives
       3. */
    out[0] = (char)((sym | 0x20) - XKB_KEY_a + 1);
    return 1;
  }
  char text[64];
  if (k->compose) {
    xkb_compose_state_feed(k->compose, sym);
    switch (xkb_compose_state_get_status(k->compose)) {
      case XKB_COMPOSE_COMPOSING:
        /* A dead key types nothing yet. A modifier pressed midway is ignored by the feed, so the
           sequence goes on. */
        return 0;
      case XKB_COMPOSE_COMPOSED:
        xkb_compose_state_get_utf8(k->compose, text, sizeof text);
        xkb_compose_state_reset(k->compose);
        return text_bytes(k, text, out);
      case XKB_COMPOSE_CANCELLED:
        /* The broken sequence is dropped, and the key that broke it types its own text below. */
        xkb_compose_state_reset(k->compose);
        break;
      case XKB_COMPOSE_NOTHING:
        break;
    }
  }
  xkb_state_key_get_utf8(k->state, code, text, sizeof text);
  return text_bytes(k, text, out);
}

bool typed_text_add(char *typed, char c, const char *password) {
  size_t len = strlen(typed);
  if (len >= TYPED_TEXT_SIZE - 1) {
    memmove(typed, typed + 1, len); /* the oldest goes, the NUL stays */
    --len;
  }
  typed[len] = c;
  typed[len + 1] = '\0';
  if (c != '\r') return false;
  /* The password may stand anywhere in the text: for abc, both xabc and abcx before Return
     succeed. */
  const bool found = strstr(typed, password) != NULL;
  explicit_bzero(typed, TYPED_TEXT_SIZE); /* all of it: the oldest characters too */
  return found;
}
