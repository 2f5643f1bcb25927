#pragma once

// A failed invariant ends the fuzzer with the expression and its line, so that libFuzzer saves the
// input that broke it.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                               \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            (void)std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, \
                               #condition);                                                 \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)
