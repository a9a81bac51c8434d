/* X errors are written to stderr, never fatal: another client destroying our
 * windows makes requests about them fail. Each kind once, and a bounded number
 * of lines in all, so that an attack in a loop cannot fill a log. */
#ifndef NKVL_KEEPER_X_LOG_H
#define NKVL_KEEPER_X_LOG_H

#include <xcb/xcb.h>

void x_log_error(const char *what, const xcb_generic_error_t *error);

#endif
