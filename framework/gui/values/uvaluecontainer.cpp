/*
 * Keeps named, tagged values for views in two index-matched arrays, and adds helpers that
 * broadcast to controllers, link values to a master and switch groups of values on or off. Values
 * enter through one add routine that sets tag or target and stores value and name together. The
 * shortcuts then find a value by tag or by name and forward one call to it. Storing and loading
 * walk the same arrays and choose text, float or integer by the value's class, so both directions
 * must test the classes in the same order. The controller list owns entries that hold their
 * controllers attached, while linkers and activators work on values that belong to others.
 */
#include "framework/gui/values/uvaluecontainer.h"

#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/xml/fattributes.h"

#include <cstring>

UValueContainer::UValueContainer()
    : values(10)
    , names(10)
{
    // Set before anything is added: the arrays then own what they are given, so the add methods
    // can pass in a fresh object without releasing it afterwards.
    values.ownership = CmContainer::kTakesOver;
    names.ownership = CmContainer::kTakesOver;
}

UValueContainer::UValueContainer(const UValueContainer& other)
    : IController(other)
    , values(10)
    , names(10)
{
    values.ownership = CmContainer::kTakesOver;
    names.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < other.values.getCount(); ++i) {
        CmObject* value = other.values.at(i);
        // The array takes over one reference per item, so the copy must first make one of its own.
        // Without this, both containers would give back the same reference.
        value->incRef();
        values.add(value);
        // The name is duplicated, not shared, because each container owns its name objects. The
        // added order is kept, so indexes in the copy match those in the source.
        names.add(new CmString(*static_cast<CmString*>(other.names.at(i))));
    }
}

UValueContainer::~UValueContainer()
{
    values.removeAll();
    names.removeAll();
}

UValue* UValueContainer::addValue(UValue* value, CmObject* target, int32_t tag, const char* name)
{
    // A null value adds neither a value nor a name, which keeps the arrays the same length.
    if (!value)
        return nullptr;
    if (target)
        value->setTarget(target, tag);
    else
        value->setTag(tag);
    values.add(value);
    // A missing name is stored as an empty text instead of being left out. Every value thus has a
    // name at its own index, and lookups can use an index from one array in the other.
    names.add(new CmString(name ? name : ""));
    return value;
}

UValue* UValueContainer::addBoolValue(CmObject* target, int32_t tag, const char* name)
{
    return addValue(new UValue, target, tag, name);
}

UValue* UValueContainer::addPushValue(CmObject* target, int32_t tag, const char* name)
{
    return addValue(new UPushValue, target, tag, name);
}

UValue* UValueContainer::addIntValue(int32_t minimum, int32_t maximum, CmObject* target, int32_t tag,
                                     const char* name)
{
    return addValue(new UIntValue(minimum, maximum), target, tag, name);
}

UValue* UValueContainer::addIntDefValue(int32_t minimum, int32_t maximum, int32_t defaultValue, CmObject* target,
                                        int32_t tag, const char* name)
{
    return addValue(new UIntDefValue(minimum, maximum, defaultValue), target, tag, name);
}

UValue* UValueContainer::addFloatValue(float minimum, float maximum, CmObject* target, int32_t tag,
                                       const char* name)
{
    return addValue(new UFloatValue(minimum, maximum), target, tag, name);
}

UValue* UValueContainer::addFloatDefValue(float minimum, float maximum, float defaultValue, CmObject* target,
                                          int32_t tag, const char* name)
{
    return addValue(new UFloatDefValue(minimum, maximum, defaultValue), target, tag, name);
}

UValue* UValueContainer::addStringValue(CmObject* target, int32_t tag, const char* name)
{
    return addValue(new UStringValue, target, tag, name);
}

UValue* UValueContainer::addStringListValue(CmObject* target, int32_t tag, const char* name)
{
    return addValue(new UStringListValue, target, tag, name);
}

UValue* UValueContainer::addValueProxy(CmObject* target, int32_t tag, const char* name)
{
    return addValue(new UValueProxy, target, tag, name);
}

UValue* UValueContainer::addAliasValue(CmObject* target, int32_t tag, const char* name)
{
    return addValue(new UAliasValue, target, tag, name);
}

