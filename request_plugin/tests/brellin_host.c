/* A host of the plug-in as an outside program is one: plain C, no Qt. It
 * loads the library named first on the command line with dlopen, runs one
 * scenario and prints what it saw, one fact a line, for the tests to read. */
/* strdup, strtok_r, usleep. */
#define _POSIX_C_SOURCE 200809L
#define _DEFAULT_SOURCE
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "request_plugin/Brellin.h"

struct Plugin {
  void* handle;
  int32_t (*count)(void);
  bool (*get)(int32_t, char**, char**, char**);
  bool (*response)(PellundRequest*, PellundResponse*, intptr_t);
  void (*freeString)(char*);
  int32_t (*createOdbc)(const char*, const char*);
  int32_t (*createAlias)(const char*, const char*);
  void (*fileName)(const char*, char*);
  int32_t (*fileNameEx)(const char*, char*, int32_t);
  int32_t (*fileNameFromConfigEx)(const char*, const char*, char*, int32_t);
};

static void* symbol(void* handle, const char* name, int* ok) {
  void* s = dlsym(handle, name);
  if (!s) {
    fprintf(stderr, "no export %s\n", name);
    *ok = 0;
  }
  return s;
}

static int load(const char* path, struct Plugin* p) {
  int ok = 1;
  memset(p, 0, sizeof *p);
  p->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!p->handle) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 0;
  }
  *(void**)&p->count = symbol(p->handle, "BOResponseCount", &ok);
  *(void**)&p->get = symbol(p->handle, "BOResponseGet", &ok);
  *(void**)&p->response = symbol(p->handle, "BOResponse", &ok);
  *(void**)&p->freeString = symbol(p->handle, "BOFreeString", &ok);
  *(void**)&p->createOdbc = symbol(p->handle, "CreateMSAccessODBCAlias", &ok);
  *(void**)&p->createAlias = symbol(p->handle, "CreateInterBaseBDEAlias", &ok);
  *(void**)&p->fileName = symbol(p->handle, "GetDataBaseFileName", &ok);
  *(void**)&p->fileNameEx = symbol(p->handle, "GetDataBaseFileNameEx", &ok);
  *(void**)&p->fileNameFromConfigEx = symbol(p->handle, "GetDataBaseFileNameFromConfigEx", &ok);
  return ok;
}

static int unload(struct Plugin* p) {
  if (dlclose(p->handle) != 0) {
    fprintf(stderr, "dlclose: %s\n", dlerror());
    return 0;
  }
  return 1;
}

static const char* shown(const char* text) { return text ? text : "(null)"; }

/* Where the answers are printed: stdout, or a cycle's buffer. */
static FILE* out;

/* The response as one line: attributes, result objects and error. */
static void printResponse(const char* label, bool answered, PellundResponse* response) {
  PellundAttributes* attributes = pellund_response_attributes(response);
  int32_t n = pellund_attributes_count(attributes);
  char* error = pellund_response_error_text(response);
  fprintf(out, "%s %d attributes=%d objects=%d error=%d:%s", label, answered ? 1 : 0, n,
          pellund_objects_count(pellund_response_objects(response)), pellund_response_error_code(response),
          shown(error));
  pellund_free_string(error);
  for (int32_t i = 0; i < n; ++i) {
    PellundAttribute* a = pellund_attributes_item(attributes, i);
    char* name = pellund_attribute_name(a);
    char* value = pellund_attribute_value(a);
    fprintf(out, " %s=%s", shown(name), shown(value));
    pellund_free_string(name);
    pellund_free_string(value);
  }
  fprintf(out, "\n");
}

/* Asks one request on a fresh response, or on the given one. */
static void ask(struct Plugin* p, const char* label, const char* service, PellundResponse* given) {
  PellundRequest* request = pellund_request_new();
  PellundResponse* response = given ? given : pellund_response_new();
  pellund_request_set_name(request, service);
  bool answered = p->response(request, response, (intptr_t)0x5a5a);
  printResponse(label, answered, response);
  pellund_request_release(request);
  if (!given) pellund_response_release(response);
}

