#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmbitset.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/core/fcontroller.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>

class FAttributes;
class FDefaults;
class UValue;

// Named values offered to views as their controller: values and their names
// in two parallel arrays that own their items. Names are compared byte-wise
// (case-sensitive); the first of equal names wins and an empty name is never
// found. No CmObject and no count: classes that need one derive from
// CmObject too. Main thread.
class UValueContainer : public IController
{
public:
    UValueContainer();
    // Refers to the same values (each with a reference of the copy's own)
    // under copies of the names.
    UValueContainer(const UValueContainer& other);
    UValueContainer& operator=(const UValueContainer&) = delete;
    ~UValueContainer() override;

    // Takes over the caller's reference to the value; with a target the value
    // tells it of edits under the tag, without one it only takes the tag.
    // Answers the value.
    UValue* addValue(UValue* value, CmObject* target, int32_t tag, const char* name);
    UValue* addBoolValue(CmObject* target, int32_t tag, const char* name);
    // A push button's value (UPushValue): off again once its target handled it.
    UValue* addPushValue(CmObject* target, int32_t tag, const char* name);
    UValue* addIntValue(int32_t minimum, int32_t maximum, CmObject* target, int32_t tag, const char* name);
    UValue* addIntDefValue(int32_t minimum, int32_t maximum, int32_t defaultValue, CmObject* target, int32_t tag,
                           const char* name);
    UValue* addFloatValue(float minimum, float maximum, CmObject* target, int32_t tag, const char* name);
    UValue* addFloatDefValue(float minimum, float maximum, float defaultValue, CmObject* target, int32_t tag,
                             const char* name);
    UValue* addStringValue(CmObject* target, int32_t tag, const char* name);
    UValue* addStringListValue(CmObject* target, int32_t tag, const char* name);
    UValue* addValueProxy(CmObject* target, int32_t tag, const char* name);
    UValue* addAliasValue(CmObject* target, int32_t tag, const char* name);
    // A two-state value whose target is the registered command of that
    // category and name; without such a command it has no target. Tag 0.
    UValue* addCommandValue(const char* category, const char* command, const char* name);
    // Any object under a name; takes over one reference.
    CmObject* addObject(CmObject* object, const char* name);
    void removeAll();

    int32_t getCount() const { return values.getCount(); }
    // Null outside the range.
    CmObject* getValueAt(int32_t index) const;
    // Null outside the range or for an empty name.
    const char* getNameAt(int32_t index) const;
    int32_t indexOf(const CmObject* object) const;
    // Null when the object is not held.
    const char* getNameOf(const CmObject* object) const;
    // The name of the first value with that tag; null when none has it.
    const char* getNameOfTag(int32_t tag) const;

    CmObject* findValue(const char* name) override;
    virtual UValue* findValueByTag(int32_t tag);
    // The value of that tag when it is a proxy.
    UValue* findProxyByTag(int32_t tag);
    void enableAll(bool state);

    // Shortcuts by tag and by name; without a value they change nothing and
    // answer the neutral result.
    int32_t getValueOf(int32_t tag);
    int32_t getValueOf(const char* name);
    void setValueOf(int32_t tag, int32_t v);
    void setValueOf(const char* name, int32_t v);
    void setValueNotifyOf(int32_t tag, int32_t v);
    void setValueNotifyOf(const char* name, int32_t v);
    void setEnabledOf(int32_t tag, bool state);
    void setEnabledOf(const char* name, bool state);
    float getNormalizedOf(int32_t tag);
    void setNormalizedOf(int32_t tag, float position);
    void toStringOf(int32_t tag, FTypes::String& text);
    void toStringOf(const char* name, FTypes::String& text);
    void fromStringOf(int32_t tag, const char* text);
    void fromStringOf(const char* name, const char* text);
    void fromStringSilentlyOf(int32_t tag, const char* text, bool tellTarget);
    // 0 becomes 1, anything else 0, through setValueNotify.
    void toggleOf(int32_t tag);
    void toggleOf(const char* name);
    // A float value's float: -1.0 for a missing tag, 0.0 for a missing name
    // (also when the value is no float value).
    float getFloatOf(int32_t tag);
    float getFloatOf(const char* name);
    void setFloatOf(int32_t tag, float v);
    void setFloatOf(const char* name, float v);
    void setTextOf(int32_t tag, const char* text);
    void setTextOf(const char* name, const char* text);

