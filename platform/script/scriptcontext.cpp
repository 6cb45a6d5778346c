/*
 * Runs Duktape scripts in a heap with a byte cap and a time limit, and lets them reach registered
 * host functions, properties and classes. To compile, run or define something, Context packs the
 * arguments into a small job struct and hands it with a body function to guardedCall, whose
 * Outcome tells whether a value is left to pop. Calls from script to host go through trampolines,
 * whose magic number is an index into the tables of State. State is the heap's udata, so both
 * directions find it from the engine context. After a stopped run the heap is only freed, block by
 * block.
 */
#include "platform/script/scriptcontext.h"

#include "platform/script/scriptwatch.h"

#include <duktape.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

// Duktape unwinds script errors with longjmp. Every function that may be left
// that way (the safe-call bodies and the native trampolines) keeps only
// trivially destructible locals; C++ values cross through the State. The
// same holds for the time bound (scriptwatch.h), which leaves a run that
// overran by a jump from inside the engine and abandons the heap.

namespace platform::script {

Value Value::null()
{
    Value v;
    v.type = Type::Null;
    return v;
}

Value Value::of(bool b)
{
    Value v;
    v.type = Type::Boolean;
    v.boolean = b;
    return v;
}

Value Value::of(double d)
{
    Value v;
    v.type = Type::Number;
    v.number = d;
    return v;
}

// Without this overload a string literal would pick of(bool), since pointer to bool is a standard
// conversion and beats the one to std::string. Null becomes the empty string.
Value Value::of(const char* s)
{
    return of(std::string(s ? s : ""));
}

Value Value::of(std::string s)
{
    Value v;
    v.type = Type::String;
    v.text = std::move(s);
    return v;
}

Value Value::ofObject(void* object, int32_t classId)
{
    Value v;
    v.type = Type::Object;
    v.object = object;
    v.classId = classId;
    return v;
}

// The handle is the index of the function in the engine's global stash; the Value itself does not
// keep the function alive.
Value Value::ofFunction(int32_t handle)
{
    Value v;
    v.type = Type::Function;
    v.function = handle;
    return v;
}

// Converts without ever failing: true gives 1, NaN and non-numbers give 0, and numbers out of
// range are clamped. So 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647.
int32_t Value::toInt() const
{
    if (type == Type::Boolean)
        return boolean ? 1 : 0;
    if (type != Type::Number || std::isnan(number))
        return 0;
    // Both clamps must come before the cast, because converting a double outside the int32_t range
    // is undefined behaviour. Infinities end here too.
    if (number >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (number <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(number);
}

namespace {

// Every block of a heap is on its list, so that a heap the engine can no
// longer be trusted with is freed without it.
struct alignas(std::max_align_t) BlockHeader
{
    BlockHeader* prev;
    BlockHeader* next;
    // Bytes the engine asked for, without the header; this is the amount that goes into and out of
    // State::used.
    size_t size;
};

} // namespace

// Everything behind a Context. The heap keeps a raw pointer to it as udata, so it must stay at one
// address and outlive the heap.
struct Context::State
{
    duk_context* ctx = nullptr;
    // A run was stopped at its time limit: the engine's heap is left as it
    // was and nothing touches it again.
    bool stopped = false;
    uint32_t timeLimit = kDefaultTimeLimit;
    BlockHeader* blocks = nullptr;
    // Source names by handle, for compiled scripts only; functions found by name or passed as
    // arguments have no entry.
    std::unordered_map<int32_t, std::string> sources;
    // Limit for the sum of payload bytes. Headers come on top, so the process uses somewhat more
    // than this.
    size_t cap = 0;
    size_t used = 0;
    // Counts requests turned down because of the cap; a failing malloc or realloc is not counted.
    int32_t refused = 0;
    // Starts at 1 because 0 means "no handle" or failure throughout.
    int32_t nextHandle = 1;
    // The context's destructor runs: nothing new starts.
    bool closing = false;
    // These tables are indexed by the magic numbers of native functions already made, so entries
    // are only ever appended and keep their place.
    std::vector<NativeFunction> functions;
    std::vector<PropertyEntry> properties;
    std::vector<ClassDescriptor> classes;
    // Class members by magic number: class id and index in its list.
    struct Member
    {
        int32_t classId;
        int32_t index;
    };
    std::vector<Member> members;
    ObjectLifetime lifetime;
    // Host objects held by script copies, with their counts.
    std::unordered_map<void*, int32_t> held;
    // Owners of handles beyond the first.
    std::unordered_map<int32_t, int32_t> extraOwners;
    // The function handles of the native calls going on (0 for other
    // arguments); each call's start is a local of its trampoline.
    std::vector<int32_t> argumentHandles;
    // Start of the newest native call's handles in argumentHandles. A nested call overwrites it,
    // so it has to be read right at the start of a call.
    size_t argumentBase = 0;
    // The host object of the member or constructor being called.
    void* self = nullptr;
    // Crossing values of the trampolines and safe calls.
    Value pending;
    std::string failure;
    std::vector<Value> arguments;
};

namespace {

using State = Context::State;

// Each block carries its size in front, so the cap counts what is live.
void linkBlock(State* s, BlockHeader* block)
{
    // New blocks go to the front, which needs no walk and no tail pointer.
    block->prev = nullptr;
    block->next = s->blocks;
    if (s->blocks)
        s->blocks->prev = block;
    s->blocks = block;
}

void unlinkBlock(State* s, BlockHeader* block)
{
    if (block->prev)
        block->prev->next = block->next;
    else
        s->blocks = block->next;
    // The block's own pointers stay as they were; the caller frees the block or links it again.
    if (block->next)
        block->next->prev = block->prev;
}

BlockHeader* headerOf(void* ptr)
{
    // The header is aligned to max_align_t, so its size is a multiple of that alignment and the
    // payload right behind it suits any type.
    return static_cast<BlockHeader*>(ptr) - 1;
}

void* allocBlock(State* s, size_t size)
{
    // The first test keeps the sum in the second from wrapping: used never exceeds the cap, so
    // after it neither term is larger than the cap. With a cap of 1000 and 900 used, 100 more
    // bytes pass and 101 are refused.
    if (size > s->cap || s->used + size > s->cap) {
        ++s->refused;
        return nullptr;
    }
    auto* block = static_cast<BlockHeader*>(std::malloc(size + sizeof(BlockHeader)));
    if (!block)
        return nullptr;
    block->size = size;
    linkBlock(s, block);
    s->used += size;
    return block + 1;
}

void* scriptAlloc(void* udata, duk_size_t size)
{
    // The engine calls this from its own code first of all: where that code
    // lies is what the time bound needs.
    watch::noteEngineCode(__builtin_return_address(0));
    return allocBlock(static_cast<State*>(udata), size);
}

void scriptFree(void* udata, void* ptr)
{
    if (!ptr)
        return;
    auto* s = static_cast<State*>(udata);
    BlockHeader* block = headerOf(ptr);
    // The header is read for the list and the count before free, since it lies inside the block
    // being freed.
    unlinkBlock(s, block);
    s->used -= block->size;
    std::free(block);
}

// Follows the realloc contract the engine expects: null allocates, size 0 frees and answers null,
// and a failure leaves the old block valid.
void* scriptRealloc(void* udata, void* ptr, duk_size_t size)
{
    auto* s = static_cast<State*>(udata);
    if (!ptr)
        return allocBlock(s, size);
    if (size == 0) {
        scriptFree(udata, ptr);
        return nullptr;
    }
    BlockHeader* block = headerOf(ptr);
    size_t old = block->size;
    // Only growth is held against the cap. The old size is taken off first, as the block replaces
    // itself: with a cap of 1000 and 900 used, a block of 300 may grow to 400 but not to 401.
    if (size > old && (size > s->cap || s->used - old + size > s->cap)) {
        ++s->refused;
        return nullptr;
    }
    // Taken off the list first because realloc may move the block, and its neighbours would then
    // point at freed memory.
    unlinkBlock(s, block);
    auto* grown = static_cast<BlockHeader*>(std::realloc(block, size + sizeof(BlockHeader)));
    if (!grown) {
        // The old block still exists and still belongs to the engine, so it goes back on the list
        // with its size and the count unchanged.
        linkBlock(s, block);
        return nullptr;
    }
    grown->size = size;
    linkBlock(s, grown);
    s->used = s->used - old + size;
    return grown + 1;
}

// Frees the heap without entering the engine, so no finalizer runs. Host objects still held by
// script copies have to be released separately.
void freeAllBlocks(State* s)
{
    while (BlockHeader* block = s->blocks) {
        // The next pointer is read before the free, because it lies in the block that goes away.
        s->blocks = block->next;
        std::free(block);
    }
    s->used = 0;
}

// Host code entered from the engine: the time bound does not jump over it.
void hostEnter()
{
    // There may be no current frame, for instance when a finalizer runs outside a guarded call;
    // then there is nothing to count.
    if (watch::Frame* frame = watch::current())
        frame->hostDepth = frame->hostDepth + 1;
}

// Back into the engine. A run that overran meanwhile ends here, where no
// host frame is left above it.
void hostLeave()
{
    watch::Frame* frame = watch::current();
    if (!frame)
        return;
    // Host calls nest, as a callback can run script that calls the host again. Only the step from
    // 1 to 0 leaves no host code of this frame behind, so only there may the jump be taken.
    frame->hostDepth = frame->hostDepth - 1;
    if (frame->hostDepth == 0 && watch::expired() && frame->jump)
        siglongjmp(*frame->jump, 1);
}

// The order matters: callers test for outcome <= Failed, which means Done or Failed, the two cases
// with exactly one value left on the engine's stack to pop.
enum class Outcome { Done, Failed, Stopped, Refused };

// duk_safe_call under the time bound; on Failed the thrown value is at the
// top, on Done the call's one result. Stopped leaves the context stopped.
Outcome guardedCall(State* s, duk_safe_call_function function, void* udata)
{
    if (s->stopped || s->closing)
        return Outcome::Refused;
    // A host callback of a run that already overran starts nothing new.
    if (watch::current() && watch::expired())
        return Outcome::Refused;
    // Each guarded call has its own jump target and watch frame, so a nested run that overruns
    // returns to its own caller here.
    sigjmp_buf jump;
    watch::Frame frame;
    frame.jump = &jump;
    // Volatile because it is written between sigsetjmp and a possible siglongjmp; a plain local
    // would have an indeterminate value afterwards. It starts as Stopped, so a jump that skips the
    // assignment below reports just that.
    volatile Outcome outcome = Outcome::Stopped;
    if (sigsetjmp(jump, 1) == 0) {
        // The limit is armed only after the jump target is set; the other way round an early
        // expiry would jump through an unset buffer.
        watch::enter(&frame, s->timeLimit);
        outcome = duk_safe_call(s->ctx, function, udata, 0, 1) == DUK_EXEC_SUCCESS ? Outcome::Done : Outcome::Failed;
    }
    // Reached both on the normal way and after the jump, so the frame is taken down before it goes
    // out of scope.
    watch::leave(&frame);
    // The engine was left in the middle of its work, so from here on no duk_ call may be made on
    // this context, not even a pop.
    if (outcome == Outcome::Stopped)
        s->stopped = true;
    return outcome;
}

constexpr const char* kStoppedMessage = "RangeError: script time limit exceeded";
constexpr const char* kRefusedMessage = "RangeError: script stopped";

void setError(Error* error, const char* source, const char* message)
{
    // The message is one of the fixed texts and the line is 0, as no thrown value exists to read
    // them from.
    if (error)
        *error = Error { source ? source : "", 0, message };
}

// Reached only by an error outside every protected call, which this file
// never makes; there is no way back into the caller from here.
void scriptFatal(void*, const char* message)
{
    std::fprintf(stderr, "script engine: fatal error: %s\n", message ? message : "");
    std::abort();
}

// Works because the State pointer was given to duk_create_heap as udata; native functions get only
// the engine context and find everything else from here.
State* stateOf(duk_context* ctx)
{
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return static_cast<State*>(functions.udata);
}

// Hidden symbols do not show up when a script lists an object's keys, so the host pointer and
// class id stay out of its ordinary view.
constexpr const char* kObjectKey = DUK_HIDDEN_SYMBOL("object");
constexpr const char* kClassKey = DUK_HIDDEN_SYMBOL("class");

// The host object of a script copy of that class (any class for 0), or null.
void* hostObjectAt(duk_context* ctx, duk_idx_t index, int32_t classId, int32_t* foundClass = nullptr)
{
    if (!duk_is_object(ctx, index))
        return nullptr;
    // A relative index such as -1 would mean another value after the pushes below, so it is made
    // absolute first.
    index = duk_normalize_index(ctx, index);
    duk_get_prop_string(ctx, index, kClassKey);
    int32_t c = duk_get_int(ctx, -1);
    duk_pop(ctx);
    // A missing class key reads as undefined, which duk_get_int answers with 0; ids start at 1, so
    // 0 means "not a host object".
    if (c <= 0 || (classId && c != classId))
        return nullptr;
    duk_get_prop_string(ctx, index, kObjectKey);
    void* object = duk_get_pointer(ctx, -1);
    duk_pop(ctx);
    if (foundClass)
        *foundClass = c;
    return object;
}

// Copies the engine value into a Value. A function comes through only if the caller supplies a
// handle for it. Without one, functions and plain script objects become Undefined, so a script
// result that is a function reaches the host as Undefined.
Value valueAt(duk_context* ctx, duk_idx_t index, int32_t functionHandle = 0)
{
    switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_OBJECT: {
        if (functionHandle && duk_is_function(ctx, index))
            return Value::ofFunction(functionHandle);
        int32_t classId = 0;
        if (void* object = hostObjectAt(ctx, index, 0, &classId))
            return Value::ofObject(object, classId);
        return Value();
    }
    case DUK_TYPE_NULL:
        return Value::null();
    case DUK_TYPE_BOOLEAN:
        return Value::of(duk_get_boolean(ctx, index) != 0);
    case DUK_TYPE_NUMBER:
        return Value::of(double(duk_get_number(ctx, index)));
    case DUK_TYPE_STRING: {
        duk_size_t length = 0;
        const char* text = duk_get_lstring(ctx, index, &length);
        // Built with the length, so a string with zero bytes inside arrives whole.
        return Value::of(std::string(text, length));
    }
    default:
        return Value();
    }
}

// Gives back one reference for one script copy. The count is lowered first, so that the Context
// destructor does not release the same reference again.
void releaseHeld(State* s, void* object)
{
    auto found = s->held.find(object);
    if (found != s->held.end() && --found->second <= 0)
        s->held.erase(found);
    // The finalizer is called by the engine's C code, so a C++ exception must not leave this
    // function.
    try {
        if (s->lifetime.release)
            s->lifetime.release(object);
    } catch (...) {
    }
}

// The engine collects a script copy of a host object.
duk_ret_t objectFinalizer(duk_context* ctx)
{
    State* s = stateOf(ctx);
    void* object = hostObjectAt(ctx, 0, 0);
    if (!object)
        return 0;
    // Once the pointer is removed from the copy, a second run of the finalizer on it finds null
    // there and does not release again.
    duk_del_prop_string(ctx, 0, kObjectKey);
    hostEnter();
    releaseHeld(s, object);
    hostLeave();
    return 0;
}

void keyOfClass(char* key, size_t size, int32_t classId)
{
    // Key of a class prototype in the global stash, such as "class3". Function handles are stored
    // there under plain integer keys, so the two kinds do not collide.
    std::snprintf(key, size, "class%d", int(classId));
}

// A script copy of a host object; adopt takes over a reference the caller
// holds, else one is added.
void pushObject(duk_context* ctx, void* object, int32_t classId, bool adopt)
{
    State* s = stateOf(ctx);
    // With no usable class, undefined is pushed instead. A reference the caller handed over is
    // still released here, because nobody else will do it.
    if (!object || classId <= 0 || size_t(classId) > s->classes.size()) {
        if (object && adopt && s->lifetime.release)
            s->lifetime.release(object);
        duk_push_undefined(ctx);
        return;
    }
    char key[32];
    keyOfClass(key, sizeof(key), classId);
    duk_push_object(ctx);
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, key);
    // The stack is [ copy stash prototype ], so the copy is at -3. The call pops the prototype and
    // the pop below removes the stash.
    duk_set_prototype(ctx, -3);
    duk_pop(ctx);
    duk_push_int(ctx, classId);
    duk_put_prop_string(ctx, -2, kClassKey);
    duk_push_pointer(ctx, object);
    duk_put_prop_string(ctx, -2, kObjectKey);
    duk_push_c_function(ctx, objectFinalizer, 1);
    duk_set_finalizer(ctx, -2);
    // Retain and count come after the engine calls above, since any of those may throw by longjmp;
    // a throw halfway then leaves no added reference and no count without a finalizer to undo it.
    if (!adopt && s->lifetime.retain)
        s->lifetime.retain(object);
    ++s->held[object];
}

// Leaves the value on top of the engine's stack. An object marked owned gives its reference to the
// new script copy, so the same Value must not be pushed a second time.
void pushValue(duk_context* ctx, const Value& value)
{
    switch (value.type) {
    case Value::Type::Object:
        pushObject(ctx, value.object, value.classId, value.owned);
        break;
    case Value::Type::Function:
        duk_push_global_stash(ctx);
        if (!value.function || !duk_get_prop_index(ctx, -1, duk_uarridx_t(value.function))
            || !duk_is_function(ctx, -1)) {
            duk_pop(ctx);
            duk_push_undefined(ctx);
        }
        duk_remove(ctx, -2);
        break;
    case Value::Type::Undefined:
        duk_push_undefined(ctx);
        break;
    case Value::Type::Null:
        duk_push_null(ctx);
        break;
    case Value::Type::Boolean:
        duk_push_boolean(ctx, value.boolean);
        break;
    case Value::Type::Number:
        duk_push_number(ctx, value.number);
        break;
    case Value::Type::String:
        duk_push_lstring(ctx, value.text.data(), value.text.size());
        break;
    }
}

// The view a host callback has of its arguments. It holds a std::string, so it lives only inside
// invokeNative and is destroyed before finishNative throws.
class CallArguments final : public Call
{
public:
    explicit CallArguments(duk_context* c)
        : ctx(c)
        , n(int32_t(duk_get_top(c)))
        , s(stateOf(c))
        , base(s->argumentBase)
    {
    }

    int32_t count() const override { return n; }
    Value argument(int32_t index) const override
    {
        // Asking beyond the arguments given answers Undefined, as a missing argument does in the
        // script language.
        if (index < 0 || index >= n)
            return Value();
        size_t slot = base + size_t(index);
        return valueAt(ctx, index, slot < s->argumentHandles.size() ? s->argumentHandles[slot] : 0);
    }
    // Only records the failure; the callback goes on to its return, and the throw into the script
    // follows once all C++ objects are gone.
    void fail(const char* message) override
    {
        failed = true;
        failure = message ? message : "";
    }

    duk_context* ctx;
    int32_t n;
    State* s;
    // Captured at construction, because a nested native call moves argumentBase while this
    // callback is still reading its arguments.
    size_t base;
    bool failed = false;
    std::string failure;
};

// A value that carries a reference and goes nowhere.
void dropOwned(State* s, Value& value)
{
    if (value.type == Value::Type::Object && value.owned && value.object && s->lifetime.release)
        s->lifetime.release(value.object);
    value = Value();
}

// The three class kinds must stay last: invokeNative recognises them with kind >= ClassGetter.
enum class NativeKind { Function, Getter, Setter, Construct, ClassGetter, ClassSetter, ClassMethod };

// The C++ side of a native call; true with the result in the state's
// pending value, false with the message in its failure.
bool invokeNative(duk_context* ctx, NativeKind kind)
{
    State* s = stateOf(ctx);
    auto index = size_t(duk_get_current_magic(ctx));
    // Kept local until the callback has returned, because script run from within the callback uses
    // the state's pending value as well.
    Value result;
    bool ok = true;
    std::string failure;
    try {
        if (kind == NativeKind::Function && index < s->functions.size()) {
            CallArguments call(ctx);
            result = s->functions[index](call);
            if (call.failed) {
                ok = false;
                failure = std::move(call.failure);
            }
        } else if (kind == NativeKind::Getter && index < s->properties.size() && s->properties[index].get) {
            result = s->properties[index].get();
        } else if (kind == NativeKind::Setter && index < s->properties.size() && s->properties[index].set) {
            // No handle is made for this value, so a function assigned to a global object's
            // property reaches the setter as Undefined. Class setters go through holdArguments and
            // do get one.
            if (!s->properties[index].set(valueAt(ctx, 0))) {
                ok = false;
                failure = "cannot set " + s->properties[index].name;
            }
        } else if (kind == NativeKind::Construct && index >= 1 && index <= s->classes.size()
                   && s->classes[index - 1].construct) {
            CallArguments call(ctx);
            s->self = s->classes[index - 1].construct(call);
            if (call.failed || !s->self) {
                ok = false;
                failure = call.failed ? std::move(call.failure) : "cannot make " + s->classes[index - 1].name;
            }
        } else if (kind >= NativeKind::ClassGetter && index < s->members.size()) {
            // Copied out, so the class id and index do not depend on the table while the host code
            // runs.
            State::Member member = s->members[index];
            // Class ids start at 1 and the table at 0, so class 1 is entry 0.
            const ClassDescriptor& c = s->classes[size_t(member.classId - 1)];
            // Read before the host code is called, since a nested member call sets the state's
            // self to another object.
            void* self = s->self;
            if (kind == NativeKind::ClassGetter) {
                if (!c.get || !c.get(self, member.index, result)) {
                    ok = false;
                    failure = "cannot read " + c.properties[size_t(member.index)];
                }
            } else if (kind == NativeKind::ClassSetter) {
                CallArguments call(ctx);
                if (!c.set || !c.set(self, member.index, call.argument(0))) {
                    ok = false;
                    failure = "cannot set " + c.properties[size_t(member.index)];
                }
            } else {
                CallArguments call(ctx);
                if (c.invoke)
                    result = c.invoke(self, member.index, call);
                if (!c.invoke || call.failed) {
                    ok = false;
                    failure = call.failed ? std::move(call.failure) : c.methods[size_t(member.index)] + " failed";
                }
            }
        } else {
            ok = false;
            failure = "no such native function";
        }
    } catch (const std::exception& e) {
        ok = false;
        failure = e.what();
    } catch (...) {
        ok = false;
        failure = "native function failed";
    }
    // The result of a failed call never reaches a script copy, so a reference it carries is given
    // back.
    if (!ok)
        dropOwned(s, result);
    s->pending = ok ? std::move(result) : Value();
    s->failure = std::move(failure);
    return ok;
}

// Gives the error at the top the calling script's file and line rather than
// the native function's.
void blameCaller(duk_context* ctx)
{
    // Level -1 is the running native function and -2 its caller. When the host calls a native
    // function directly there is no such entry, and the error stays as it was made.
    duk_inspect_callstack_entry(ctx, -2);
    if (!duk_is_object(ctx, -1)) {
        duk_pop(ctx);
        return;
    }
    duk_get_prop_string(ctx, -1, "lineNumber");
    duk_int_t line = duk_get_int(ctx, -1);
    duk_pop(ctx);
    duk_get_prop_string(ctx, -1, "function");
    duk_get_prop_string(ctx, -1, "fileName");
    // [ error entry function fileName ]
    if (duk_is_string(ctx, -1)) {
        duk_push_string(ctx, "fileName");
        duk_dup(ctx, -2);
        // With key and value pushed the stack is [ error entry function fileName key value ], so
        // the error is at -6. Defining an own property makes it win over what the error would
        // inherit.
        duk_def_prop(ctx, -6, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE);
    }
    duk_pop_3(ctx);
    duk_push_string(ctx, "lineNumber");
    duk_push_int(ctx, line);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE);
}

duk_ret_t finishNative(duk_context* ctx, bool ok)
{
    State* s = stateOf(ctx);
    if (!ok) {
        // The "%s" keeps percent signs in the message from being read as a format. The text lives
        // in the State because the throw jumps past destructors, and a local string would leak.
        duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", s->failure.c_str());
        blameCaller(ctx);
        return duk_throw(ctx);
    }
    pushValue(ctx, s->pending);
    return 1;
}

// Gives each function argument a handle for the call; answers where the
// call's handles start.
size_t holdArguments(duk_context* ctx)
{
    State* s = stateOf(ctx);
    size_t base = s->argumentHandles.size();
    duk_idx_t top = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < top; ++i) {
        int32_t handle = 0;
        if (duk_is_function(ctx, i)) {
            // Functions are stored in the global stash under the handle, which keeps them
            // reachable for the collector while the host has only the number.
            handle = s->nextHandle;
            duk_push_global_stash(ctx);
            duk_dup(ctx, i);
            duk_put_prop_index(ctx, -2, duk_uarridx_t(handle));
            duk_pop(ctx);
            if (++s->nextHandle <= 0)
                s->nextHandle = 1;
        }
        // Other arguments get a 0, so that the handle of argument i is always at base + i. For (5,
        // f) with f as handle 9 the call adds 0 and 9.
        s->argumentHandles.push_back(handle);
    }
    s->argumentBase = base;
    return base;
}