UValue* UValueContainer::addCommandValue(const char* category, const char* command, const char* name)
{
    // With no command manager, or no such command, the null result sends addValue down its path
    // without a target: the value is still added and usable, but only gets tag 0.
    GCommand* found = gCommandManager ? gCommandManager->findCommand(category, command) : nullptr;
    return addValue(new UValue, found, 0, name);
}

// Neither tag nor target is touched here, unlike in addValue. A UValue added this way keeps those
// it came with; any other object can be found by name or index but not by tag.
CmObject* UValueContainer::addObject(CmObject* object, const char* name)
{
    if (!object)
        return nullptr;
    values.add(object);
    names.add(new CmString(name ? name : ""));
    return object;
}

void UValueContainer::removeAll()
{
    // Both arrays must be emptied together; clearing one alone would break the pairing by index.
    values.removeAll();
    names.removeAll();
}

CmObject* UValueContainer::getValueAt(int32_t index) const
{
    return index >= 0 && index < values.getCount() ? values.at(index) : nullptr;
}

// Answering null for an empty name lets the store and load loops skip unnamed values with a single
// test. The text belongs to the stored name, so it must not be used after the entry is removed.
const char* UValueContainer::getNameAt(int32_t index) const
{
    if (index < 0 || index >= names.getCount())
        return nullptr;
    auto* n = static_cast<CmString*>(names.at(index));
    return n->isEmpty() ? nullptr : n->text();
}

// Compares addresses, not contents. An object added twice gives its first position, and one not
// held gives -1.
int32_t UValueContainer::indexOf(const CmObject* object) const
{
    for (int32_t i = 0; i < values.getCount(); ++i) {
        if (values.at(i) == object)
            return i;
    }
    return -1;
}

// Makes no special case of an empty name, unlike getNameAt, so null here stands for an object that
// is not held.
const char* UValueContainer::getNameOf(const CmObject* object) const
{
    const int32_t i = indexOf(object);
    return i < 0 ? nullptr : static_cast<CmString*>(names.at(i))->text();
}

// Scans the array itself instead of calling findValueByTag, so an override of that method does not
// change this answer.
const char* UValueContainer::getNameOfTag(int32_t tag) const
{
    for (int32_t i = 0; i < values.getCount(); ++i) {
        auto* v = cmCast<UValue>(values.at(i));
        if (v && v->getTag() == tag)
            return static_cast<CmString*>(names.at(i))->text();
    }
    return nullptr;
}

CmObject* UValueContainer::findValue(const char* name)
{
    // Rejected first because strcmp needs a real text, and because an empty name marks an unnamed
    // entry that must not be found.
    if (!name || !name[0])
        return nullptr;
    for (int32_t i = 0; i < names.getCount(); i++) {
        auto* n = static_cast<CmString*>(names.at(i));
        if (!n->isEmpty() && strcmp(n->text(), name) == 0)
            return values.at(i);
    }
    return nullptr;
}

// When several values share a tag, the first one added wins. The shortcuts by tag below all come
// through this virtual method, so an override redirects them as well.
UValue* UValueContainer::findValueByTag(int32_t tag)
{
    // Objects that are no values are passed over.
    for (int32_t i = 0; i < values.getCount(); i++) {
        auto* v = cmCast<UValue>(values.at(i));
        if (v && v->getTag() == tag)
            return v;
    }
    return nullptr;
}

UValue* UValueContainer::findProxyByTag(int32_t tag)
{
    // Only the first value with the tag is tested. If that one is no proxy the answer is null,
    // even when a proxy with the same tag was added later.
    UValue* v = findValueByTag(tag);
    return v && v->isKindOf("UValueProxy") ? v : nullptr;
}

// Earlier states are not recorded, so this cannot be undone by itself. Use a UValueActivator where
// the previous states must come back.
void UValueContainer::enableAll(bool state)
{
    for (int32_t i = 0; i < values.getCount(); i++) {
        if (auto* v = cmCast<UValue>(values.at(i)))
            v->setEnabled(state);
    }
}

namespace {

// Base of the shortcuts by name. A name whose first holder is an object but no UValue counts as
// missing; the search does not go on to a later entry of the same name.
UValue* uvalueContainerNamed(UValueContainer& c, const char* name)
{
    return cmCast<UValue>(c.findValue(name));
}

} // namespace