    // Texts as texts, floats as doubles, anything else as an integer, each
    // under its name. Reading tells each value's target.
    bool storeToDefaults(FDefaults& defaults);
    // Stops at the first missing key and answers false.
    bool loadFromDefaults(FDefaults& defaults);
    // Under the key, or the value's name for a null key; false for an empty
    // key or a name no value has.
    bool storeValueToDefaults(const char* name, FDefaults& defaults, const char* key = nullptr);
    // True only when the key was present.
    bool loadValueFromDefaults(const char* name, FDefaults& defaults, const char* key = nullptr);
    bool storeValues(FAttributes& list);
    // Skips the missing attributes.
    bool loadValues(FAttributes& list);

protected:
    CmArray values;
    CmArray names;
};

// Controllers registered under names. Each entry keeps its controller
// attached while it lives. Main thread.
class FControllerList : public IController
{
public:
    FControllerList();
    // The same controllers under the same names, each attached once more.
    FControllerList(const FControllerList& other);
    FControllerList& operator=(const FControllerList&) = delete;
    ~FControllerList() override;

    // Attaches the controller (when not null) and keeps it under the name.
    // The caller keeps its own hold. Answers the controller.
    IController* addController(const char* name, IController* controller);
    // Drops the first entry holding the controller, which detaches it.
    void removeController(IController* controller);
    // A dotted path through sub-controllers when paths are allowed; else, or
    // when a part is missing, the first entry of the whole name (global case
    // rule); null for none.
    IController* findController(const char* name);
    IController* getController(const char* name) override { return findController(name); }
    // Every controller in turn until one answers 1; 2 when any answered 2;
    // a message sent back during the broadcast answers 0.
    int32_t notify(FMessage* message) override;

    CmObject* findValue(const char* /*name*/) override { return nullptr; }

    bool allowPaths = false;

private:
    CmLinkedList entries;
    bool busy = false;
};

// One registration of an FControllerList; attaches its controller for its life.
class FControllerEntry : public CmObject
{
public:
    FControllerEntry(const char* name = nullptr, IController* controller = nullptr);
    // Attaches the controller once more.
    FControllerEntry(const FControllerEntry& other);
    ~FControllerEntry() override;

    FTypes::String name;
    IController* controller;

    CM_DECLARE_CLASS_UNREGISTERED(FControllerEntry, CmObject)
};

// Keeps values at the normalized position of a master value; each linked
// value tells its own target. Holds no references; follows the master as
// its dependent until the master goes.
class UValueLinker : public CmObject
{
public:
    UValueLinker();
    // Refers to the same master and values, holding a reference on each
    // instead of following the master.
    UValueLinker(const UValueLinker& other);
    ~UValueLinker() override;

    void setMaster(UValue* master);
    UValue* getMaster() const { return master; }
    // A value already linked changes nothing.
    void addValue(UValue* value);
    void removeValue(UValue* value);
    void sync();
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_CLASS_UNREGISTERED(UValueLinker, CmObject)

private:
    void copyMaster();

    CmLinkedList linked;
    UValue* master = nullptr;
    bool holdsReferences = false;
};

// Disables or enables a group of values at once and later gives back
// exactly the states it changed. Holds no references.
class UValueActivator
{
public:
    UValueActivator() = default;
    UValueActivator(const UValueActivator& other);
    virtual ~UValueActivator();

    void add(UValue* value);
    // Every held object of the container that is a value.
    void addAll(const UValueContainer& container);
    void setEnabled(bool state);
    void restore();

private:
    CmLinkedList values;
    CmBitSet changedBits;
    bool lastState = false;
};
