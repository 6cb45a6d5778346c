#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/fsimpatparser.h"
#include "framework/gui/values/ustringvalue.h"

#include <cstdint>

class FMemoryStream;
class IController;

// A text value computed from a pattern in which '%' names values of a
// controller: "%name" gives a value's text, "%timeSegments(name)" and
// "%timeVerbose(name)" a value's seconds as a clock or in words. The values
// named are found once, when the pattern value is made; it watches them
// (without holding them) and computes its text again whenever one changes.
// A watched value that announces its destruction is dropped and never
// touched again. Disabled while a watched value is. Main thread.
class UPatternValue : public UStringValue, public FSimpatParser
{
public:
    // The controller is not owned and may be null (then only the literal
    // parts of the pattern show).
    UPatternValue(const char* pattern = nullptr, IController* controller = nullptr);
    // The same pattern, controller and values, read through a stream of its
    // own; the copy does not watch the values but holds a reference on each,
    // so none goes away under it.
    UPatternValue(const UPatternValue& other);
    ~UPatternValue() override;

    // Any notice computes the text again; a destruction notice of a watched
    // value drops it instead.
    void update(CmObject* sender, int32_t message) override;

    const FTypes::String& getPattern() const { return pattern; }
    int32_t countWatched() const { return watched.getCount(); }

    // Names begin with a letter and go on with letters, digits and '.'.
    bool readWord(FTypes::String& word) override;
    int32_t groupId(const char* name) override;
    bool applyGroup(int32_t id, FTypes::String& text) override;
    bool lookup(const char* name, FTypes::String& value) override;

    // The controller's value of that name; during the first expansion a
    // value found is watched (once) and null is answered, so nothing is
    // written.
    UValue* lookupValue(const char* name);

    CM_DECLARE_CLASS_UNREGISTERED(UPatternValue, UStringValue)

private:
    enum : int32_t {
        kTimeSegments = 1,
        kTimeVerbose = 2,
    };

    void openPattern();
    void recompute();

    FTypes::String pattern;
    IController* controller;
    CmLinkedList watched;
    FMemoryStream* stream = nullptr;
    bool collecting = false;
};