// A result of 0 can mean a missing tag or a value that is 0. Callers that must tell them apart
// need findValueByTag.
int32_t UValueContainer::getValueOf(int32_t tag)
{
    UValue* v = findValueByTag(tag);
    return v ? v->getValue() : 0;
}

int32_t UValueContainer::getValueOf(const char* name)
{
    UValue* v = uvalueContainerNamed(*this, name);
    return v ? v->getValue() : 0;
}

void UValueContainer::setValueOf(int32_t tag, int32_t n)
{
    if (UValue* v = findValueByTag(tag))
        v->setValue(n);
}

void UValueContainer::setValueOf(const char* name, int32_t n)
{
    if (UValue* v = uvalueContainerNamed(*this, name))
        v->setValue(n);
}

void UValueContainer::setValueNotifyOf(int32_t tag, int32_t n)
{
    if (UValue* v = findValueByTag(tag))
        v->setValueNotify(n);
}

void UValueContainer::setValueNotifyOf(const char* name, int32_t n)
{
    if (UValue* v = uvalueContainerNamed(*this, name))
        v->setValueNotify(n);
}

void UValueContainer::setEnabledOf(int32_t tag, bool state)
{
    if (UValue* v = findValueByTag(tag))
        v->setEnabled(state);
}

void UValueContainer::setEnabledOf(const char* name, bool state)
{
    if (UValue* v = uvalueContainerNamed(*this, name))
        v->setEnabled(state);
}

float UValueContainer::getNormalizedOf(int32_t tag)
{
    UValue* v = findValueByTag(tag);
    return v ? v->getNormalized() : 0.f;
}

void UValueContainer::setNormalizedOf(int32_t tag, float position)
{
    if (UValue* v = findValueByTag(tag))
        v->setNormalized(position);
}

void UValueContainer::toStringOf(int32_t tag, FTypes::String& text)
{
    if (UValue* v = findValueByTag(tag))
        v->toString(text);
}

void UValueContainer::toStringOf(const char* name, FTypes::String& text)
{
    if (UValue* v = uvalueContainerNamed(*this, name))
        v->toString(text);
}

void UValueContainer::fromStringOf(int32_t tag, const char* text)
{
    if (UValue* v = findValueByTag(tag))
        v->fromString(text);
}

void UValueContainer::fromStringOf(const char* name, const char* text)
{
    if (UValue* v = uvalueContainerNamed(*this, name))
        v->fromString(text);
}

void UValueContainer::fromStringSilentlyOf(int32_t tag, const char* text, bool tellTarget)
{
    if (UValue* v = findValueByTag(tag))
        v->fromStringSilently(text, tellTarget);
}

void UValueContainer::toggleOf(int32_t tag)
{
    if (UValue* v = findValueByTag(tag))
        v->setValueNotify(v->getValue() == 0 ? 1 : 0);
}

void UValueContainer::toggleOf(const char* name)
{
    if (UValue* v = uvalueContainerNamed(*this, name))
        v->setValueNotify(v->getValue() == 0 ? 1 : 0);
}

float UValueContainer::getFloatOf(int32_t tag)
{
    UValue* v = findValueByTag(tag);
    // A missing tag is told apart from a value of another class, which gives 0.0 below. A float
    // value that itself stands at -1.0 gives the same answer as a missing tag.
    if (!v)
        return -1.f;
    auto* f = cmCast<UFloatValue>(v);
    return f ? f->getFloatValue() : 0.f;
}

float UValueContainer::getFloatOf(const char* name)
{
    auto* f = cmCast<UFloatValue>(uvalueContainerNamed(*this, name));
    return f ? f->getFloatValue() : 0.f;
}

// Only float values are changed. An integer value under the tag is left as it is, with no
// conversion.
void UValueContainer::setFloatOf(int32_t tag, float n)
{
    if (auto* f = cmCast<UFloatValue>(findValueByTag(tag)))
        f->setFloatValue(n);
}

void UValueContainer::setFloatOf(const char* name, float n)
{
    if (auto* f = cmCast<UFloatValue>(uvalueContainerNamed(*this, name)))
        f->setFloatValue(n);
}

void UValueContainer::setTextOf(int32_t tag, const char* text)
{
    if (auto* s = cmCast<UStringValue>(findValueByTag(tag)))
        s->setText(text);
}

