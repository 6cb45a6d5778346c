#pragma once
#include <cstdint>

// The progress reporter of long operations (copies, archive work), as files,
// streams and the engine use it. This base keeps the cancel flag, the nesting
// count, the divisor and the aborted state, and shows nothing: a headless
// program's hook. The GUI's hook reports to values, the console's draws a
// bar. Streams and archives never own a hook. Belongs to the thread that runs
// the operation.
class IProgressHook
{
public:
    IProgressHook() = default;
    IProgressHook(const IProgressHook&) = delete;
    IProgressHook& operator=(const IProgressHook&) = delete;
    virtual ~IProgressHook() = default;

    virtual bool isActive() const { return nesting > 0; }
    // The value of the installed cancel flag; false without one.
    virtual bool isCanceled() const { return cancelFlag && *cancelFlag; }
    virtual void begin() { ++nesting; }
    virtual void end() { --nesting; }
    virtual void setText(const char* /*text*/) {}
    // A caller's flag, or null to remove it.
    virtual void setCancelFlag(bool* flag) { cancelFlag = flag; }
    virtual bool* getCancelFlag() const { return cancelFlag; }
    // The progress range and value; without a place to show them, nothing.
    virtual void setMin(int32_t /*n*/) {}
    virtual void setMax(int32_t /*n*/) {}
    virtual void setValue(int32_t /*n*/) {}
    virtual int32_t getValue() const { return 0; }
    // The current value plus n.
    virtual void addValue(int32_t n);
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

// Forwards every operation to an outer hook (not owned, which must outlive
// this one).
class UProgressProxyHook : public IProgressHook
{
public:
    explicit UProgressProxyHook(IProgressHook* outer)
        : outer(outer)
    {
    }

    bool isActive() const override { return outer->isActive(); }
    bool isCanceled() const override { return outer->isCanceled(); }
    void begin() override { outer->begin(); }
    void end() override { outer->end(); }
    void setText(const char* text) override { outer->setText(text); }
    void setCancelFlag(bool* flag) override { outer->setCancelFlag(flag); }
    bool* getCancelFlag() const override { return outer->getCancelFlag(); }
    void setMin(int32_t n) override { outer->setMin(n); }
    void setMax(int32_t n) override { outer->setMax(n); }
    void setValue(int32_t n) override { outer->setValue(n); }
    int32_t getValue() const override { return outer->getValue(); }
    void addValue(int32_t n) override { outer->addValue(n); }
    void setAborted(bool state) override { outer->setAborted(state); }
    bool isAborted() const override { return outer->isAborted(); }
    int64_t getDivisor() const override { return outer->getDivisor(); }

    IProgressHook* getOuter() const { return outer; }

protected:
    IProgressHook* outer;
};

// The progress of one file inside a larger job: its values are counted from a
// base in the outer hook, and its own texts and range are not shown, so the
// bytes of each file extend the progress of a whole extraction.
class UFileArchiveLocalHook : public UProgressProxyHook
{
public:
    UFileArchiveLocalHook(IProgressHook* outer, int32_t base)
        : UProgressProxyHook(outer)
        , base(base)
    {
    }

    void setText(const char* /*text*/) override {}
    void setMin(int32_t /*n*/) override {}
    void setMax(int32_t /*n*/) override {}
    // The outer hook's value becomes n + base.
    void setValue(int32_t n) override { outer->setValue(int32_t(int64_t(n) + base)); }
    // The outer hook's value - base.
    int32_t getValue() const override { return int32_t(int64_t(outer->getValue()) - base); }

    int32_t getBase() const { return base; }

private:
    int32_t base;
};
