// Compiles the input as a skin script would be compiled, in a small heap;
// the program is never run, so a loop in it cannot hang the fuzzer.
#include "platform/script/scriptcontext.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace platform::script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<Context> context = Context::create(2u << 20);
    if (!context)
        return 0;
    Error error;
    int32_t handle = context->compile(reinterpret_cast<const char*>(data), size, "fuzz.js", &error);
    if (handle)
        context->release(handle);
    context->collectGarbage();
    return 0;
}
