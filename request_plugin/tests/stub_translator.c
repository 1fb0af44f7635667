/* A stand-in translator: answers "[mode N]" followed by the description it
 * was given, so that a test sees what the plug-in passed. */
#include <stdint.h>
#include <stdlib.h>
#include <uchar.h>

__attribute__((visibility("default"))) void TranslateSortamentExDesignation(char16_t** result,
                                                                            const char16_t* xml,
                                                                            int32_t mode) {
  size_t n = 0, i;
  char16_t* out;
  while (xml && xml[n]) ++n;
  out = malloc((n + 10) * sizeof(char16_t));
  if (!out) return;
  out[0] = u'[';
  out[1] = u'm';
  out[2] = u'o';
  out[3] = u'd';
  out[4] = u'e';
  out[5] = u' ';
  out[6] = (char16_t)(u'0' + (mode >= 0 && mode <= 9 ? mode : 9));
  out[7] = u']';
  for (i = 0; i < n; ++i) out[8 + i] = xml[i];
  out[8 + n] = 0;
  *result = out;
}
