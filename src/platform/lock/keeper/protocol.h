/* The channel between the keeper and the program it started: one socket of a
 * socketpair (SOCK_SEQPACKET, so every message arrives whole and alone), whose
 * number the program finds in NKVL_KEEPER_FD. A message is one type byte and
 * its payload. C, so that both the keeper (C) and the program (C++) read this
 * one definition. */
#ifndef NKVL_KEEPER_PROTOCOL_H
#define NKVL_KEEPER_PROTOCOL_H

#include <stdint.h>

#define NKVL_KEEPER_FD_ENV "NKVL_KEEPER_FD"
/* Set for a keeper that a program started, its first keeper having died: the
 * channel's number; that keeper serves the program and starts none. */
#define NKVL_KEEPER_SERVE_ENV "NKVL_KEEPER_SERVE_FD"
/* Set for the program when the keeper took --login-password, and so passed on to
 * a keeper the program starts. */
#define NKVL_KEEPER_LOGIN_ENV "NKVL_KEEPER_LOGIN_PASSWORD"
/* Set for the program when the keeper locked the screen before starting it
 * ("1"), or when its grab then found the keyboard or the pointer held by another
 * client past its patience (NKVL_KEEPER_START_KEYBOARD, _POINTER): the
 * program's first lock is refused so at once, not after as long a wait again. */
#define NKVL_KEEPER_LOCKED_ENV "NKVL_KEEPER_LOCKED"
#define NKVL_KEEPER_START_KEYBOARD "keyboard"
#define NKVL_KEEPER_START_POINTER "pointer"

/* The largest message either side sends. */
#define NKVL_KEEPER_MESSAGE_MAX 256

/* Program to keeper. */
enum {
  /* Lock now: the grabs, then a cover on every screen. Payload: one byte of
   * NKVL_LOCK_* flags. Answered with KEEPER_LOCKED or KEEPER_REFUSED. */
  NKVL_TO_KEEPER_LOCK = 'L',
  /* The password the lock takes now (code page 932 bytes, no NUL; none: Return
   * alone). Sent before every lock. */
  NKVL_TO_KEEPER_PASSWORD = 'P',
  /* Unlocked: the grabs and covers go. Answered with KEEPER_UNLOCKED. */
  NKVL_TO_KEEPER_UNLOCK = 'U',
  /* A window of the program's in the keeper's cover (the lock window, a box
   * over it): uint32 window id. The keeper keeps it there if the keeper itself
   * dies. */
  NKVL_TO_KEEPER_ADOPT = 'W',
  /* The answer to KEEPER_PING. */
  NKVL_TO_KEEPER_PONG = '!'
};

/* NKVL_TO_KEEPER_LOCK flags. */
#define NKVL_LOCK_HIDE_DESKTOP 1u /* black covers: nothing of the desktop shows */
#define NKVL_LOCK_SEE_THROUGH 2u  /* a transparent lock: the grabs but no cover */

/* Keeper to program. */
enum {
  /* Locked. Payload: uint32 the cover of the default screen, the window the
   * program's lock window and boxes go into. */
  KEEPER_LOCKED = 'l',
  /* Not locked. Payload: one byte of KEEPER_REFUSED_*. */
  KEEPER_REFUSED = 'r',
  KEEPER_UNLOCKED = 'u',
  /* One key press while locked: the bytes it types (code page 932; Return 13,
   * BackSpace 8, Tab 9, Escape 27, Ctrl+letter 1-26), maybe none (a dead key).
   */
  KEEPER_TYPED = 'K',
  /* A button while locked: struct keeper_button. */
  KEEPER_BUTTON = 'B',
  /* Are you there? Answered with NKVL_TO_KEEPER_PONG. */
  KEEPER_PING = '?'
};

enum { KEEPER_REFUSED_KEYBOARD = 1, KEEPER_REFUSED_POINTER = 2, KEEPER_REFUSED_OTHER = 3 };

/* The payload of KEEPER_BUTTON: where (root coordinates), which button (1 left,
 * 2 middle, 3 right), pressed or released. */
struct keeper_button {
  int16_t x;
  int16_t y;
  uint8_t button;
  uint8_t pressed;
};

#endif