/* Attributes as " name=value", sub-attributes in braces after the value. */
static void printAttributes(PellundAttributes* attributes) {
  int32_t j;
  for (j = 0; j < pellund_attributes_count(attributes); ++j) {
    PellundAttribute* a = pellund_attributes_item(attributes, j);
    PellundAttributes* sub = pellund_attribute_attributes(a);
    char* an = pellund_attribute_name(a);
    char* av = pellund_attribute_value(a);
    fprintf(out, " %s=%s", shown(an), shown(av));
    if (pellund_attributes_count(sub) > 0) {
      fprintf(out, "{");
      printAttributes(sub);
      fprintf(out, " }");
    }
    pellund_free_string(an);
    pellund_free_string(av);
  }
}

/* Result objects one a line, two more spaces for each level below the top. */
static void printTree(PellundObjects* objects, int depth) {
  int32_t i;
  for (i = 0; i < pellund_objects_count(objects); ++i) {
    PellundObject* o = pellund_objects_item(objects, i);
    char* cls = pellund_object_class_id(o);
    char* id = pellund_object_object_id(o);
    char* name = pellund_object_display_name(o);
    fprintf(out, "%*s%s|%s|%s", 2 * depth, "", shown(cls), shown(id), shown(name));
    printAttributes(pellund_object_attributes(o));
    fprintf(out, "\n");
    pellund_free_string(cls);
    pellund_free_string(id);
    pellund_free_string(name);
    printTree(pellund_object_objects(o), depth + 1);
  }
}

static void printObjects(PellundResponse* response) { printTree(pellund_response_objects(response), 1); }

struct Call {
  struct Plugin* plugin;
  PellundRequest* request;
  PellundResponse* response;
  bool answered;
};

static void* callOnThread(void* data) {
  struct Call* call = data;
  call->answered = call->plugin->response(call->request, call->response, 0);
  return NULL;
}

/* One "SortamentInfo" request per argument: attributes "Name=Value" joined
 * by "|" ("" for none). "@wait:FILE" waits until the file exists; an
 * argument starting with "@thread:" is asked from a thread of its own. */
static void infoOne(struct Plugin* p, const char* arg) {
  int onThread = 0;
  char* copy;
  char* part;
  char* rest;
  PellundRequest* request;
  PellundResponse* response;
  bool answered;
  if (strncmp(arg, "@thread:", 8) == 0) {
    onThread = 1;
    arg += 8;
  }
  request = pellund_request_new();
  response = pellund_response_new();
  pellund_request_set_name(request, "SortamentInfo");
  copy = strdup(arg);
  for (part = strtok_r(copy, "|", &rest); part; part = strtok_r(NULL, "|", &rest)) {
    char* eq = strchr(part, '=');
    if (!eq) continue;
    *eq = 0;
    pellund_attributes_add(pellund_request_attributes(request), part, eq + 1);
  }
  free(copy);
  if (onThread) {
    pthread_t thread;
    struct Call call = {p, request, response, false};
    pthread_create(&thread, NULL, callOnThread, &call);
    pthread_join(thread, NULL);
    answered = call.answered;
  } else {
    answered = p->response(request, response, 0);
  }
  printResponse("info", answered, response);
  printObjects(response);
  pellund_request_release(request);
  pellund_response_release(response);
}

static int info(struct Plugin* p, int count, char** args) {
  int i, tries;
  for (i = 0; i < count; ++i) {
    if (strncmp(args[i], "@wait:", 6) == 0) {
      fprintf(out, "waiting\n");
      fflush(stdout);
      for (tries = 0; tries < 600 && access(args[i] + 6, F_OK) != 0; ++tries) usleep(50000);
      continue;
    }
    infoOne(p, args[i]);
  }
  return 1;
}

/* One "RestrictiveList" request per argument: parts joined by "|". A part
 * "Name=Value" is an attribute; "OWNER/SUB:entries" adds an attribute OWNER
 * holding one sub-attribute SUB with the entries "name=value" joined by ";"
 * ("MATERIAL/Filter:name/0=Сталь 20;name/1=Ст"). */
