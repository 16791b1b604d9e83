/* An example layer plug-in: a square at y = 200 that moves 16 pixels to the
   right at every timer call, drawn in the colour given as its parameters ("rrggbb").
   Its messages exercise the program's exported functions. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "miravel_plugin.h"

#define SIDE 16

static uint32_t gColour = 0xFFFFFF; /* 0xRRGGBB */
static int32_t gX;                  /* the square's left edge */
static int32_t gCalls[4];           /* Initialize, Draw, Timer, Finalize */

int32_t Initialize(const char* parameters) {
  gColour = (uint32_t)strtoul(parameters, NULL, 16);
  ++gCalls[0];
  return 0;
}

int32_t Draw(uint8_t* pixels, int32_t* rect) {
  int32_t w, h;
  MrvlGetWindowSize(&w, &h);
  const int32_t stride = (24 * w + 31) / 32 * 4;
  ++gCalls[1];
  for (int32_t y = 200; y < 200 + SIDE; ++y) {
    if (y < rect[1] || y >= rect[3] || y >= h) continue;
    for (int32_t x = gX; x < gX + SIDE; ++x) {
      if (x < rect[0] || x >= rect[2] || x >= w) continue;
      uint8_t* p = pixels + (size_t)(h - 1 - y) * stride + 3 * x;
      p[0] = (uint8_t)gColour;
      p[1] = (uint8_t)(gColour >> 8);
      p[2] = (uint8_t)(gColour >> 16);
    }
  }
  return 0;
}

int32_t Timer(void) {
  ++gCalls[2];
  gX += SIDE;
  return 1;
}

/* "where": the square's left edge. "dib TAG": the picture's width * 10000 +
   height. "font": the default face and the index (preset to -7). "fill":
   paints the window's picture blue and shows it. "events": MrvlDoEvents
   until the program ends, at most 1000 times. Anything else: the picture
   changed. */
int32_t Message(const char* message, int32_t* number, char* text) {
  if (strcmp(message, "where") == 0) {
    *number = gX;
    snprintf(text, 256, "x=%d", (int)gX);
    return 0;
  }
  if (strncmp(message, "dib ", 4) == 0) {
    MrvlDib dib;
    AllocDIB(&dib, message + 4);
    *number = dib.width * 10000 + dib.height;
    snprintf(text, 256, "%d", dib.bits ? dib.bits[0] : -1);
    FreeDIB(&dib);
    return 0;
  }
  if (strcmp(message, "font") == 0) {
    int32_t index = -7;
    MrvlGetFontType(text, &index);
    *number = index;
    return 0;
  }
  if (strcmp(message, "fill") == 0) {
    DrawFill(0, 0, 255);
    MrvlRefreshWindow();
    return 0;
  }
  if (strcmp(message, "events") == 0) {
    int32_t n = 0;
    while (n < 1000 && !MrvlDoEvents()) ++n;
    *number = n;
    return 0;
  }
  *number = -1;
  return 1;
}

int32_t Finalize(void) {
  ++gCalls[3];
  return 0;
}

/* For the tests: the numbers of calls so far. */
void LayerSquareCalls(int32_t* calls) { memcpy(calls, gCalls, sizeof gCalls); }
