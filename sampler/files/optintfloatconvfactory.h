#pragma once
#include <cstdint>

class FLibrary;
class IntFloatConverter;

// Loader of one optional library that creates objects through two entries:
// "Check<Class>" (answers the expected version) and "Create<Class>".
class OptFactory
{
public:
    using CreateFunction = void* (*)(void* fallback, int32_t argument);

    OptFactory() = default;
    OptFactory(const OptFactory&) = delete;
    OptFactory& operator=(const OptFactory&) = delete;
    virtual ~OptFactory();

    virtual void load(const char* /*folder*/) { }
    virtual void unload();
    // The library's object, or the fallback when there is no library or it made none.
    virtual void* create(void* fallback, int32_t argument);
    virtual int32_t reserved() { return 0; }
    virtual bool isLoaded() const { return library != nullptr; }

protected:
    // Opens folder/name (the name alone without a folder) as a bundle, then as a
    // shared object; keeps it when its check entry answers expected.
    void loadLibrary(const char* folder, const char* name, const char* className, int32_t expected);

    FLibrary* library = nullptr;
    CreateFunction createEntry = nullptr;
};

// The factory of the integer/float converter library "ruvalinx".
class OptIntFloatConvFactory : public OptFactory
{
public:
    static constexpr int32_t kExpectedCheck = 3;

    explicit OptIntFloatConvFactory(const char* folder = nullptr);
    ~OptIntFloatConvFactory() override;

    void load(const char* folder) override;
    void* create(void* fallback, int32_t argument) override;
    // The library's converter, or the fallback.
    IntFloatConverter* createConverter(IntFloatConverter* fallback);
};
