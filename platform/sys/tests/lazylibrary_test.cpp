/*
 * Checks that a library reached through stubs stays unloaded until one of its functions is called,
 * that several threads racing to be first all get correct answers, and that a missing function or
 * library ends the process with a message. The first test needs a process in which nothing has
 * called the module yet, since it begins by asserting that the module is absent. The death tests
 * make their failing calls in a child process, so the test program itself goes on.
 */
#if defined(BRISEL_LAZY_LIBS)
#include "platform/sys/lazylibrary.h"
#include "platform/sys/tests/lazymodule/lazymodule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

extern "C" void lazyModuleAbsent();
extern "C" void lazyAbsentLibraryFunction();

namespace {

bool lazyTestModuleLoaded()
{
    const std::string path = std::string(brisel_binary_dir()) + "/" BRISEL_LAZY_TEST_MODULE;
    // RTLD_NOLOAD gives a handle only when the module is already in the process, so asking does
    // not load it. A handle returned this way still adds a reference, which the dlclose gives
    // back.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

// The only test that calls into the library in this process: the first calls
// come from several threads at once, and each must arrive with its own
// arguments, in registers and on the stack, the vector ones too.
TEST(LazyLibrary, OpensAtTheFirstCallAndPassesEveryArgument)
{
    ASSERT_FALSE(lazyTestModuleLoaded());
    const uint64_t bindings = platform::sys::lazyLibraryBindings();
    constexpr int kThreads = 8;
    std::atomic<int> ready { 0 };
    std::vector<double> mixes(kThreads), sums(kThreads), wantMixes(kThreads), wantSums(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const int ints[7] = { t + 1, -2, 3, 4 * t, 5, -6, 7 };
            const double reals[11] = { 0.5, 1.25 * t, -2, 3.5, 4, 5.75, -6, 7.5, 8, 9.25 + t, -10 };
            const double intsAsReals[7] = { double(ints[0]), double(ints[1]), double(ints[2]), double(ints[3]),
                double(ints[4]), double(ints[5]), double(ints[6]) };
            // Computed by the header's inline function, not by the library, so the module is still
            // unloaded when the threads reach the wait below.
            wantMixes[t] = lazyModuleWeighted(intsAsReals, reals);
            // For t = 1 this is 1.5 + 3.0 * 2 - 9.75 = -2.25; binary floating point holds these
            // values exactly, so comparing with EXPECT_EQ is sound.
            wantSums[t] = 1.5 * 1 + (2.0 + t) * 2 + -3.25 * 3;
            ready.fetch_add(1);
            // Holds each thread until all eight have arrived, so that their first calls overlap.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            mixes[t] = lazyModuleMix(ints[0], reals[0], ints[1], reals[1], ints[2], reals[2], ints[3], reals[3],
                ints[4], reals[4], reals[5], reals[6], reals[7], ints[5], reals[8], reals[9], ints[6], reals[10]);
            sums[t] = lazyModuleSum(3, 1.5, 2.0 + t, -3.25);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mixes[t], wantMixes[t]) << "thread " << t;
        EXPECT_EQ(sums[t], wantSums[t]) << "thread " << t;
    }
    // Each thread makes one counted lazyModuleMix call and one counted lazyModuleSum call, 16 in
    // all; lazyModuleCalls does not count itself.
    EXPECT_EQ(lazyModuleCalls(), 2 * kThreads);
    EXPECT_TRUE(lazyTestModuleLoaded());
    // Both tables of the library were filled by the first call.
    EXPECT_EQ(platform::sys::lazyLibraryBindings(), bindings + 2);
    // The first use of this function, yet the binding count below stays the same: it was bound
    // along with the others.
    EXPECT_EQ(lazyModuleTwice(21), 42);
    EXPECT_EQ(platform::sys::lazyLibraryBindings(), bindings + 2);
}

TEST(LazyLibraryDeathTest, AFunctionTheLibraryLacksEndsTheProgramWithItsName)
{
    EXPECT_DEATH(lazyModuleAbsent(), "libbrisel-lazy-test.so: undefined symbol: lazyModuleAbsent");
}

TEST(LazyLibraryDeathTest, ALibraryThatIsNotThereEndsTheProgramWithTheLoadersMessage)
{
    EXPECT_DEATH(lazyAbsentLibraryFunction(), "libbrisel-lazy-absent.so: cannot open shared object file");
}
#endif
