#include "platform/sys/lazylibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace platform::sys {

namespace {

uint64_t gLazyLibraryBindings = 0;

[[noreturn]] void lazyLibraryFail(const char* what)
{
    std::fprintf(stderr, "%s\n", what ? what : "a library could not be opened");
    std::abort();
}

// Fills the table's slots and then its handle. Two threads may fill one table
// at once: they store the same addresses, and only the one that sets the
// handle counts it.
void lazyLibraryBindTable(LazyLibrary& library, void* handle)
{
    const char* name = library.names;
    for (uint64_t i = 0; i < library.count; ++i, name += std::strlen(name) + 1)
        __atomic_store_n(&library.slots[i], dlsym(handle, name), __ATOMIC_RELEASE);
    void* none = nullptr;
    if (__atomic_compare_exchange_n(&library.handle, &none, handle, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        __atomic_add_fetch(&gLazyLibraryBindings, 1, __ATOMIC_RELAXED);
}

} // namespace

// The tables of this module (the stubs put them in this section); weak, as a
// module may have none, and hidden, so that each module walks its own.
extern "C" LazyLibrary __start_brisel_lazy_libraries[] __attribute__((weak, visibility("hidden")));
extern "C" LazyLibrary __stop_brisel_lazy_libraries[] __attribute__((weak, visibility("hidden")));

// No lock of ours is held here: opening a library runs its constructors,
// which take the library's own locks, and a library may call back through a
// stub of ours while holding them (a stub passed to it as a callback).
extern "C" void* lazyLibraryResolve(LazyLibrary* library, uint64_t index)
{
    if (!__atomic_load_n(&library->handle, __ATOMIC_ACQUIRE)) {
        // Never closed: the library's own state (its types, its threads)
        // outlives any one caller, as it did when the program was linked with it.
        void* handle = dlopen(library->soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle)
            lazyLibraryFail(dlerror());
        // Every layer's table of the library at once: a layer whose first
        // call comes on an audio thread finds its slots filled.
        LazyLibrary* const end = __stop_brisel_lazy_libraries;
        for (LazyLibrary* other = __start_brisel_lazy_libraries; other && other < end; ++other)
            if (other != library && !__atomic_load_n(&other->handle, __ATOMIC_ACQUIRE)
                && std::strcmp(other->soname, library->soname) == 0)
                lazyLibraryBindTable(*other, handle);
        lazyLibraryBindTable(*library, handle);
    }
    void* function = __atomic_load_n(&library->slots[index], __ATOMIC_ACQUIRE);
    if (!function) {
        const char* name = library->names;
        for (uint64_t i = 0; i < index; ++i)
            name += std::strlen(name) + 1;
        std::fprintf(stderr, "%s: undefined symbol: %s\n", library->soname, name);
        std::abort();
    }
    return function;
}

uint64_t lazyLibraryBindings()
{
    return __atomic_load_n(&gLazyLibraryBindings, __ATOMIC_RELAXED);
}

// The stubs' common entry: r10 holds the library, r11 the slot's index. The
// argument registers (and al, the count of vector arguments of a variadic
// call) are kept across the lookup, and the function is entered as if called
// directly, with the caller's stack untouched.
#if defined(__x86_64__)
__asm__(R"(
    .text
    .p2align 4
    .globl lazyLibraryBind
    .hidden lazyLibraryBind
    .type lazyLibraryBind, @function
lazyLibraryBind:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $192, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movaps %xmm0, 64(%rsp)
    movaps %xmm1, 80(%rsp)
    movaps %xmm2, 96(%rsp)
    movaps %xmm3, 112(%rsp)
    movaps %xmm4, 128(%rsp)
    movaps %xmm5, 144(%rsp)
    movaps %xmm6, 160(%rsp)
    movaps %xmm7, 176(%rsp)
    movq %r10, %rdi
    movq %r11, %rsi
    call lazyLibraryResolve
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movaps 64(%rsp), %xmm0
    movaps 80(%rsp), %xmm1
    movaps 96(%rsp), %xmm2
    movaps 112(%rsp), %xmm3
    movaps 128(%rsp), %xmm4
    movaps 144(%rsp), %xmm5
    movaps 160(%rsp), %xmm6
    movaps 176(%rsp), %xmm7
    leave
    .cfi_def_cfa %rsp, 8
    jmp *%r11
    .cfi_endproc
    .size lazyLibraryBind, .-lazyLibraryBind
)");
#endif

} // namespace platform::sys
