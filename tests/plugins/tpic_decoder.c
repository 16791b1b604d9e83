/* A picture plug-in of the Susie convention for the tests: it decodes
 * "TPIC" pictures (the four letters, width and height in one byte each,
 * then the pixels top-down, three bytes blue, green, red each). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char* ReadAll(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  unsigned char* data = malloc(1 << 16);
  *size = (long)fread(data, 1, 1 << 16, f);
  fclose(f);
  return data;
}

static void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

int32_t GetPicture(const char* source, int32_t length, uint32_t flag, void** info, void** pixels,
                   void* progress, int32_t user) {
  (void)progress;
  (void)user;
  long size = length;
  unsigned char* owned = NULL;
  const unsigned char* data = (const unsigned char*)source;
  if ((flag & 7) == 0) {
    owned = ReadAll(source, &size);
    if (!owned) return 3;
    data = owned;
  }
  int result = 2;
  if (size >= 6 && memcmp(data, "TPIC", 4) == 0) {
    int w = data[4], h = data[5];
    int stride = (w * 3 + 3) / 4 * 4;
    if (w > 0 && h > 0 && size >= 6 + (long)w * h * 3) {
      unsigned char* head = calloc(1, 40);
      unsigned char* rows = calloc(1, (size_t)stride * h);
      Put32(head, 40);
      Put32(head + 4, (uint32_t)w);
      Put32(head + 8, (uint32_t)h);
      head[12] = 1;
      head[14] = 24;
      for (int y = 0; y < h; ++y) memcpy(rows + (size_t)(h - 1 - y) * stride, data + 6 + (size_t)y * w * 3, (size_t)w * 3);
      *info = head;
      *pixels = rows;
      result = 0;
    }
  }
  free(owned);
  return result;
}
