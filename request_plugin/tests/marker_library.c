/* A library that must never be loaded: its initialiser leaves a file named
 * by BRELLIN_MARKER. It exports the translator's name, as a library a scan
 * would pick up does. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <uchar.h>

__attribute__((constructor)) static void leaveMarker(void) {
  const char* path = getenv("BRELLIN_MARKER");
  FILE* f = path ? fopen(path, "a") : NULL;
  if (f) {
    fputs("loaded\n", f);
    fclose(f);
  }
}

__attribute__((visibility("default"))) void TranslateSortamentExDesignation(char16_t** result,
                                                                            const char16_t* xml,
                                                                            int32_t mode) {
  (void)xml;
  (void)mode;
  *result = NULL;
}