// Gives up one owner. If the host called retain on handle 9 during the call, extraOwners[9] is 1;
// the call's end erases that and leaves the function in the stash, and the host's later release
// deletes it.
void dropHandle(duk_context* ctx, int32_t handle)
{
    State* s = stateOf(ctx);
    auto extra = s->extraOwners.find(handle);
    if (extra != s->extraOwners.end()) {
        if (--extra->second <= 0)
            s->extraOwners.erase(extra);
        return;
    }
    duk_push_global_stash(ctx);
    duk_del_prop_index(ctx, -1, duk_uarridx_t(handle));
    duk_pop(ctx);
}

// The call's own ownership of its function handles ends.
void dropArguments(duk_context* ctx, size_t base)
{
    State* s = stateOf(ctx);
    // Works back to the call's own start, so the handles of calls further out stay in place.
    while (s->argumentHandles.size() > base) {
        int32_t handle = s->argumentHandles.back();
        s->argumentHandles.pop_back();
        if (handle)
            dropHandle(ctx, handle);
    }
}

// The order shared by native calls: handles are made before the host code, dropped after it, and
// only then may finishNative throw. Throwing earlier would leave the handles in the stash.
duk_ret_t callNative(duk_context* ctx, NativeKind kind)
{
    size_t base = holdArguments(ctx);
    hostEnter();
    bool ok = invokeNative(ctx, kind);
    // A run that overran during the host code jumps away here and the lines below do not run; the
    // heap is abandoned then, so nothing needs to be undone in it.
    hostLeave();
    dropArguments(ctx, base);
    return finishNative(ctx, ok);
}

