#pragma once
#include <cstdint>

// The progress reporter of long operations (copies, archive work). The base
// keeps the cancel flag, the nesting count and the divisor; reporting values
// and texts is left to subclasses. Streams and archives never own a hook.
// Belongs to the thread that runs the operation.
class UProgressHook
{
public:
    UProgressHook() = default;
    UProgressHook(const UProgressHook&) = delete;
    UProgressHook& operator=(const UProgressHook&) = delete;
    virtual ~UProgressHook() = default;

    virtual bool isActive() const { return nesting > 0; }
    // The value of the installed cancel flag; false without one.
    virtual bool isCanceled() const { return cancelFlag && *cancelFlag; }
    virtual void begin() { ++nesting; }
    virtual void end() { --nesting; }
    virtual void setText(const char* /*text*/) {}
    // A caller's flag, or null to remove it.
    virtual void setCancelFlag(bool* flag) { cancelFlag = flag; }
    virtual bool* getCancelFlag() const { return cancelFlag; }
    virtual void setMin(int32_t /*n*/) {}
    virtual void setMax(int32_t /*n*/) {}
    virtual void setValue(int32_t /*n*/) {}
    virtual int32_t getValue() const { return 0; }
    virtual void addValue(int32_t n) { setValue(getValue() + n); }
    virtual void setAborted(bool state) { aborted = state; }
    virtual bool isAborted() const { return aborted; }
    // Byte counts are divided by this into progress values.
    virtual int64_t getDivisor() const { return divisor; }
    void setDivisor(int64_t n) { divisor = n; }

protected:
    bool* cancelFlag = nullptr;
    int32_t nesting = 0;
    int64_t divisor = 1;
    bool aborted = false;
};
