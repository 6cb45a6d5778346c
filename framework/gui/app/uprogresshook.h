#pragma once
#include <cstdint>

class UValue;

// The progress reporter of long operations (copies, archive work). The base
// keeps the cancel flag, the nesting count, the divisor and the aborted state;
// the progress value and the text value it reports to are made by subclasses
// (without them setting values and texts does nothing). Streams and archives
// never own a hook. Belongs to the thread that runs the operation.
class UProgressHook
{
public:
    UProgressHook();
    UProgressHook(const UProgressHook&) = delete;
    UProgressHook& operator=(const UProgressHook&) = delete;
    // Releases the cancel value.
    virtual ~UProgressHook();

    virtual bool isActive() const { return nesting > 0; }
    // The value of the installed cancel flag; false without one.
    virtual bool isCanceled() const { return cancelFlag && *cancelFlag; }
    virtual void begin() { ++nesting; }
    virtual void end() { --nesting; }
    // The text value takes the text.
    virtual void setText(const char* text);
    // A caller's flag, or null to remove it.
    virtual void setCancelFlag(bool* flag) { cancelFlag = flag; }
    virtual bool* getCancelFlag() const { return cancelFlag; }
    // The progress value's range.
    virtual void setMin(int32_t n);
    virtual void setMax(int32_t n);
    virtual void setValue(int32_t n);
    // The progress value; 0 without one.
    virtual int32_t getValue() const;
    // The current value plus n.
    virtual void addValue(int32_t n);
    virtual void setAborted(bool state);
    virtual bool isAborted() const;
    // Byte counts are divided by this into progress values.
    virtual int64_t getDivisor() const { return divisor; }
    void setDivisor(int64_t n) { divisor = n; }

    UValue* getProgressValue() const { return progressValue; }
    UValue* getTextValue() const { return textValue; }

protected:
    UValue* progressValue = nullptr;
    UValue* textValue = nullptr;
    UValue* cancelValue;
    bool* cancelFlag = nullptr;
    int32_t nesting = 0;
    int64_t divisor = 1;
};

// Forwards every operation to an outer hook (not owned, which must outlive
// this one).
class UProgressProxyHook : public UProgressHook
{
public:
    explicit UProgressProxyHook(UProgressHook* outer);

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

    UProgressHook* getOuter() const { return outer; }

protected:
    UProgressHook* outer;
};

// The progress of one file inside a larger job: its values are counted from a
// base in the outer hook, and its own texts and range are not shown, so the
// bytes of each file extend the progress of a whole extraction.
class UFileArchiveLocalHook : public UProgressProxyHook
{
public:
    UFileArchiveLocalHook(UProgressHook* outer, int32_t base);

    void setText(const char* /*text*/) override {}
    void setMin(int32_t /*n*/) override {}
    void setMax(int32_t /*n*/) override {}
    // The outer hook's value becomes n + base.
    void setValue(int32_t n) override;
    // The outer hook's value - base.
    int32_t getValue() const override;

    int32_t getBase() const { return base; }

private:
    int32_t base;
};