duk_ret_t nativeFunction(duk_context* ctx)
{
    return callNative(ctx, NativeKind::Function);
}

// Members reach the host object of "this"; another value there throws.
duk_ret_t classMember(duk_context* ctx, NativeKind kind)
{
    State* s = stateOf(ctx);
    auto index = size_t(duk_get_current_magic(ctx));
    // An unknown index gives -1 and not 0, since hostObjectAt takes 0 as "any class".
    int32_t classId = index < s->members.size() ? s->members[index].classId : -1;
    duk_push_this(ctx);
    // The class id has to match, so a method borrowed from one class and applied to an object of
    // another throws instead of passing the wrong pointer type to the host.
    void* self = classId > 0 ? hostObjectAt(ctx, -1, classId) : nullptr;
    duk_pop(ctx);
    if (!self)
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "not an object of its class");
    s->self = self;
    duk_ret_t r = callNative(ctx, kind);
    // finishNative has pushed undefined for a setter; answering 0 tells the engine to ignore it.
    return kind == NativeKind::ClassSetter ? 0 : r;
}

duk_ret_t classGetter(duk_context* ctx)
{
    return classMember(ctx, NativeKind::ClassGetter);
}

duk_ret_t classSetter(duk_context* ctx)
{
    return classMember(ctx, NativeKind::ClassSetter);
}

