/* A command plug-in for `exec_dll`: hands its parameters back as the return
   string, their length as the return number, and returns the number the
   parameters begin with (so "1..." asks for the window to be shown). */
#include <stdlib.h>
#include <string.h>

#include "miravel_plugin.h"

int32_t MrvlPlugInMain(void* instance, void* window, const char* parameters, int32_t* number,
                       char* text) {
  (void)instance;
  (void)window;
  *number = (int32_t)strlen(parameters);
  strncpy(text, parameters, 255);
  text[255] = '\0';
  DrawFill(255, 0, 0);
  return (int32_t)atoi(parameters);
}
