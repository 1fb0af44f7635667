// Writes its arguments, each followed by a NUL byte, to the file named by
// ECHO_ARGS_FILE, so a test sees exactly what a started tool received.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* path = std::getenv("ECHO_ARGS_FILE");
  if (!path) return 2;
  const char* temp = std::getenv("ECHO_ARGS_TEMP");
  FILE* f = std::fopen(temp ? temp : path, "wb");
  if (!f) return 1;
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
  std::fclose(f);
  // Renamed into place, so the test never reads a half-written file.
  return temp && std::rename(temp, path) != 0 ? 1 : 0;
}