static void listOne(struct Plugin* p, const char* arg) {
  PellundRequest* request = pellund_request_new();
  PellundResponse* response = pellund_response_new();
  PellundAttributes* attributes = pellund_request_attributes(request);
  char* copy = strdup(arg);
  char* part;
  char* rest;
  bool answered;
  pellund_request_set_name(request, "RestrictiveList");
  for (part = strtok_r(copy, "|", &rest); part; part = strtok_r(NULL, "|", &rest)) {
    char* colon = strchr(part, ':');
    char* slash = strchr(part, '/');
    if (colon && slash && slash < colon) {
      char* entry;
      char* entries;
      PellundAttribute* owner;
      PellundAttribute* sub;
      *slash = 0;
      *colon = 0;
      owner = pellund_attributes_add(attributes, part, "");
      sub = pellund_attributes_add(pellund_attribute_attributes(owner), slash + 1, "");
      for (entry = strtok_r(colon + 1, ";", &entries); entry; entry = strtok_r(NULL, ";", &entries)) {
        char* eq = strchr(entry, '=');
        if (eq) *eq = 0;
        pellund_attributes_add(pellund_attribute_attributes(sub), entry, eq ? eq + 1 : "");
      }
    } else {
      char* eq = strchr(part, '=');
      if (!eq) continue;
      *eq = 0;
      pellund_attributes_add(attributes, part, eq + 1);
    }
  }
  free(copy);
  answered = p->response(request, response, 0);
  printResponse("list", answered, response);
  printObjects(response);
  pellund_request_release(request);
  pellund_response_release(response);
}

static int list(struct Plugin* p, int count, char** args) {
  int i;
  for (i = 0; i < count; ++i) listOne(p, args[i]);
  return 1;
}

