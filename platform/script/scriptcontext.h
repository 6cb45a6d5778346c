#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::script {

// A value as it crosses between scripts and the host: a scalar, a text, a
// host object of a registered class, or a script function by handle.
// Functions arrive as handles only in the arguments of native calls (each
// lives for the call unless the callee retains it); other script objects
// arrive as undefined.
struct Value
{
    enum class Type : uint8_t { Undefined, Null, Boolean, Number, String, Object, Function };

    Type type = Type::Undefined;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    // Object: the host object and its class id; borrowed, unless owned says
    // that the value carries one reference, which the script's copy takes
    // over (or the context releases when the value goes nowhere).
    void* object = nullptr;
    int32_t classId = 0;
    bool owned = false;
    // Function: the handle.
    int32_t function = 0;

    Value() = default;
    static Value null();
    static Value of(bool b);
    static Value of(double d);
    static Value of(int32_t i) { return of(double(i)); }
    static Value of(const char* s);
    static Value of(std::string s);
    // Handing an object to a script adds a reference through the context's
    // object lifetime functions; the script's copy drops it when collected.
    static Value ofObject(void* object, int32_t classId);
    static Value ofFunction(int32_t handle);

    bool isUndefined() const { return type == Type::Undefined; }
    bool isNumber() const { return type == Type::Number; }
    bool isString() const { return type == Type::String; }
    // Numbers truncated toward zero and saturated; booleans 0 or 1; else 0.
    int32_t toInt() const;
};

// The line of a script that failed: source name, 1-based line (0 when the
// engine knows none) and the message, e.g. "SyntaxError: parse error".
struct Error
{
    std::string source;
    int32_t line = 0;
    std::string message;
};

// The arguments of a native function and its way to fail. The callback must
// not keep the reference.
class Call
{
public:
    virtual int32_t count() const = 0;
    // Undefined past the end.
    virtual Value argument(int32_t index) const = 0;
    // Makes the call throw an Error with the message once the callback returns.
    virtual void fail(const char* message) = 0;

protected:
    ~Call() = default;
};

using NativeFunction = std::function<Value(Call& call)>;
using PropertyGetter = std::function<Value()>;
// False makes the assignment throw.
using PropertySetter = std::function<bool(const Value& value)>;

struct FunctionEntry
{
    std::string name;
    NativeFunction function;
};

// A property without a setter is read-only.
struct PropertyEntry
{
    std::string name;
    PropertyGetter get;
    PropertySetter set;
};

struct ObjectDescriptor
{
    std::string name;
    std::vector<FunctionEntry> functions;
    std::vector<PropertyEntry> properties;
};

// A class of host objects. Scripts reach the properties and methods by
// name; the host is called with the object and the member's index in its
// list. A named class is constructible: "new <name>(...)" calls construct,
// which answers an object with one reference for the script, or null to
// fail. Failing calls throw in the script, like native functions.
struct ClassDescriptor
{
    std::string name;
    std::vector<std::string> properties;
    std::vector<std::string> methods;
    std::function<void*(Call& call)> construct;
    // Refusing (false) makes the access throw.
    std::function<bool(void* object, int32_t property, Value& value)> get;
    std::function<bool(void* object, int32_t property, const Value& value)> set;
    std::function<Value(void* object, int32_t method, Call& call)> invoke;
};

// How the host counts the references that scripts hold to its objects.
struct ObjectLifetime
{
    std::function<void(void* object)> retain;
    std::function<void(void* object)> release;
};

// One script heap with its global scope. The heap grows only through our own
// allocator and never past the cap; a script that would exceed it fails with
// an error instead. The global scope holds the language's own built-ins and
// what the caller adds: no file, process or network access. One thread at a
// time; callbacks run on the calling thread.
//
// Every entry from the host (a run, a call, a compile) is bounded by the
// CPU time of the thread (timeLimit). A run that overran is stopped, whatever
// the script catches, and so is the context: its heap is abandoned and every
// later operation fails with "RangeError: script stopped". Host callbacks are
// never cut short; the run stops when they return. Runs nested through host
// callbacks share the outermost run's time, and when it runs out every
// context with a run on the stack is stopped.
class Context
{
public:
    static constexpr size_t kDefaultHeapCap = 16u << 20;
    static constexpr uint32_t kDefaultTimeLimit = 1000;

    // Null when the heap cannot be made.
    static std::unique_ptr<Context> create(size_t heapCap = kDefaultHeapCap);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Compiles the text as a program under the source name; a handle other
    // than 0, or 0 with the error filled in.
    int32_t compile(const char* text, size_t length, const char* sourceName, Error* error = nullptr);
    // Runs a compiled program; the value of its last statement goes to the
    // result. False with the error when it throws or the handle is unknown.
    bool run(int32_t handle, Value* result = nullptr, Error* error = nullptr);
    void release(int32_t handle);
    // Compile and run at once.
    bool evaluate(const char* text, const char* sourceName, Value* result = nullptr, Error* error = nullptr);

    // Adds (or replaces) a global object of native functions and properties.
    bool addGlobalObject(const ObjectDescriptor& descriptor);
    bool addGlobalFunction(const std::string& name, NativeFunction function);
    // Sets a global variable (an object, a function, a scalar).
    bool setGlobal(const std::string& name, const Value& value);
    // A class id (1 and up) or 0. Registered classes stay for the context's
    // life; an object is handed to scripts with its class id.
    int32_t registerClass(const ClassDescriptor& descriptor);
    // Set before the first object crosses. The context releases what scripts
    // still hold when it goes.
    void setObjectLifetime(ObjectLifetime lifetime);
    // Host objects that scripts hold now (one count per script copy).
    int32_t objectsHeld() const;
    // Calls the global function of that name. False with the error when
    // there is no such function or it throws.
    bool call(const char* name, const std::vector<Value>& arguments, Value* result = nullptr,
              Error* error = nullptr);
    bool hasGlobalFunction(const char* name);
    // A handle of the global function of that name, 0 when there is none;
    // released like a compiled program.
    int32_t findFunction(const char* name);
    // Calls a function handle (or runs a compiled program) with arguments.
    bool callHandle(int32_t handle, const std::vector<Value>& arguments, Value* result = nullptr,
                    Error* error = nullptr);
    // One more owner of a handle; each owner releases it once.
    void retain(int32_t handle);

    // CPU milliseconds for each entry from the host; 0 runs unbounded.
    void setTimeLimit(uint32_t milliseconds);
    uint32_t timeLimit() const;
    // A run overran and the context can do nothing more.
    bool stopped() const;
    // Whether runs can be stopped on this machine and thread (the engine is
    // a shared library at a known place and the thread's CPU timer can be
    // made); without it the limit is not enforced.
    static bool timeBoundAvailable();

    // Frees what is no longer reachable.
    void collectGarbage();
    size_t heapBytes() const;
    size_t heapCap() const;
    // Allocations refused because of the cap so far.
    int32_t refusedAllocations() const;

    struct State;

private:
    explicit Context(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

} // namespace platform::script
