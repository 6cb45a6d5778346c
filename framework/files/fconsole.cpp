/*
 * Builds console output, deferred output and progress display on a few virtual primitives such as
 * write, readChar and setCursor. A deferred write travels as a posted message with its own copy of
 * the text and comes back through receiveMessage, which calls write on the delivering thread. The
 * standard console maps the primitives onto two FILE pointers, either of which may be null. The
 * progress hook first holds its value inside the range and then redraws through the same console
 * calls, in the way its mode selects.
 */
#include "framework/files/fconsole.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ftypesstring.h"

#include <cstring>

FConsole::~FConsole()
{
    // No queued write may reach a console that is gone.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
}

int32_t FConsole::queryInterface(const FUID& iid, void** obj)
{
    // IConsole is a second base, so its pointer is not the CmObject one and needs its own cast.
    // The reference is still counted on the single counter of CmObject.
    if (iid == IConsole::iid) {
        CmObject::addRef();
        *obj = static_cast<IConsole*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void FConsole::newLine()
{
    write("\n");
}

int32_t FConsole::readLine(FTypes::String& text)
{
    text = "";
    for (;;) {
        char c = readChar();
        // Zero stands for the end of input, so a zero byte ends the line as well. "ab\r" answers
        // 2; a lone carriage return and the end of input both answer 0 and cannot be told apart by
        // the length.
        if (c == 0 || c == '\r')
            break;
        text.append(c);
    }
    return text.length();
}

FConsole& FConsole::setForeground(int32_t color)
{
    foreground = color;
    return *this;
}

FConsole& FConsole::setBackground(int32_t color)
{
    background = color;
    return *this;
}

FConsole& FConsole::swapColors()
{
    int32_t t = foreground;
    foreground = background;
    background = t;
    return *this;
}

int32_t FConsole::printv(const char* format, va_list args)
{
    char buffer[kPrintBufferSize];
    // The terminating zero takes one of the 4096 bytes, so at most 4095 characters reach write.
    vsnprintf(buffer, sizeof buffer, format, args);
    return write(buffer);
}

int32_t FConsole::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int32_t result = printv(format, args);
    va_end(args);
    return result;
}

void FConsole::deferWrite(FConsole* console, const char* text)
{
    if (!console || !text || !text[0])
        return;
    if (!gMessenger) {
        console->write(text);
        return;
    }
    // The message needs a text of its own, because the caller's buffer may be gone by the time it
    // is delivered.
    auto* message = new FMessage("DeferWrite");
    message->setObject("CmString", new CmString(text), 1);
    gMessenger->post(static_cast<CmObject*>(console), message);
}

int32_t FConsole::writeDeferred(const char* text)
{
    deferWrite(this, text);
    return 0;
}

int32_t FConsole::receiveMessage(FMessage* message)
{
    // Answers 0 for a message that is not ours, -1 for one without its text and 1 once the text
    // was written.
    if (!message || !message->isName("DeferWrite"))
        return 0;
    auto* text = cmCast<CmString>(message->getObject("CmString"));
    if (!text)
        return -1;
    write(text->text());
    return 1;
}

FStdConsole::FStdConsole()
    : output(stdout)
    , input(stdin)
{
}

FStdConsole::FStdConsole(FILE* output, FILE* input)
    : output(output)
    , input(input)
{
}

int32_t FStdConsole::write(const char* text)
{
    if (!output || !text || !text[0])
        return 0;
    // The text is passed as one item, so the answer is 1 when all of it was written and 0
    // otherwise, not a number of characters.
    return int32_t(fwrite(text, strlen(text), 1, output));
}

char FStdConsole::readChar()
{
    char c = 0;
    // "%c" skips no white space, so blanks and line feeds arrive like other characters.
    if (!input || fscanf(input, "%c", &c) != 1)
        return 0;
    return c;
}

UPoint& FStdConsole::getSize(UPoint& size)
{
    size.x = output ? 80 : 0;
    size.y = output ? 25 : 0;
    return size;
}

void FStdConsole::beginLine(int32_t line)
{
    if (!output)
        return;
    write("\n");
    setCursor(UPoint(0, line));
}

UPoint& FStdConsole::getCursor(UPoint& cursor)
{
    cursor.x = 0;
    cursor.y = 0;
    return cursor;
}

int32_t FStdConsole::printv(const char* format, va_list args)
{
    if (!output)
        return 0;
    return vfprintf(output, format, args);
}

FConsoleHook::FConsoleHook(FConsole* console, int32_t mode, const char* title)
    : console(console)
    , mode(mode)
    , position(0, 0)
    , title(title ? title : "")
{
    if (console)
        console->getCursor(position);
}

void FConsoleHook::begin()
{
    // Read before the base class counts this begin; afterwards an outermost begin would look like
    // a nested one.
    const bool outermost = nesting == 0;
    IProgressHook::begin();
    if (outermost)
        draw();
}

void FConsoleHook::end()
{
    IProgressHook::end();
    if (nesting != 0)
        return;
    putValue(maximum);
    text.assign("");
    draw();
}

void FConsoleHook::setText(const char* newText)
{
    text.assign(newText ? newText : "");
    draw();
}

void FConsoleHook::setMin(int32_t n)
{
    // Raising the minimum above the maximum takes the maximum along: with 0 to 100, setMin(150)
    // leaves the range 150 to 150 and the value 150.
    minimum = n;
    if (maximum < n)
        maximum = n;
    putValue(value);
}

void FConsoleHook::setMax(int32_t n)
{
    maximum = n;
    putValue(value);
}

void FConsoleHook::setValue(int32_t n)
{
    putValue(n);
    draw();
}

void FConsoleHook::addValue(int32_t n)
{
    // One change draws once.
    putValue(int32_t(int64_t(value) + n));
    draw();
}

void FConsoleHook::putValue(int32_t n)
{
    value = n < minimum ? minimum : (n > maximum ? maximum : n);
}

float FConsoleHook::getNormalized() const
{
    if (maximum == minimum)
        return 0.f;
    // The differences are taken in 64 bits because a range such as -2000000000 to 2000000000 is
    // wider than an int32_t.
    return float(int64_t(value) - minimum) / float(int64_t(maximum) - minimum);
}

void FConsoleHook::draw()
{
    if (!console)
        return;
    const float f = getNormalized();
    const float percent = f * 100.f;
    switch (mode) {
    case kText: {
        console->beginLine(position.y);
        console->printf("(%.2f %%) %s %s...", double(percent), title.text(), text.text());
        break;
    }
    case kTurning: {
        static const char kTurns[] = "|/-\\|/-\\";
        const char c[2] = { kTurns[turnCounter % 8], 0 };
        ++turnCounter;
        console->setCursor(position);
        console->write(c);
        break;
    }
    case kBar: {
        console->beginLine(position.y);
        UPoint size(0, 0);
        const int32_t w = console->getSize(size).x;
        // Rounded to the nearest cell: a width of 80 at 0.256 gives 20.48 and so 20 cells.
        const auto b = int32_t(float(w) * f + 0.5f);
        FTypes::String bar;
        if (b > 0)
            bar.assign(char(0xDB), b);
        console->write(bar.text());
        // Starts the number four cells left of the middle, at 36 for a width of 80. Once the bar
        // reaches past that cell the colours are swapped for the number, and swapped back
        // afterwards so that the console keeps its own.
        const int32_t x = w / 2 - 4;
        console->setCursor(UPoint(x, position.y));
        if (b > x)
            console->swapColors();
        console->printf("%.2f %%", double(percent));
        if (b > x)
            console->swapColors();
        break;
    }
    default:
        break;
    }
}