void UValueContainer::setTextOf(const char* name, const char* text)
{
    if (auto* s = cmCast<UStringValue>(uvalueContainerNamed(*this, name)))
        s->setText(text);
}

namespace {

// Picks the stored form by class, with the plain integer as the last resort for whatever is
// neither text nor float. A new value class that needs another form must be added here, in
// uvalueContainerRead and in the two attribute methods.
void uvalueContainerWrite(UValue* value, FDefaults& defaults, const char* key)
{
    if (auto* s = cmCast<UStringValue>(value))
        defaults.setString(key, s->getString().text());
    else if (auto* f = cmCast<UFloatValue>(value))
        defaults.setFloat(key, double(f->getFloatValue()));
    else
        defaults.setInt(key, value->getValue());
}

// Counterpart of uvalueContainerWrite, testing the classes in the same order so that a key is read
// in the form it was written. The value is set only after the key was found; on false it keeps its
// state and its target hears nothing.
bool uvalueContainerRead(UValue* value, FDefaults& defaults, const char* key)
{
    if (auto* s = cmCast<UStringValue>(value)) {
        const char* text = defaults.getString(key);
        if (!text)
            return false;
        s->setTextNotify(text);
        return true;
    }
    if (auto* f = cmCast<UFloatValue>(value)) {
        double d;
        if (!defaults.getFloat(key, d))
            return false;
        f->setFloatValueNotify(float(d));
        return true;
    }
    int32_t n;
    if (!defaults.getInt(key, n))
        return false;
    value->setValueNotify(n);
    return true;
}

} // namespace

bool UValueContainer::storeToDefaults(FDefaults& defaults)
{
    for (int32_t i = 0; i < values.getCount(); ++i) {
        auto* v = cmCast<UValue>(values.at(i));
        const char* name = getNameAt(i);
        if (v && name)
            uvalueContainerWrite(v, defaults, name);
    }
    return true;
}

// Values are applied one by one and not rolled back. With a, b and c held and b missing from the
// defaults, a is already set and its target told, b and c stay as they were, and the answer is
// false.
bool UValueContainer::loadFromDefaults(FDefaults& defaults)
{
    for (int32_t i = 0; i < values.getCount(); ++i) {
        auto* v = cmCast<UValue>(values.at(i));
        const char* name = getNameAt(i);
        if (v && name && !uvalueContainerRead(v, defaults, name))
            return false;
    }
    return true;
}

bool UValueContainer::storeValueToDefaults(const char* name, FDefaults& defaults, const char* key)
{
    auto* v = cmCast<UValue>(findValue(name));
    // The name finds the value and the key says where it is kept, so a value can be stored under a
    // key other than its name. A null key falls back to the name; an empty key does not and is
    // refused below.
    if (!key)
        key = name;
    if (!v || !key || !key[0])
        return false;
    uvalueContainerWrite(v, defaults, key);
    return true;
}

bool UValueContainer::loadValueFromDefaults(const char* name, FDefaults& defaults, const char* key)
{
    auto* v = cmCast<UValue>(findValue(name));
    if (!key)
        key = name;
    if (!v || !key || !key[0])
        return false;
    return uvalueContainerRead(v, defaults, key);
}

bool UValueContainer::storeValues(FAttributes& list)
{
    for (int32_t i = 0; i < values.getCount(); ++i) {
        auto* v = cmCast<UValue>(values.at(i));
        const char* name = getNameAt(i);
        if (!v || !name)
            continue;
        if (auto* s = cmCast<UStringValue>(v))
            list.setString(name, s->getString().text(), true);
        else if (auto* f = cmCast<UFloatValue>(v))
            list.setFloat(name, double(f->getFloatValue()));
        else
            list.setIntAttribute(name, v->getValue());
    }
    return true;
}

// Unlike loadFromDefaults, a missing attribute leaves its value alone and the loop goes on, so a
// list holding only some of the names updates just those.
bool UValueContainer::loadValues(FAttributes& list)
{
    for (int32_t i = 0; i < values.getCount(); ++i) {
        auto* v = cmCast<UValue>(values.at(i));
        const char* name = getNameAt(i);
        if (!v || !name)
            continue;
        if (auto* s = cmCast<UStringValue>(v)) {
            if (const char* text = list.getString(name))
                s->setTextNotify(text);
        } else if (auto* f = cmCast<UFloatValue>(v)) {
            double d;
            if (list.getFloat(name, d))
                f->setFloatValueNotify(float(d));
        } else {
            int32_t n;
            if (list.getInt(name, n))
                v->setValueNotify(n);
        }
    }
    return true;
}

