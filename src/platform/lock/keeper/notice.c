#include "notice.h"

#include <stdbool.h>
#include <stddef.h>

/* kNoticeWidth, kNoticeHeight, kNoticeBits: rows of (width + 7) / 8 bytes, the
 * leftmost pixel in the top bit. */
#include "nkvl_keeper_notice.inc"

static xcb_gcontext_t g_white;
static xcb_gcontext_t g_black;

/* The largest whole scale at which the text takes at most about half the
 * screen's width and a sixth of its height. */
static unsigned scale_for(uint16_t width, uint16_t height) {
  unsigned s = width / (2 * kNoticeWidth);
  const unsigned by_height = height / (6 * kNoticeHeight);
  if (by_height < s) s = by_height;
  return s < 1 ? 1 : s;
}

struct box {
  int16_t x, y;
  uint16_t width, height;
  unsigned scale;
};

static struct box box_for(uint16_t width, uint16_t height) {
  const unsigned s = scale_for(width, height);
  struct box b;
  b.scale = s;
  b.width = (uint16_t)(kNoticeWidth * s + 16 * s);
  b.height = (uint16_t)(kNoticeHeight * s + 16 * s);
  b.x = (int16_t)((width - b.width) / 2);
  b.y = (int16_t)((height - b.height) / 2);
  return b;
}

xcb_window_t notice_create(xcb_connection_t *c, xcb_window_t parent, uint16_t width, uint16_t height, uint32_t black,
                           uint32_t white, xcb_visualid_t visual) {
  const struct box b = box_for(width, height);
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t values[] = {black, white, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, b.x, b.y, b.width, b.height, (uint16_t)b.scale,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK,
                    values);
  if (!g_white) {
    g_white = xcb_generate_id(c);
    xcb_create_gc(c, g_white, w, XCB_GC_FOREGROUND, &white);
    g_black = xcb_generate_id(c);
    xcb_create_gc(c, g_black, w, XCB_GC_FOREGROUND, &black);
  }
  xcb_map_window(c, w);
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  return w;
}

void notice_place(xcb_connection_t *c, xcb_window_t notice, uint16_t width, uint16_t height) {
  const struct box b = box_for(width, height);
  const uint32_t values[] = {(uint32_t)b.x, (uint32_t)b.y, b.width, b.height, b.scale};
  xcb_configure_window(c, notice,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT |
                           XCB_CONFIG_WINDOW_BORDER_WIDTH,
                       values);
}

static bool bit(unsigned x, unsigned y) {
  return (kNoticeBits[y * ((kNoticeWidth + 7) / 8) + x / 8] >> (7 - x % 8)) & 1u;
}

void notice_draw(xcb_connection_t *c, xcb_window_t notice, uint16_t width, uint16_t height) {
  const struct box b = box_for(width, height);
  const unsigned s = b.scale;
  const xcb_rectangle_t all = {0, 0, b.width, b.height};
  xcb_poly_fill_rectangle(c, notice, g_black, 1, &all);
  /* Each row's runs of set pixels as rectangles, sent a batch at a time. */
  enum { kBatch = 512 };
  xcb_rectangle_t runs[kBatch];
  unsigned n = 0;
  for (unsigned y = 0; y < kNoticeHeight; ++y) {
    for (unsigned x = 0; x < kNoticeWidth;) {
      if (!bit(x, y)) {
        ++x;
        continue;
      }
      unsigned end = x;
      while (end < kNoticeWidth && bit(end, y)) ++end;
      runs[n++] =
          (xcb_rectangle_t){(int16_t)(8 * s + x * s), (int16_t)(8 * s + y * s), (uint16_t)((end - x) * s), (uint16_t)s};
      if (n == kBatch) {
        xcb_poly_fill_rectangle(c, notice, g_white, n, runs);
        n = 0;
      }
      x = end;
    }
  }
  if (n) xcb_poly_fill_rectangle(c, notice, g_white, n, runs);
  xcb_flush(c);
}
