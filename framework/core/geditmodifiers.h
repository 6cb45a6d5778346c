#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/fattributeset.h"

#include <cstdint>

// A named set of editing actions, each with the modifier keys that select it
// (1 Shift, 2 Option, 4 Command, 8 Control; 0 none). Modules register their
// set with its defaults in the global pool; gestures read the keys there.
// Main thread.
class GEditModifiers : public CmObject
{
public:
    enum : int32_t {
        kShift = 1,
        kOption = 2,
        kCommand = 4,
        kControl = 8,
    };

    explicit GEditModifiers(const char* name = nullptr);
    // The name and the actions.
    GEditModifiers(const GEditModifiers& other);

    const char* getName() const { return name.text(); }
    // 0 for an action the set does not hold.
    int64_t getModifiers(const char* action) const;
    // Creates the action when missing; always true.
    bool setModifiers(const char* action, int64_t modifiers);

    // Positions follow the order of the action names.
    int32_t getActionCount() const { return actions.getCount(); }
    // Null out of range.
    const char* getActionName(int32_t position) const;
    int64_t getModifiersAt(int32_t position) const;
    bool setModifiersAt(int32_t position, int64_t modifiers);

    // One text per action: its modifier text, or "none".
    bool storeAttributes(FAttributes& list) const override;
    // Texts that name no action are ignored; actions not named keep their keys.
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(GEditModifiers, CmObject)

private:
    FString name;
    FAttributeSet actions;
};

// The sets in the order they were added; owns them. A copy holds clones.
class GEditModifierPool : public CmObject
{
public:
    GEditModifierPool();
    GEditModifierPool(const GEditModifierPool& other);

    // The first set of that name (the framework's text comparison), or null.
    GEditModifiers* findModifiers(const char* name) const;
    // Takes over the caller's reference; a null set is ignored.
    void addModifiers(GEditModifiers* set);
    // Null out of range.
    GEditModifiers* at(int32_t position) const;
    int32_t getCount() const { return sets.getCount(); }

    // One nested list per set, named by the set.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // The switch that lets the first set added to the main pool register the
    // page of the preferences; off until a program turns it on.
    static void enablePreference(bool on = true);
    static bool isPreferenceEnabled();
    // What registers that page; the editor installs it.
    using PreferenceMaker = void (*)();
    static void setPreferenceMaker(PreferenceMaker maker);

    CM_DECLARE_CLASS(GEditModifierPool, CmObject)

private:
    CmArray sets;
};

// The pool every module registers its sets in and looks them up in.
extern GEditModifierPool gEditModifierPool;

// The stored texts of modifier bits: "Shift", "Command", "Option" and
// "Control" in that order, joined by "+"; empty for none. One buffer that
// every call reuses.
const char* modifierText(int32_t modifiers);
// 1 when "Shift" occurs, 2 for "Alt" or "Option", 4 for "Ctrl" or "Command",
// 8 for "Meta" or "Control" (case-sensitive).
int32_t parseModifierText(const char* text);

// Makes the destination a copy of the source without its not-copied attributes.
void cloneOrderedArray(FAttributeSet& destination, const FAttributeSet& source);
