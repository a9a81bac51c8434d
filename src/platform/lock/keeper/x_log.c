/*
 * Writes an X error to stderr the first time its kind comes, remembering the kinds for the life of
 * the process.
 */
#include "x_log.h"

#include <stdint.h>
#include <stdio.h>

#define KINDS_KEPT 32

void x_log_error(const char *what, const xcb_generic_error_t *error) {
  static uint32_t kinds[KINDS_KEPT];
  static int count;
  /* Resource and place are left out of the kind: code 3 for request 8.0 is 0x803 whatever the
     window. */
  const uint32_t kind =
      (uint32_t)error->error_code | (uint32_t)error->major_code << 8 | (uint32_t)error->minor_code << 16;
  for (int i = 0; i < count; ++i)
    if (kinds[i] == kind) return;
  if (count == KINDS_KEPT) return;
  kinds[count++] = kind;
  fprintf(stderr,
          "nkvl: X error in %s: code %d, resource 0x%x, request %d.%d (repeats are not written)\n",
          what, error->error_code, (unsigned)error->resource_id, error->major_code, error->minor_code);
}