duk_ret_t classMethod(duk_context* ctx)
{
    return classMember(ctx, NativeKind::ClassMethod);
}

duk_ret_t classConstructor(duk_context* ctx)
{
    if (!duk_is_constructor_call(ctx))
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "use new");
    State* s = stateOf(ctx);
    size_t base = holdArguments(ctx);
    hostEnter();
    s->self = nullptr;
    bool ok = invokeNative(ctx, NativeKind::Construct);
    // Taken into a local at once, because finalizers and nested calls after this point may change
    // the state's self.
    void* made = s->self;
    hostLeave();
    dropArguments(ctx, base);
    if (!ok)
        return finishNative(ctx, false);
    // The magic number of a constructor is the class id itself. The object comes with the
    // reference its constructor made, so it is adopted and not retained again. Returned from a
    // "new" call, the copy replaces the default "this".
    pushObject(ctx, made, int32_t(duk_get_current_magic(ctx)), true);
    return 1;
}

duk_ret_t nativeGetter(duk_context* ctx)
{
    hostEnter();
    bool ok = invokeNative(ctx, NativeKind::Getter);
    hostLeave();
    return finishNative(ctx, ok);
}

duk_ret_t nativeSetter(duk_context* ctx)
{
    hostEnter();
    bool ok = invokeNative(ctx, NativeKind::Setter);
    hostLeave();
    if (!ok)
        return finishNative(ctx, false);
    return 0;
}