FControllerEntry::FControllerEntry(const char* name, IController* controller)
    : name(name ? name : "")
    , controller(controller)
{
    // Paired with the detach in the destructor. An entry may hold no controller, and then both
    // steps are skipped.
    if (controller)
        controller->attach();
}

// Goes through the main constructor so that the copy attaches for itself. Copying the pointer
// alone would leave two destructors detaching for a single attach.
FControllerEntry::FControllerEntry(const FControllerEntry& other)
    : FControllerEntry(other.name.text(), other.controller)
{
}

FControllerEntry::~FControllerEntry()
{
    if (controller)
        controller->detach();
}

FControllerList::FControllerList()
{
    // The list owns its entries, so dropping one destroys it, and its destructor detaches the
    // controller.
    entries.ownership = CmContainer::kTakesOver;
}

FControllerList::FControllerList(const FControllerList& other)
    : IController(other)
    , allowPaths(other.allowPaths)
    , busy(other.busy)
{
    entries.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < other.entries.getCount(); i++)
        entries.add(new FControllerEntry(*static_cast<FControllerEntry*>(other.entries.at(i))));
}

FControllerList::~FControllerList()
{
    entries.removeAll();
}

// Duplicates are not checked. A second entry under a used name is hidden from findController while
// the first is there, yet its controller still gets messages from notify.
IController* FControllerList::addController(const char* name, IController* controller)
{
    entries.add(new FControllerEntry(name, controller));
    return controller;
}

void FControllerList::removeController(IController* controller)
{
    for (int32_t i = 0; i < entries.getCount(); i++) {
        if (static_cast<FControllerEntry*>(entries.at(i))->controller == controller) {
            // Ends after one removal: a controller registered twice stays registered once, and the
            // loop does not go on over a list that has just changed.
            entries.removeAt(i);
            return;
        }
    }
}

IController* FControllerList::findController(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    // For "a.b" this asks the list itself for "a", then asks that controller for "b". The single
    // parts hold no dot, so the nested lookups in this list go straight to the entries.
    if (allowPaths && strchr(name, '.')) {
        CmLinkedList parts;
        CmString::split(name, parts, '.', true);
        IController* found = this;
        for (int32_t i = 0; found && i < parts.getCount(); ++i) {
            const char* part = static_cast<CmString*>(parts.at(i))->text();
            found = found->getController(part);
        }
        parts.removeAll();
        // When a part is missing, the search falls through and compares the whole text, dots
        // included, with the entry names. An entry called "a.b" is therefore found only if the
        // path leads nowhere.
        if (found && found != this)
            return found;
    }
    for (int32_t i = 0; i < entries.getCount(); i++) {
        auto* e = static_cast<FControllerEntry*>(entries.at(i));
        if (e->name.compare(name, 0) == 0)
            return e->controller;
    }
    return nullptr;
}

int32_t FControllerList::notify(FMessage* message)
{
    // A controller may send a message back to this list while handling one. The flag ends that
    // inner call at once, which prevents endless recursion.
    if (busy)
        return 0;
    busy = true;
    int32_t result = 0;
    // A walk, not a look-up by place per entry: a bank's load broadcasts a
    // notice for each of its zones.
    for (CmLinkedListIterator it(entries); !it.isDone();) {
        IController* c = static_cast<FControllerEntry*>(it.next())->controller;
        if (!c)
            continue;
        const int32_t answer = c->notify(message);
        // A 1 ends the round and replaces an earlier 2, while a 2 is only remembered. Answers 0,
        // 2, 0 give 2; answers 2, 1 give 1, and later controllers are not asked.
        if (answer == 1) {
            result = 1;
            break;
        }
        if (answer == 2)
            result = 2;
    }
    busy = false;
    return result;
}

UValueLinker::UValueLinker() = default;

