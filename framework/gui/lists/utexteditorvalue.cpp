/*
 * Wraps a counted buffer as a value: copies share the buffer, and a text given as a string goes to
 * the buffer's view, not straight into its bytes.
 */
#include "framework/gui/lists/utexteditorvalue.h"

#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/views/uwindow.h"
#include "platform/spell/spelling.h"
#include "platform/text/language.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

CM_IMPLEMENT_CLASS(UTextEditorValue, UValue)

UTextEditorValue::UTextEditorValue(UTextEditorBuffer* b)
    : buffer(b)
{
    // A given buffer gains a reference, while a new one comes with the one this value takes over,
    // so a single release in the destructor fits both.
    if (buffer)
        buffer->incRef();
    else
        buffer = new UTextEditorBuffer;
}

UTextEditorValue::UTextEditorValue(const UTextEditorValue& other)
    : UValue(other)
    , buffer(other.buffer)
{
    buffer->incRef();
}

UTextEditorValue::~UTextEditorValue()
{
    if (buffer)
        buffer->release();
}

void UTextEditorValue::setBuffer(UTextEditorBuffer* b)
{
    // The new reference is taken before the old one goes, so setting the same buffer again cannot
    // destroy it.
    if (b)
        b->incRef();
    if (buffer)
        buffer->release();
    buffer = b;
}

void UTextEditorValue::toString(FTypes::String& out) const
{
    out = buffer ? buffer->getText() : "";
}

void UTextEditorValue::fromString(const char* text)
{
    if (buffer && buffer->getView())
        buffer->getView()->setText(text);
}