// Removes what some builds add to the global scope beyond the language.
duk_ret_t trimGlobals(duk_context* ctx, void*)
{
    duk_push_global_object(ctx);
    duk_del_prop_string(ctx, -1, "print");
    duk_del_prop_string(ctx, -1, "alert");
    duk_del_prop_string(ctx, -1, "require");
    // Its finalizer and error hooks would run script code where no run is.
    duk_del_prop_string(ctx, -1, "Duktape");
    duk_pop(ctx);
    return 0;
}

// firstMember is where the class's members begin in State::members; a class with 2 properties and
// 1 method starting at 10 uses 10, 11 and 12.
struct ClassJob
{
    int32_t classId;
    size_t firstMember;
};

// Builds the prototype of a class, keeps it in the stash for pushObject, and makes a global
// constructor if the class has a name and a construct callback. Without those, scripts get such
// objects only from the host.
duk_ret_t defineClassSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<ClassJob*>(udata);
    State* s = stateOf(ctx);
    const ClassDescriptor& d = s->classes[size_t(job->classId - 1)];
    duk_push_object(ctx);
    size_t member = job->firstMember;
    // Properties first, then methods: the magic numbers must run in the order in which
    // registerClass filled the member table.
    for (const std::string& name : d.properties) {
        duk_push_lstring(ctx, name.data(), name.size());
        duk_push_c_function(ctx, classGetter, 0);
        duk_set_magic(ctx, -1, duk_int_t(member));
        duk_push_c_function(ctx, classSetter, 1);
        duk_set_magic(ctx, -1, duk_int_t(member));
        // The stack is [ prototype name getter setter ], so the prototype is at -4; the call pops
        // the three above it.
        duk_def_prop(ctx, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
        ++member;
    }
    for (const std::string& name : d.methods) {
        duk_push_c_function(ctx, classMethod, DUK_VARARGS);
        duk_set_magic(ctx, -1, duk_int_t(member));
        duk_put_prop_lstring(ctx, -2, name.data(), name.size());
        ++member;
    }
    char key[32];
    keyOfClass(key, sizeof(key), job->classId);
    duk_push_global_stash(ctx);
    duk_dup(ctx, -2);
    duk_put_prop_string(ctx, -2, key);
    duk_pop(ctx);
    if (!d.name.empty() && d.construct) {
        duk_push_c_function(ctx, classConstructor, DUK_VARARGS);
        duk_set_magic(ctx, -1, duk_int_t(job->classId));
        duk_dup(ctx, -2);
        duk_put_prop_string(ctx, -2, "prototype");
        duk_put_global_lstring(ctx, d.name.data(), d.name.size());
    }
    duk_pop(ctx);
    return 0;
}

