#ifndef BRELLIN_H
#define BRELLIN_H
/* The exports of libbrellin.so, the request plug-in an outside host loads with
 * dlopen. Call them from one thread. Texts are UTF-8; no failure leaves an
 * export as an exception.
 *
 * Request services: BOResponseCount, BOResponseGet for each index below the
 * count, then BOResponse once per request with an empty response. A text the
 * library hands out is the caller's, freed with BOFreeString; a variable
 * passed to BOResponseGet holds null or such a text, which storing frees.
 *
 * Set-up exports answer -1 for true and 0 for false. */
#include <stdbool.h>
#include <stdint.h>

#include "platform/pellund/PellundC.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define BRELLIN_API __attribute__((visibility("default")))
#else
#define BRELLIN_API
#endif

/* The buffer GetDataBaseFileName fills: the text and its zero together. */
#define BRELLIN_FILE_NAME_BUFFER 4096

BRELLIN_API void BOFreeString(char* text);

/* The number of request services: 3. */
BRELLIN_API int32_t BOResponseCount(void);
/* Stores "BOSYSTEM" and "v1.0" whatever the index; for 0, 1 and 2 stores the
 * service name and answers true, else leaves name as it is and answers false.
 * A null variable address is skipped. */
BRELLIN_API bool BOResponseGet(int32_t index, char** system, char** name, char** version);
/* Answers the request into the response; false, the response untouched, for
 * a name that is none of the services (compared exactly). */
BRELLIN_API bool BOResponse(PellundRequest* request, PellundResponse* response, intptr_t reserved);

/* A user data source named name for the registered Access driver, with DBQ
 * the database file; 0, writing nothing, when no such driver is registered. */
BRELLIN_API int32_t CreateMSAccessODBCAlias(const char* name, const char* file);
/* Defines (or replaces) the alias as the catalogue file, made absolute. */
BRELLIN_API int32_t CreateInterBaseBDEAlias(const char* alias, const char* file);
/* The database file of an alias (empty for a server alias or an unknown one)
 * into a buffer of BRELLIN_FILE_NAME_BUFFER bytes; a longer name gives empty
 * text. Prefer GetDataBaseFileNameEx. */
BRELLIN_API void GetDataBaseFileName(const char* alias, char* buffer);
/* Looks the file up and hands nothing back: kept for old callers. Use
 * GetDataBaseFileNameFromConfigEx. */
BRELLIN_API void GetDataBaseFileNameFromConfig(const char* settingsFile, const char* baseName);
/* Both answer the bytes the name needs with its zero. The name is written
 * when it fits into size bytes, else buffer gets empty text; nothing is
 * written past size bytes, nothing at all when size is 0. */
BRELLIN_API int32_t GetDataBaseFileNameEx(const char* alias, char* buffer, int32_t size);
/* The alias the settings file configures for the base name, then its file. */
BRELLIN_API int32_t GetDataBaseFileNameFromConfigEx(const char* settingsFile, const char* baseName,
                                                    char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* BRELLIN_H */
