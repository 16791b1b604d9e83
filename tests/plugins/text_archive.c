/* An archive plug-in of the Susie convention for the tests: the archive is
 * a text file of lines "NAME:CONTENT"; an entry's position is its line
 * number, counted from 1. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

/* Finds line `want` (from 1), or the line named `name` when want is 0.
 * Returns its number, 0 when there is none. */
static int FindLine(const char* archive, const char* name, int want, char* entry, char* content) {
  FILE* f = fopen(archive, "r");
  if (!f) return 0;
  char line[512];
  int n = 0, found = 0;
  while (!found && fgets(line, sizeof line, f)) {
    ++n;
    char* colon = strchr(line, ':');
    if (!colon) continue;
    *colon = '\0';
    line[strcspn(colon + 1, "\n") + (size_t)(colon + 1 - line)] = '\0';
    if (want ? n == want : strcasecmp(line, name) == 0) {
      strcpy(entry, line);
      strcpy(content, colon + 1);
      found = n;
    }
  }
  fclose(f);
  return found;
}

int32_t GetFileInfo(const char* archive, int32_t length, const char* name, uint32_t flag, void* info) {
  (void)length;
  (void)flag;
  char entry[512], content[512];
  int n = FindLine(archive, name, 0, entry, content);
  if (!n) return 1;
  memset(info, 0, 428);
  uint32_t position = (uint32_t)n;
  memcpy((char*)info + 8, &position, 4);
  return 0;
}

int32_t GetFile(const char* archive, int32_t position, const char* folder, uint32_t flag, void* progress,
                int32_t user) {
  (void)flag;
  (void)progress;
  (void)user;
  char entry[512], content[512], path[1200];
  if (!FindLine(archive, "", position, entry, content)) return 1;
  snprintf(path, sizeof path, "%s%s", folder, entry);
  FILE* f = fopen(path, "wb");
  if (!f) return 1;
  fputs(content, f);
  fclose(f);
  return 0;
}