struct GlobalJob
{
    const std::string* name;
    const Value* value;
};

duk_ret_t setGlobalSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<GlobalJob*>(udata);
    pushValue(ctx, *job->value);
    duk_put_global_lstring(ctx, job->name->data(), job->name->size());
    return 0;
}

struct CompileJob
{
    const char* name;
    const char* text;
    size_t length;
    int32_t handle;
};

duk_ret_t compileSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<CompileJob*>(udata);
    duk_push_string(ctx, job->name);
    // Pops the file name and leaves the compiled program as a function; nothing of it runs yet.
    duk_compile_lstring_filename(ctx, 0, job->text, job->length);
    duk_push_global_stash(ctx);
    // Turns [ function stash ] into [ stash function ], the order the put needs to take the
    // function off the top.
    duk_swap_top(ctx, -2);
    duk_put_prop_index(ctx, -2, duk_uarridx_t(job->handle));
    duk_pop(ctx);
    return 0;
}

struct ResultJob
{
    int32_t handle;
    const char* name;
    int32_t argumentCount;
    bool found;
};

// The top value into the state's pending value.
void takeResult(duk_context* ctx)
{
    stateOf(ctx)->pending = valueAt(ctx, -1);
}

duk_ret_t runSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<ResultJob*>(udata);
    duk_push_global_stash(ctx);
    // A released or unknown handle ends here as a ReferenceError, which the caller gets as Failed.
    if (!duk_get_prop_index(ctx, -1, duk_uarridx_t(job->handle)) || !duk_is_function(ctx, -1))
        return duk_error(ctx, DUK_ERR_REFERENCE_ERROR, "no such script");
    job->found = true;
    State* s = stateOf(ctx);
    // The arguments come from the State, as a script error jumps out of this body and a vector
    // owned by it would never be destroyed.
    for (const Value& argument : s->arguments)
        pushValue(ctx, argument);
    duk_call(ctx, duk_idx_t(s->arguments.size()));
    takeResult(ctx);
    return 0;
}

duk_ret_t keepFunctionSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<ResultJob*>(udata);
    duk_push_global_stash(ctx);
    duk_get_global_string(ctx, job->name);
    // No function of that name is not an error: found stays false and nothing is stored under the
    // handle.
    if (!duk_is_function(ctx, -1))
        return 0;
    job->found = true;
    duk_put_prop_index(ctx, -2, duk_uarridx_t(job->handle));
    return 0;
}

duk_ret_t releaseSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<ResultJob*>(udata);
    duk_push_global_stash(ctx);
    duk_del_prop_index(ctx, -1, duk_uarridx_t(job->handle));
    return 0;
}

duk_ret_t callSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<ResultJob*>(udata);
    State* s = stateOf(ctx);
    duk_get_global_string(ctx, job->name);
    if (!duk_is_function(ctx, -1))
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "%s is not a function", job->name);
    job->found = true;
    for (const Value& argument : s->arguments)
        pushValue(ctx, argument);
    duk_call(ctx, duk_idx_t(s->arguments.size()));
    takeResult(ctx);
    return 0;
}

duk_ret_t hasFunctionSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<ResultJob*>(udata);
    duk_get_global_string(ctx, job->name);
    job->found = duk_is_function(ctx, -1);
    return 0;
}

struct ErrorJob
{
    Error* error;
};

// [ thrown ] -> [ thrown ]
duk_ret_t describeSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<ErrorJob*>(udata);
    if (duk_is_error(ctx, -1)) {
        if (duk_get_prop_string(ctx, -1, "fileName") && duk_is_string(ctx, -1))
            job->error->source = duk_get_string(ctx, -1);
        duk_pop(ctx);
        if (duk_get_prop_string(ctx, -1, "lineNumber"))
            job->error->line = duk_get_int(ctx, -1);
        duk_pop(ctx);
    }
    // Scripts can throw any value, not only errors; after throw "x" the message is x, and source
    // and line keep their defaults.
    job->error->message = duk_safe_to_string(ctx, -1);
    return 0;
}

// Reads the thrown value at the top into the error (when wanted) and pops it.
void takeError(duk_context* ctx, Error* error, const char* sourceName)
{
    if (error) {
        *error = Error();
        ErrorJob job { error };
        // A copy is described, and the protected call replaces it by one result. One pop removes
        // that and the last one the thrown value, so the stack ends one lower also when no error
        // is wanted.
        duk_dup_top(ctx);
        if (duk_safe_call(ctx, describeSafe, &job, 1, 1) != DUK_EXEC_SUCCESS && error->message.empty())
            error->message = "Error";
        duk_pop(ctx);
        if (error->source.empty() && sourceName)
            error->source = sourceName;
    }
    duk_pop(ctx);
}

struct DefineJob
{
    const ObjectDescriptor* descriptor;
    size_t firstFunction;
    size_t firstProperty;
    const char* functionName;
};

