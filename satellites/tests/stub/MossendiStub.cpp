// Test stand-in for the connection library: answers MOSSENDI_STUB_STRING.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) const char* GetConnectionString() {
  return std::getenv("MOSSENDI_STUB_STRING");
}
