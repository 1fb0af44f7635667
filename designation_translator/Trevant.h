#pragma once
// The export of the designation translator, as Materials calls it.
#include <cstdint>

#if defined(_WIN32)
#define TREVANT_EXPORT __declspec(dllexport)
#else
#define TREVANT_EXPORT __attribute__((visibility("default")))
#endif

// `*result` receives the designation text, a zero-ended UTF-16 text made
// with malloc (the caller frees it), or stays null when there is nothing to
// write (no pattern, a description that is not XML). `mode` is 1 for the
// user interface and 0 for automation requests; both give the same text.
extern "C" TREVANT_EXPORT void TranslateSortamentExDesignation(char16_t** result, const char16_t* xml,
                                                               std::int32_t mode);
