// What the fuzz targets share: a check that ends the run as a crash, so
// libFuzzer keeps the input that broke a rule of the code and says which.
#pragma once

#include <cstdio>
#include <cstdlib>

// Not assert(): it holds in every build, whatever NDEBUG says.
#define FUZZ_CHECK(condition)                                                            \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (false)
