/*
 * Expands a text pattern with the current texts of a controller's values and keeps the result as
 * its own string. The constructor runs the parser twice: a collecting pass in which lookupValue
 * registers the values named, then recompute for the real text. After that, each notice to update
 * rewinds the same stream and expands again, with the parser calling back into readWord, groupId,
 * applyGroup and lookup.
 */
#include "framework/gui/values/upatternvalue.h"

#include "framework/core/fcontroller.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/values/uformatedvalue.h"

#include <cctype>

UPatternValue::UPatternValue(const char* text, IController* controller)
    : pattern(text ? text : "")
    , controller(controller)
{
    // The stream must be open before the first pass, and that pass must come before recompute,
    // since values are only added to the watch list while collecting is set.
    openPattern();
    // One pass that only finds the values the pattern names.
    collecting = true;
    FTypes::String scratch;
    expand(scratch);
    collecting = false;
    recompute();
}

UPatternValue::UPatternValue(const UPatternValue& other)
    : UStringValue(other)
    , FSimpatParser()
    , pattern(other.pattern)
    , controller(other.controller)
{
    // Set before the first add, so that the list takes a reference on each value it receives.
    watched.ownership = CmContainer::kRetains;
    for (int32_t i = 0; i < other.watched.getCount(); ++i)
        watched.add(other.watched.at(i));
    openPattern();
}

UPatternValue::~UPatternValue()
{
    // A copy is no dependent; removing it does nothing.
    for (int32_t i = 0; i < watched.getCount(); ++i)
        watched.at(i)->removeDependent(this);
    watched.removeAll();
    // The parser base is destroyed after this body, so it must let go of the stream before the
    // stream is released.
    setStream(nullptr);
    if (stream)
        stream->release();
}

void UPatternValue::openPattern()
{
    // The terminating zero ends the parser's input.
    stream = new FMemoryStream;
    stream->writeRaw(pattern.text(), int64_t(pattern.length()) + 1);
    setStream(stream);
}

void UPatternValue::update(CmObject* sender, int32_t message)
{
    if (message == kDestroyed) {
        // The value is going: it is forgotten, not read again.
        if (sender && watched.containsPointer(sender)) {
            sender->removeDependent(this);
            watched.remove(sender);
        }
        // The text keeps its last state until another notice arrives.
        return;
    }
    recompute();
}

void UPatternValue::recompute()
{
    // The previous expansion has read the stream to its end, so without this the result would be
    // empty.
    FParser::rewind();
    FTypes::String result;
    expand(result);
    UStringValue::fromString(result.text());
    bool allEnabled = true;
    for (int32_t i = 0; i < watched.getCount(); ++i) {
        if (!static_cast<UValue*>(watched.at(i))->isEnabled())
            allEnabled = false;
    }
    // With nothing watched the value is enabled.
    setEnabled(allEnabled);
}

bool UPatternValue::readWord(FTypes::String& word)
{
    // The cast keeps characters above 127 from reaching isalpha as negative numbers, which is
    // undefined. On false nothing has been consumed.
    if (!isalpha(uint8_t(current)))
        return false;
    do {
        // A '.' directly after a name is taken into it: "%gain." looks up "gain.".
        word.append(current);
        next();
    } while (isalnum(uint8_t(current)) || current == '.');
    return true;
}

int32_t UPatternValue::groupId(const char* name)
{
    FTypes::String n(name);
    if (n.compare("timeSegments", 2) == 0)
        return kTimeSegments;
    if (n.compare("timeVerbose", 2) == 0)
        return kTimeVerbose;
    return 0;
}

UValue* UPatternValue::lookupValue(const char* name)
{
    if (!controller)
        return nullptr;
    // An object that is not a UValue counts as not found.
    auto* value = cmCast<UValue>(controller->findValue(name));
    if (!collecting || !value)
        return value;
    if (!watched.containsPointer(value)) {
        watched.add(value);
        value->addDependent(this);
    }
    return nullptr;
}

bool UPatternValue::lookup(const char* name, FTypes::String& out)
{
    UValue* value = lookupValue(name);
    if (!value)
        return false;
    value->toString(out);
    return true;
}

bool UPatternValue::applyGroup(int32_t id, FTypes::String& text)
{
    if (id != kTimeSegments && id != kTimeVerbose)
        return false;
    // The text comes in as the name in parentheses and goes out as the formatted time; without a
    // value it stays as it came, yet the group counts as handled.
    UValue* value = lookupValue(text.text());
    if (!value)
        return true;
    const auto seconds = uint32_t(value->getValue());
    if (id == kTimeSegments)
        UFormatedValue::formatTime(text, seconds, false, 0);
    else
        UFormatedValue::formatDuration(text, seconds, true);
    return true;
}
