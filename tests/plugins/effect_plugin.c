/* A transition-effect library for the tests: records its call and paints
   the destination picture's first pixel row (the bottom of the screen). */
#include <stdint.h>
#include <string.h>

static char gParameters[256];
static int32_t gRect[4];
static int32_t gDuration = -1;
static int gCalls;

int32_t Effect(void* window, void* destContext, void* srcContext, uint8_t* destPixels,
               uint8_t* srcPixels, int32_t* rect, const char* parameters, int32_t duration) {
  (void)window;
  (void)destContext;
  (void)srcContext;
  (void)srcPixels;
  strncpy(gParameters, parameters, sizeof gParameters - 1);
  memcpy(gRect, rect, sizeof gRect);
  gDuration = duration;
  ++gCalls;
  memset(destPixels, 0x55, 3 * 16);
  return 0;
}

/* The last call's parameters, rectangle and duration; the number of calls. */
int LastEffectCall(char* parameters, int32_t* rect, int32_t* duration) {
  strcpy(parameters, gParameters);
  memcpy(rect, gRect, sizeof gRect);
  *duration = gDuration;
  return gCalls;
}
