/*
 * Gives answers that depend on the value and place of each argument, and counts the calls to
 * lazyModuleMix and lazyModuleSum in an atomic, since threads call them at the same time.
 */
#include "platform/sys/tests/lazymodule/lazymodule.h"

#include <atomic>
#include <cstdarg>

namespace {
std::atomic<int> gCalls { 0 };
}

extern "C" __attribute__((visibility("default"))) double lazyModuleMix(int a, double b, int c, double d, int e,
    double f, int g, double h, int i, double j, double k, double l, double m, int n, double o, double p, int q,
    double r)
{
    gCalls.fetch_add(1);
    // Sorts the interleaved parameters by kind, keeping their order; the lengths must stay 7 and
    // 11, or the call to lazyModuleWeighted does not compile.
    const double ints[] = { double(a), double(c), double(e), double(g), double(i), double(n), double(q) };
    const double reals[] = { b, d, f, h, j, k, l, m, o, p, r };
    return lazyModuleWeighted(ints, reals);
}

extern "C" __attribute__((visibility("default"))) double lazyModuleSum(int count, ...)
{
    gCalls.fetch_add(1);
    va_list args;
    va_start(args, count);
    double sum = 0;
    // Each variadic argument must be passed as a double: (2, 1.5, 2.0) gives 1.5 * 1 + 2.0 * 2 =
    // 5.5.
    for (int i = 0; i < count; ++i)
        sum += va_arg(args, double) * (i + 1);
    va_end(args);
    return sum;
}

extern "C" __attribute__((visibility("default"))) int lazyModuleCalls()
{
    return gCalls.load();
}

extern "C" __attribute__((visibility("default"))) int lazyModuleTwice(int value)
{
    return 2 * value;
}