/* Bytes the process's allocator holds for it. */
static size_t heapInUse(void) {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

/* A request of a cycle: "list:PARTS", "info:PARTS" or "alias". */
static void askOne(struct Plugin* p, const char* request) {
  if (strncmp(request, "list:", 5) == 0)
    listOne(p, request + 5);
  else if (strncmp(request, "info:", 5) == 0)
    infoOne(p, request + 5);
  else
    ask(p, "alias", "GetAliasName", NULL);
}

/* Loads, asks and unloads the library `cycles` times, as a host that takes
 * a plug-in in only while it needs it. A request is "list:PARTS",
 * "info:PARTS" or "alias". Prints the first cycle's answers, then each later
 * cycle whose answers differ from them, the cycles after which the library
 * stayed in the process, and the heap from the end of the second cycle to the
 * end of the last: what Qt or the C library keep once, on the first load
 * after an unload, is not a cycle's. */
static int cycles(const char* path, int cycles, int count, char** requests) {
  char* first = NULL;
  size_t firstSize = 0;
  size_t heapAfterSecond = 0;
  int cycle, i, differing = 0, kept = 0;
  for (cycle = 1; cycle <= cycles; ++cycle) {
    struct Plugin p;
    char* answers = NULL;
    size_t size = 0;
    if (!load(path, &p)) return 0;
    out = open_memstream(&answers, &size);
    for (i = 0; i < count; ++i) askOne(&p, requests[i]);
    fclose(out);
    out = stdout;
    if (!unload(&p)) return 0;
    if (dlopen(path, RTLD_NOW | RTLD_NOLOAD) != NULL) {
      printf("cycle %d: the library stayed loaded\n", cycle);
      ++kept;
      dlclose(p.handle);
    }
    if (cycle == 1) {
      first = answers;
      firstSize = size;
      printf("%s", first);
      continue;
    }
    if (size != firstSize || memcmp(answers, first, size) != 0) {
      if (++differing <= 3) printf("cycle %d differs:\n%s", cycle, answers);
    }
    free(answers);
    if (cycle == 2) heapAfterSecond = heapInUse();
  }
  printf("cycles=%d differing=%d kept=%d\n", cycles, differing, kept);
  printf("heap growth after the second cycle: %ld bytes over %d cycles\n",
         (long)heapInUse() - (long)heapAfterSecond, cycles - 2);
  free(first);
  return 1;
}

/* A host thread that loads the library and asks it, then ends as soon as
 * the host has the library, while the host unloads it. */
struct Loader {
  const char* path;
  const char* request;
  struct Plugin plugin;
  int loaded;
  pthread_barrier_t* ready;
  useconds_t endAfter; /* spreads the thread's end over the unload */
};

static void* loadAskAndEnd(void* data) {
  struct Loader* l = data;
  l->loaded = load(l->path, &l->plugin);
  if (l->loaded) askOne(&l->plugin, l->request);
  pthread_barrier_wait(l->ready);
  usleep(l->endAfter);
  return NULL;
}

/* `cycles` times: a thread loads the library and asks, and the host unloads
 * it while that thread ends. Prints the first cycle's answers, then the
 * cycles after which the library stayed in the process. */
static int endingThreads(const char* path, int cycles, const char* request) {
  int cycle, kept = 0;
  for (cycle = 1; cycle <= cycles; ++cycle) {
    pthread_t thread;
    pthread_barrier_t ready;
    struct Loader l = {path, request, {0}, 0, &ready, (useconds_t)(cycle * 397 % 15000)};
    char* answers = NULL;
    size_t size = 0;
    out = cycle == 1 ? stdout : open_memstream(&answers, &size);
    pthread_barrier_init(&ready, NULL, 2);
    pthread_create(&thread, NULL, loadAskAndEnd, &l);
    pthread_barrier_wait(&ready);
    if (l.loaded && !unload(&l.plugin)) return 0;
    pthread_join(thread, NULL);
    pthread_barrier_destroy(&ready);
    if (cycle > 1) fclose(out);
    free(answers);
    out = stdout;
    if (!l.loaded) return 0;
    if (dlopen(path, RTLD_NOW | RTLD_NOLOAD) != NULL) {
      ++kept;
      dlclose(l.plugin.handle);
    }
  }
  printf("ending-threads cycles=%d kept=%d\n", cycles, kept);
  return 1;
}

static void* unloadOne(void* plugin) { return unload(plugin) ? plugin : NULL; }

/* `cycles` times: the host loads the library and asks on its own thread,
 * then a thread of its own unloads it. */
static int unloadedElsewhere(const char* path, int cycles, const char* request) {
  int cycle;
  for (cycle = 1; cycle <= cycles; ++cycle) {
    struct Plugin p;
    pthread_t thread;
    void* unloaded = NULL;
    if (!load(path, &p)) return 0;
    askOne(&p, request);
    pthread_create(&thread, NULL, unloadOne, &p);
    pthread_join(thread, &unloaded);
    if (!unloaded) return 0;
  }
  printf("unloaded-elsewhere cycles=%d\n", cycles);
  return 1;
}

static int services(struct Plugin* p) {
  static const int32_t indexes[] = {0, 1, 2, 3, -1};
  char* system = NULL;
  char* name = NULL;
  char* version = NULL;
  size_t i;
  fprintf(out, "count=%d\n", p->count());
  fprintf(out, "get-null %d\n", p->get(7, NULL, NULL, NULL) ? 1 : 0);
  for (i = 0; i < sizeof indexes / sizeof indexes[0]; ++i) {
    bool found = p->get(indexes[i], &system, &name, &version);
    fprintf(out, "get %d %d %s %s %s\n", indexes[i], found ? 1 : 0, shown(system), shown(name),
            shown(version));
  }
  p->freeString(system);
  p->freeString(name);
  p->freeString(version);

  ask(p, "lower", "restrictivelist", NULL);
  ask(p, "unknown", "Nothing", NULL);
  ask(p, "restrictive", "RestrictiveList", NULL);
  ask(p, "sortament", "SortamentInfo", NULL);
  {
    PellundResponse* twice = pellund_response_new();
    ask(p, "alias-1", "GetAliasName", twice);
    ask(p, "alias-2", "GetAliasName", twice);
    pellund_response_release(twice);
  }
  fprintf(out, "null %d\n", p->response(NULL, NULL, 0) ? 1 : 0);
  return 1;
}

/* The file-name exports into a buffer of the given size followed by guard
 * bytes that must stay untouched. */
static void fileName(struct Plugin* p, const char* first, const char* second, int32_t size) {
  enum { guard = 16 };
  char* buffer = malloc((size_t)size + guard);
  int32_t needed;
  int intact = 1;
  int32_t i;
  memset(buffer, '#', (size_t)size + guard);
  needed = second ? p->fileNameFromConfigEx(first, second, buffer, size) : p->fileNameEx(first, buffer, size);
  for (i = size; i < size + guard; ++i) intact = intact && buffer[i] == '#';
  fprintf(out, "needed=%d text=%s guard=%s\n", needed, size > 0 ? buffer : "-", intact ? "intact" : "broken");
  free(buffer);
}

/* A text argument; "@long:N" stands for N letters "a", more than a command
 * line may carry. The result is freed by the caller. */
static char* textArgument(const char* arg) {
  if (strncmp(arg, "@long:", 6) == 0) {
    size_t n = (size_t)atol(arg + 6);
    char* text = malloc(n + 1);
    memset(text, 'a', n);
    text[n] = 0;
    return text;
  }
  return strdup(arg);
}

int main(int argc, char** argv) {
  struct Plugin p;
  const char* scenario;
  int ok = 1;
  if (argc < 3) {
    fprintf(stderr, "usage: brellin_host LIBRARY SCENARIO [ARGS]\n");
    return 2;
  }
  scenario = argv[2];
  out = stdout;
  if (strcmp(scenario, "ending-threads") == 0 && argc == 5) {
    ok = endingThreads(argv[1], atoi(argv[3]), argv[4]);
    fflush(stdout);
    return ok ? 0 : 1;
  }
  if (strcmp(scenario, "unloaded-elsewhere") == 0 && argc == 5) {
    ok = unloadedElsewhere(argv[1], atoi(argv[3]), argv[4]);
    fflush(stdout);
    return ok ? 0 : 1;
  }
  if (strcmp(scenario, "cycles") == 0 && argc >= 4) {
    ok = cycles(argv[1], atoi(argv[3]), argc - 4, argv + 4);
    fflush(stdout);
    return ok ? 0 : 1;
  }
  if (!load(argv[1], &p)) return 3;
  if (strcmp(scenario, "services") == 0) {
    ok = services(&p);
  } else if (strcmp(scenario, "info") == 0) {
    int n = argc - 3;
    if (n > 0 && strcmp(argv[argc - 1], "--no-unload") == 0) --n;
    ok = info(&p, n, argv + 3);
  } else if (strcmp(scenario, "list") == 0) {
    int n = argc - 3;
    if (n > 0 && strcmp(argv[argc - 1], "--no-unload") == 0) --n;
    ok = list(&p, n, argv + 3);
  } else if (strcmp(scenario, "alias") == 0 && argc <= 4) {
    ask(&p, "answer", "GetAliasName", NULL);
  } else if (strcmp(scenario, "reload") == 0) {
    ask(&p, "first", "GetAliasName", NULL);
    ok = unload(&p);
    /* Really gone: nothing keeps the library in the process. */
    fprintf(out, "unloaded=%d\n", dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) == NULL ? 1 : 0);
    ok = ok && load(argv[1], &p);
    if (ok) ask(&p, "second", "GetAliasName", NULL);
  } else if ((strcmp(scenario, "odbc") == 0 || strcmp(scenario, "define") == 0) && argc == 5) {
    char* name = textArgument(argv[3]);
    char* file = textArgument(argv[4]);
    if (strcmp(scenario, "odbc") == 0)
      fprintf(out, "odbc=%d\n", p.createOdbc(name, file));
    else
      fprintf(out, "define=%d\n", p.createAlias(name, file));
    free(name);
    free(file);
  } else if (strcmp(scenario, "file") == 0 && argc == 5) {
    fileName(&p, argv[3], NULL, atoi(argv[4]));
  } else if (strcmp(scenario, "file-config") == 0 && argc == 6) {
    fileName(&p, argv[3], argv[4], atoi(argv[5]));
  } else if (strcmp(scenario, "file-old") == 0 && argc == 4) {
    char buffer[BRELLIN_FILE_NAME_BUFFER];
    p.fileName(argv[3], buffer);
    fprintf(out, "text=%s\n", buffer);
  } else {
    fprintf(stderr, "unknown scenario %s\n", scenario);
    ok = 0;
  }
  fflush(stdout);
  /* A host that ends without unloading the library. */
  if (argc > 3 && strcmp(argv[argc - 1], "--no-unload") == 0) return ok ? 0 : 1;
  if (!unload(&p)) return 4;
  fprintf(out, "closed\n");
  return ok ? 0 : 1;
}