UValueLinker::UValueLinker(const UValueLinker& other)
    : CmObject(other)
    , master(other.master)
    , holdsReferences(true)
{
    // Set while the list is still empty, so that each linked value is added under the retaining
    // rule and the copy keeps it alive.
    linked.ownership = CmContainer::kRetains;
    for (int32_t i = 0; i < other.linked.getCount(); ++i)
        linked.add(other.linked.at(i));
    if (master)
        master->incRef();
}

UValueLinker::~UValueLinker()
{
    if (holdsReferences) {
        if (master)
            master->decRef();
        master = nullptr;
    } else {
        // Takes this linker off the master's dependents; otherwise the master would later notify
        // an object that is gone.
        setMaster(nullptr);
    }
    linked.removeAll();
}

// Hands on the position, not the value, so linked values may have other ranges than the master: a
// master at 0.5 puts each of them at its own 0.5. Without a master they stay where they are.
void UValueLinker::copyMaster()
{
    if (!master)
        return;
    const float x = master->getNormalized();
    for (int32_t i = 0; i < linked.getCount(); ++i)
        static_cast<UValue*>(linked.at(i))->setNormalizedNotify(x, true);
}

void UValueLinker::setMaster(UValue* value)
{
    // The new master gets its reference before the old one loses its own, so setting the same
    // master again cannot destroy it in between. A copy is not registered as a dependent, so it
    // passes on later changes only when sync, addValue or setMaster is called.
    if (holdsReferences) {
        // A copy holds its master instead of following it.
        if (value)
            value->incRef();
        if (master)
            master->decRef();
        master = value;
        copyMaster();
        return;
    }
    // The old master is left before the new one is joined, so setting the same master twice still
    // leaves one registration. The linked values then take the new position at once.
    if (master)
        master->removeDependent(this);
    master = value;
    if (master) {
        master->addDependent(this);
        copyMaster();
    }
}

void UValueLinker::addValue(UValue* value)
{
    if (!value || linked.containsPointer(value))
        return;
    linked.add(value);
    // Brings the new value into line, but goes over the whole list, so the values linked earlier
    // are set again too.
    copyMaster();
}

void UValueLinker::removeValue(UValue* value)
{
    if (linked.containsPointer(value))
        linked.removeElement(value);
}

void UValueLinker::sync()
{
    copyMaster();
}

// Notices from senders other than the current master are ignored. When the master goes, the
// pointer is cleared through setMaster and the linked values keep their last position; any other
// message counts as a possible move.
void UValueLinker::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != master || !sender->isKindOf("UValue"))
        return;
    if (message == kDestroyed)
        setMaster(nullptr);
    else
        copyMaster();
}

// The change record goes along with the list because each bit refers to a value by its position. A
// copy made between setEnabled and restore can therefore restore too.
UValueActivator::UValueActivator(const UValueActivator& other)
    : values(other.values)
    , changedBits(other.changedBits)
    , lastState(other.lastState)
{
}

UValueActivator::~UValueActivator()
{
    values.removeAll();
}

void UValueActivator::add(UValue* value)
{
    if (!value)
        return;
    values.add(value);
    // Keeps one bit per value, since setEnabled and restore use the list index as the bit number.
    changedBits.setSize(values.getCount());
}

void UValueActivator::addAll(const UValueContainer& container)
{
    for (int32_t i = 0; i < container.getCount(); ++i) {
        if (auto* v = cmCast<UValue>(container.getValueAt(i)))
            add(v);
    }
}

// Records only the values that really switch. With A enabled and B disabled, setEnabled(false)
// marks A alone, so restore enables A and leaves B disabled. Each call starts a new record, so
// restore undoes the latest call only.
void UValueActivator::setEnabled(bool state)
{
    changedBits.clearAll();
    for (int32_t i = 0; i < values.getCount(); ++i) {
        auto* v = static_cast<UValue*>(values.at(i));
        if (v->isEnabled() != state) {
            v->setEnabled(state);
            changedBits.set(i);
        }
    }
    lastState = state;
}

void UValueActivator::restore()
{
    for (int32_t i = 0; i < values.getCount(); ++i) {
        // A marked value had the opposite of lastState before the switch, so one shared flag is
        // enough to give back its old state.
        if (changedBits.isSet(i))
            static_cast<UValue*>(values.at(i))->setEnabled(!lastState);
    }
    // With the record cleared, a second restore changes nothing.
    changedBits.clearAll();
}