// Builds the object completely before it is put into the global scope, so an error halfway leaves
// no partial object visible to scripts.
duk_ret_t defineObjectSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<DefineJob*>(udata);
    const ObjectDescriptor& d = *job->descriptor;
    duk_push_global_object(ctx);
    duk_push_object(ctx);
    for (size_t i = 0; i < d.functions.size(); ++i) {
        duk_push_c_function(ctx, nativeFunction, DUK_VARARGS);
        duk_set_magic(ctx, -1, duk_int_t(job->firstFunction + i));
        duk_put_prop_lstring(ctx, -2, d.functions[i].name.data(), d.functions[i].name.size());
    }
    for (size_t i = 0; i < d.properties.size(); ++i) {
        const PropertyEntry& p = d.properties[i];
        duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE;
        duk_push_lstring(ctx, p.name.data(), p.name.size());
        duk_push_c_function(ctx, nativeGetter, 0);
        duk_set_magic(ctx, -1, duk_int_t(job->firstProperty + i));
        if (p.set) {
            flags |= DUK_DEFPROP_HAVE_SETTER;
            duk_push_c_function(ctx, nativeSetter, 1);
            duk_set_magic(ctx, -1, duk_int_t(job->firstProperty + i));
        }
        // With a setter the stack is [ object name getter setter ] and the object is at -4;
        // without one it is at -3. A property without a setter is read-only for scripts.
        duk_def_prop(ctx, p.set ? -4 : -3, flags);
    }
    duk_put_prop_lstring(ctx, -2, d.name.data(), d.name.size());
    return 0;
}

duk_ret_t defineFunctionSafe(duk_context* ctx, void* udata)
{
    auto* job = static_cast<DefineJob*>(udata);
    duk_push_global_object(ctx);
    duk_push_c_function(ctx, nativeFunction, DUK_VARARGS);
    duk_set_magic(ctx, -1, duk_int_t(job->firstFunction));
    duk_put_prop_string(ctx, -2, job->functionName);
    return 0;
}

// Magic numbers are 16-bit.
constexpr size_t kMaxNatives = 32767;

} // namespace

