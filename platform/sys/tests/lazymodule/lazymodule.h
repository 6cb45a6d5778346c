#pragma once
// A small library the tests open through stubs (tests/lazylibs.txt): its
// functions take more arguments of each kind than registers hold, and one is
// variadic, so a stub that loses an argument changes the answer.
extern "C" {
double lazyModuleMix(int a, double b, int c, double d, int e, double f, int g, double h, int i, double j,
    double k, double l, double m, int n, double o, double p, int q, double r);
double lazyModuleSum(int count, ...);
// How many calls the library has answered.
int lazyModuleCalls();
int lazyModuleTwice(int value);
}

// What lazyModuleMix answers for its integer and its floating-point
// arguments, each in order: each weighted by its place, so a swapped or lost
// one shows.
inline double lazyModuleWeighted(const double (&ints)[7], const double (&reals)[11])
{
    double sum = 0;
    double weight = 1;
    for (double v : ints)
        sum += v * (weight *= 3);
    for (double v : reals)
        sum += v * (weight *= 2);
    return sum;
}
