/* A program the tests start with `winexec`: reply MESSAGE STAY_MS [ARG...].
 * Writes "ran.txt" in its working folder (its arguments after the first
 * two, one a line, then MIRAVEL_REPLY or "-"), sends MESSAGE ("none": nothing)
 * to the socket named by MIRAVEL_REPLY, then stays STAY_MS milliseconds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* path = getenv("MIRAVEL_REPLY");
  FILE* f = fopen("ran.txt", "w");
  if (!f) return 3;
  for (int i = 3; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
  fprintf(f, "%s\n", path ? "reply" : "-");
  fclose(f);
  if (strcmp(argv[1], "none") != 0 && path) {
    struct sockaddr_un addr = {0};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path, sizeof addr.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sendto(fd, argv[1], strlen(argv[1]), 0, (struct sockaddr*)&addr, sizeof addr);
  }
  long ms = atol(argv[2]);
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, NULL);
  return 0;
}
