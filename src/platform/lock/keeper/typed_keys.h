/* What a key press types at the lock, as the program's bytes (code page 932;
 * Return 13, BackSpace 8, Tab 9, Escape 27, Ctrl+letter 1-26), with the
 * keyboard's map, its group and the locale's dead keys and compose sequences,
 * as the program's own lock composes them; and the lock's rule for the typed
 * text. */
#ifndef NKVL_KEEPER_TYPED_KEYS_H
#define NKVL_KEEPER_TYPED_KEYS_H

#include <stdbool.h>
#include <stddef.h>
#include <xcb/xcb.h>

/* At most 100 characters and a NUL, as the program keeps them. */
#define TYPED_TEXT_SIZE 101
#define TYPED_MAX 16

struct typed_keys;

/* The keyboard of the connection; null when its map cannot be read. */
struct typed_keys *typed_keys_new(xcb_connection_t *c);
void typed_keys_free(struct typed_keys *keys);
/* The XKB event code: its map-change events make the keys read the map anew. */
bool typed_keys_handle(struct typed_keys *keys, const xcb_generic_event_t *event);
/* The bytes one key press types (out holds TYPED_MAX); gives their number. */
size_t typed_keys_press(struct typed_keys *keys, const xcb_key_press_event_t *event, char *out);

/* The lock's rule, byte by byte: appends c to the typed text (the oldest byte
 * dropped beyond 100); true when c is Return and the password stands in the
 * text before it. Every Return empties the text and wipes all its bytes. */
bool typed_text_add(char *typed, char c, const char *password);

#endif
