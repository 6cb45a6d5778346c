#include "framework/files/fconsole.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/upoint.h"

#include <cstring>

FConsole::~FConsole()
{
    // No queued write may reach a console that is gone.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
}

int32_t FConsole::queryInterface(const FUID& iid, void** obj)
{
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
    return int32_t(fwrite(text, strlen(text), 1, output));
}

char FStdConsole::readChar()
{
    char c = 0;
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
