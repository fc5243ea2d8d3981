#pragma once
#include <cstdio>
#include <cstdlib>

// A property the fuzz target holds for every input; a broken one aborts, so libFuzzer keeps the
// input as a crash artifact.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
