#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/iprogresshook.h"
#include "framework/base/upoint.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

// The interface by which other components reach a console.
class IConsole : public FUnknown
{
public:
    // Writes through the message queue; answers 0.
    virtual int32_t writeDeferred(const char* text) = 0;

    static constexpr FUID iid { 0xD2AA03D2, 0x38EA4B55, 0x92271884, 0x71F765D7 };

protected:
    ~IConsole() = default;
};

// A character device for diagnostic output and input. Colour numbers are only
// kept. writeDeferred and deferWrite may be called from any thread; everything
// else runs on the caller's thread without a lock.
class FConsole : public CmObject, public IConsole
{
public:
    FConsole() = default;
    FConsole(const FConsole& other) = default;
    // Cancels the deferred writes still queued for this console.
    ~FConsole() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }
    int32_t receiveMessage(FMessage* message) override;

    virtual int32_t write(const char* text) = 0;
    virtual void newLine();
    virtual char readChar() = 0;
    // Up to a carriage return (not stored) or the end of input; a line feed is
    // an ordinary character. Answers the length.
    virtual int32_t readLine(FTypes::String& text);
    virtual int32_t reserved1() { return 0; }
    virtual UPoint& getSize(UPoint& size) { return size; }
    virtual void reserved2() {}
    virtual void beginLine(int32_t /*line*/) {}
    virtual FConsole& setForeground(int32_t color);
    virtual FConsole& setBackground(int32_t color);
    virtual FConsole& swapColors();
    virtual UPoint& getCursor(UPoint& cursor) { return cursor; }
    virtual void setCursor(const UPoint& /*cursor*/) {}
    virtual void reserved3() {}
    virtual bool isOpen() { return true; }
    virtual void reserved4() {}
    // Formats into 4096 bytes at most (longer output is cut) and writes that.
    virtual int32_t printv(const char* format, va_list args);
    int32_t writeDeferred(const char* text) override;

    int32_t printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Hands a copy of the text to the console's write on the thread that
    // delivers messages, or writes at once when there is no messenger.
    static void deferWrite(FConsole* console, const char* text);

    int32_t getForeground() const { return foreground; }
    int32_t getBackground() const { return background; }

    static constexpr int32_t kPrintBufferSize = 4096;

    CM_DECLARE_IDENTITY(FConsole, CmObject)
    FConsole* clone() const override = 0;

private:
    int32_t foreground = 7;
    int32_t background = 0;
};

// The console on standard output and standard input (either may be none).
class FStdConsole : public FConsole
{
public:
    FStdConsole();
    FStdConsole(FILE* output, FILE* input);
    FStdConsole(const FStdConsole& other) = default;

    int32_t write(const char* text) override;
    char readChar() override;
    UPoint& getSize(UPoint& size) override;
    void beginLine(int32_t line) override;
    UPoint& getCursor(UPoint& cursor) override;
    bool isOpen() override { return output != nullptr; }
    // Formats straight onto the output, without a length limit.
    int32_t printv(const char* format, va_list args) override;

    FILE* getOutput() const { return output; }
    FILE* getInput() const { return input; }

    CM_DECLARE_IDENTITY(FStdConsole, FConsole)
    FStdConsole* clone() const override { return new FStdConsole(*this); }

private:
    FILE* output;
    FILE* input;
};

// Shows the progress of a long operation on a console: as a bar, as a line of
// text or as a turning character. Keeps a progress value (range 0 to 100 until
// set, the value held inside its range) and a text of its own. Draws at the outermost begin, on every change
// of value or text, and once more at the last end (full range, empty text).
// The console is not counted and must outlive the hook. Runs on the caller's
// thread.
class FConsoleHook : public IProgressHook
{
public:
    enum : int32_t {
        kBar = 0,
        kText = 1,
        kTurning = 2,
    };

    // Remembers the console's cursor as the place to draw at.
    FConsoleHook(FConsole* console, int32_t mode, const char* title);
    void begin() override;
    void end() override;
    void setText(const char* text) override;
    void setMin(int32_t n) override;
    void setMax(int32_t n) override;
    void setValue(int32_t n) override;
    int32_t getValue() const override { return value; }
    void addValue(int32_t n) override;

    int32_t getMode() const { return mode; }
    const UPoint& getPosition() const { return position; }

private:
    void draw();
    // The value without drawing.
    void putValue(int32_t n);
    // 0 to 1 over the range; 0 for an empty range.
    float getNormalized() const;

    FConsole* console;
    int32_t mode;
    UPoint position;
    FTypes::String title;
    FTypes::String text;
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t value = 0;
    int32_t turnCounter = 0;
};
