/* Asks the plug-in for the catalogue's alias. Build:
 *   cc host_example.c -I<source root> -lpellund_c -ldl -o host_example
 * Run: ./host_example /path/to/libbrellin.so */
#include <dlfcn.h>
#include <stdio.h>

#include "request_plugin/Brellin.h"

int main(int argc, char** argv) {
  void* plugin = dlopen(argc > 1 ? argv[1] : "libbrellin.so", RTLD_NOW);
  if (!plugin) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  int32_t (*count)(void) = (int32_t(*)(void))dlsym(plugin, "BOResponseCount");
  bool (*get)(int32_t, char**, char**, char**) =
      (bool (*)(int32_t, char**, char**, char**))dlsym(plugin, "BOResponseGet");
  bool (*answer)(PellundRequest*, PellundResponse*, intptr_t) =
      (bool (*)(PellundRequest*, PellundResponse*, intptr_t))dlsym(plugin, "BOResponse");
  void (*freeString)(char*) = (void (*)(char*))dlsym(plugin, "BOFreeString");

  /* The services: each variable holds null or a text of the plug-in. */
  char *system = NULL, *name = NULL, *version = NULL;
  for (int32_t i = 0; i < count(); ++i)
    if (get(i, &system, &name, &version)) printf("%s %s %s\n", system, name, version);
  freeString(system);
  freeString(name);
  freeString(version);

  /* One request on an empty response, read afterwards. */
  PellundRequest* request = pellund_request_new();
  PellundResponse* response = pellund_response_new();
  pellund_request_set_name(request, "GetAliasName");
  if (answer(request, response, 0)) {
    char* alias = pellund_attributes_values(pellund_response_attributes(response), "AliasName");
    printf("AliasName: %s\n", alias);
    pellund_free_string(alias);
  }
  pellund_response_release(response);
  pellund_request_release(request);
  dlclose(plugin);
  return 0;
}