std::unique_ptr<Context> Context::create(size_t heapCap)
{
    auto state = std::make_unique<State>();
    state->cap = heapCap;
    // The engine keeps this pointer. Moving the unique_ptr into the Context later does not move
    // the State, so it stays valid.
    state->ctx = duk_create_heap(scriptAlloc, scriptRealloc, scriptFree, state.get(), scriptFatal);
    if (!state->ctx)
        return nullptr;
    if (duk_safe_call(state->ctx, trimGlobals, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        // The heap has to go before the State is freed on return, because its free calls still use
        // the State.
        duk_destroy_heap(state->ctx);
        return nullptr;
    }
    duk_pop(state->ctx);
    return std::unique_ptr<Context>(new Context(std::move(state)));
}

Context::Context(std::unique_ptr<State> s)
    : state(std::move(s))
{
}

Context::~Context()
{
    State* s = state.get();
    // Finalizers run while the heap is destroyed and may call into the host; with this set,
    // guardedCall refuses script work the host tries to start from there.
    s->closing = true;
    if (s->stopped) {
        freeAllBlocks(s);
    } else {
        duk_destroy_heap(s->ctx);
    }
    // What the engine did not finalise on its way out.
    auto held = std::move(s->held);
    // Finalizers that ran have lowered the counts, so only the rest is released here. After a
    // stopped run none ran: an object with 2 script copies is then released twice, once for each.
    for (auto& [object, count] : held)
        for (int32_t i = 0; i < count; ++i)
            if (s->lifetime.release)
                s->lifetime.release(object);
}

int32_t Context::registerClass(const ClassDescriptor& descriptor)
{
    State* s = state.get();
    size_t memberCount = descriptor.properties.size() + descriptor.methods.size();
    if (s->stopped || s->members.size() + memberCount > kMaxNatives || s->classes.size() >= kMaxNatives)
        return 0;
    // The entry is added before the id is taken, so the first class gets 1 and 0 can mean failure.
    // A definition that fails keeps its entries, and later ids and magic numbers go on after them.
    s->classes.push_back(descriptor);
    ClassJob job { int32_t(s->classes.size()), s->members.size() };
    for (size_t i = 0; i < descriptor.properties.size(); ++i)
        s->members.push_back({ job.classId, int32_t(i) });
    for (size_t i = 0; i < descriptor.methods.size(); ++i)
        s->members.push_back({ job.classId, int32_t(i) });
    Outcome outcome = guardedCall(s, defineClassSafe, &job);
    if (outcome <= Outcome::Failed)
        duk_pop(s->ctx);
    return outcome == Outcome::Done ? job.classId : 0;
}

bool Context::setGlobal(const std::string& name, const Value& value)
{
    GlobalJob job { &name, &value };
    Outcome outcome = guardedCall(state.get(), setGlobalSafe, &job);
    if (outcome <= Outcome::Failed)
        duk_pop(state->ctx);
    return outcome == Outcome::Done;
}

// Belongs before the first object crosses: pushObject skips a missing retain, but the finalizer
// calls whatever release is set by the time it runs.
void Context::setObjectLifetime(ObjectLifetime lifetime)
{
    state->lifetime = std::move(lifetime);
}

// Counts script copies, not distinct objects; one object with two copies counts as 2.
int32_t Context::objectsHeld() const
{
    int32_t n = 0;
    for (const auto& entry : state->held)
        n += entry.second;
    return n;
}

// Adds an owner, so one more release is needed before the function goes. A callback uses this to
// keep a function argument beyond its call.
void Context::retain(int32_t handle)
{
    if (handle && !state->stopped && !state->closing)
        ++state->extraOwners[handle];
}

bool Context::timeBoundAvailable()
{
    return watch::available();
}

// Read when a guarded call starts, so a change during a run applies from the next one.
void Context::setTimeLimit(uint32_t milliseconds)
{
    state->timeLimit = milliseconds;
}

uint32_t Context::timeLimit() const
{
    return state->timeLimit;
}

bool Context::stopped() const
{
    return state->stopped;
}

// Answers a handle the caller must release, or 0 with the error filled in. Null text compiles as
// an empty program.
int32_t Context::compile(const char* text, size_t length, const char* sourceName, Error* error)
{
    duk_context* ctx = state->ctx;
    const char* name = sourceName ? sourceName : "";
    CompileJob job { name, text ? text : "", text ? length : 0, state->nextHandle };
    // Checked before duk_check_stack, which would already touch the abandoned heap.
    if (state->stopped) {
        setError(error, name, kRefusedMessage);
        return 0;
    }
    if (!duk_check_stack(ctx, 4)) {
        setError(error, name, "RangeError: out of stack");
        return 0;
    }
    switch (guardedCall(state.get(), compileSafe, &job)) {
    case Outcome::Done:
        break;
    case Outcome::Failed:
        takeError(ctx, error, name);
        return 0;
    case Outcome::Stopped:
        setError(error, name, kStoppedMessage);
        return 0;
    case Outcome::Refused:
        setError(error, name, kRefusedMessage);
        return 0;
    }
    duk_pop(ctx);
    state->sources[job.handle] = name;
    // The number is used up only on success, so a failed compile leaves it for the next attempt.
    ++state->nextHandle;
    if (state->nextHandle <= 0)
        state->nextHandle = 1;
    return job.handle;
}

bool Context::run(int32_t handle, Value* result, Error* error)
{
    return callHandle(handle, {}, result, error);
}

namespace {

// Runs a job that leaves one result in the state's pending value.
bool runJob(State* s, duk_safe_call_function function, ResultJob& job, const std::vector<Value>& arguments,
            Value* result, Error* error, const char* source)
{
    duk_context* ctx = s->ctx;
    // The order matters: for a stopped context the condition is decided before duk_check_stack can
    // touch its heap.
    if (s->stopped || s->closing || !duk_check_stack(ctx, duk_idx_t(arguments.size() + 4))) {
        setError(error, source, s->stopped || s->closing ? kRefusedMessage : "RangeError: out of stack");
        // Nothing was pushed, so references that came with the arguments are given back here. The
        // loop copies each Value because dropOwned resets it and the list is const.
        for (Value argument : arguments)
            dropOwned(s, argument);
        return false;
    }
    s->arguments = arguments;
    Outcome outcome = guardedCall(s, function, &job);
    s->arguments.clear();
    switch (outcome) {
    case Outcome::Done:
        break;
    case Outcome::Failed:
        takeError(ctx, error, nullptr);
        return false;
    case Outcome::Stopped:
        setError(error, source, kStoppedMessage);
        // No pop here, unlike on Done: the heap must not be touched. Only the C++ side is tidied.
        s->pending = Value();
        return false;
    case Outcome::Refused:
        setError(error, source, kRefusedMessage);
        for (Value argument : arguments)
            dropOwned(s, argument);
        return false;
    }
    duk_pop(ctx);
    if (result)
        *result = std::move(s->pending);
    // Moving from a Value leaves its type and object pointer behind, and without a result pointer
    // nothing was moved at all; the reset covers both.
    s->pending = Value();
    return true;
}

} // namespace

bool Context::callHandle(int32_t handle, const std::vector<Value>& arguments, Value* result, Error* error)
{
    ResultJob job { handle, nullptr, 0, false };
    auto known = state->sources.find(handle);
    return runJob(state.get(), runSafe, job, arguments, result, error,
                  known != state->sources.end() ? known->second.c_str() : nullptr);
}

// Drops one owner; only the last release deletes the function from the stash and forgets its
// source name.
void Context::release(int32_t handle)
{
    auto extra = state->extraOwners.find(handle);
    if (extra != state->extraOwners.end()) {
        if (--extra->second <= 0)
            state->extraOwners.erase(extra);
        return;
    }
    state->sources.erase(handle);
    ResultJob job { handle, nullptr, 0, false };
    if (guardedCall(state.get(), releaseSafe, &job) <= Outcome::Failed)
        duk_pop(state->ctx);
}

bool Context::evaluate(const char* text, const char* sourceName, Value* result, Error* error)
{
    // Null text has length 0 and runs as an empty program, which succeeds.
    int32_t handle = compile(text, text ? std::strlen(text) : 0, sourceName, error);
    if (!handle)
        return false;
    bool ok = run(handle, result, error);
    // Released whether or not the run succeeded, so evaluating in a loop does not fill the stash.
    release(handle);
    return ok;
}

bool Context::addGlobalObject(const ObjectDescriptor& descriptor)
{
    if (state->stopped || state->functions.size() + descriptor.functions.size() > kMaxNatives
        || state->properties.size() + descriptor.properties.size() > kMaxNatives)
        return false;
    // The start indices are taken before the tables grow: with 5 functions already there, the
    // first new one gets magic number 5.
    DefineJob job { &descriptor, state->functions.size(), state->properties.size(), nullptr };
    for (const FunctionEntry& f : descriptor.functions)
        state->functions.push_back(f.function);
    for (const PropertyEntry& p : descriptor.properties)
        state->properties.push_back(p);
    Outcome outcome = guardedCall(state.get(), defineObjectSafe, &job);
    if (outcome <= Outcome::Failed)
        duk_pop(state->ctx);
    return outcome == Outcome::Done;
}

bool Context::addGlobalFunction(const std::string& name, NativeFunction function)
{
    if (state->stopped || state->functions.size() >= kMaxNatives)
        return false;
    DefineJob job { nullptr, state->functions.size(), 0, name.c_str() };
    state->functions.push_back(std::move(function));
    Outcome outcome = guardedCall(state.get(), defineFunctionSafe, &job);
    if (outcome <= Outcome::Failed)
        duk_pop(state->ctx);
    return outcome == Outcome::Done;
}

bool Context::call(const char* name, const std::vector<Value>& arguments, Value* result, Error* error)
{
    if (!name) {
        setError(error, "", "TypeError: no function name");
        return false;
    }
    ResultJob job { 0, name, int32_t(arguments.size()), false };
    return runJob(state.get(), callSafe, job, arguments, result, error, nullptr);
}

// Looks up a global function and keeps it under a new handle, which the caller must release. The
// handle stays with this function even if the script later assigns another to the name.
int32_t Context::findFunction(const char* name)
{
    if (!name)
        return 0;
    ResultJob job { state->nextHandle, name, 0, false };
    Outcome outcome = guardedCall(state.get(), keepFunctionSafe, &job);
    if (outcome <= Outcome::Failed)
        duk_pop(state->ctx);
    if (outcome != Outcome::Done || !job.found)
        return 0;
    ++state->nextHandle;
    if (state->nextHandle <= 0)
        state->nextHandle = 1;
    return job.handle;
}

bool Context::hasGlobalFunction(const char* name)
{
    if (!name)
        return false;
    ResultJob job { 0, name, 0, false };
    Outcome outcome = guardedCall(state.get(), hasFunctionSafe, &job);
    if (outcome <= Outcome::Failed)
        duk_pop(state->ctx);
    return outcome == Outcome::Done && job.found;
}

void Context::collectGarbage()
{
    // A stopped heap cannot be collected, as the engine may have been left halfway through
    // changing it.
    if (!state->stopped)
        duk_gc(state->ctx, 0);
}

size_t Context::heapBytes() const
{
    return state->used;
}

size_t Context::heapCap() const
{
    return state->cap;
}

int32_t Context::refusedAllocations() const
{
    return state->refused;
}

} // namespace platform::script
