/*
 * Keeps named values (integers, floats, texts, objects) in one array of attributes, and is both
 * the list an object writes its state into and the list it reads it back from. Setters go through
 * obtain, getters through findMember, and a repeated value sits under one name as a typed list
 * object with its own read cursor. Before a tree is archived, shareObjects replaces plain objects
 * with records and copies borrowed texts and bytes. The nested Interface offers the same
 * operations to component callers through variants, where the owner flag tells who must release an
 * object.
 */
#include "framework/xml/fattributes.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmbuffer.h"
#include "framework/base/cmstring.h"
#include "framework/base/cmuid.h"
#include "framework/core/fattributeset.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fxmlobject.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unordered_set>

CM_IMPLEMENT_CLASS(FAttributes, CmObject)
CM_IMPLEMENT_CLASS(FAttrBuffer, CmObject)

namespace {
// Written where an archive records class names; creates an FAttributes.
FClassRegistry::FClassWrapper attributesAlias;
// The alias is registered as a side effect of initialising this constant; the comma operator
// throws the call's result away and yields true. It must stay below attributesAlias, since objects
// in one source file are constructed in the order they are written.
[[maybe_unused]] const bool attributesAliasRegistered
    = (FClassRegistry::registerAlias(&attributesAlias, &FAttributes::classInfo, "Attributes"), true);

// Lets a null name stand for the empty one, so setting with null and then looking up "" reach the
// same entry.
const char* safeName(const char* name)
{
    return name ? name : "";
}

// Truncation toward zero without leaving the 64-bit range.
int64_t truncated(double d)
{
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(d))
        return 0;
    // The literal rounds to 2^63 as a double, one more than INT64_MAX, so the test has to be >=:
    // 2^63 itself no longer fits. For example 1e19 gives INT64_MAX, while -2.9 passes both tests
    // and becomes -2.
    if (d >= 9223372036854775807.0)
        return INT64_MAX;
    if (d <= -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(d);
}

} // namespace

// The array is not created until something needs it, so members may be null in any method. The
// interface part is bound to this object for life.
FAttributes::FAttributes()
    : members(nullptr)
    , iface(*this)
{
}

// Clones the attributes one by one, so adding to or removing from the copy leaves the source
// alone, unlike storeAttributes, which shares the array. Attributes marked as not copied are left
// out, so the copy can be shorter. The interface part is bound to the new object, never taken from
// the other one.
FAttributes::FAttributes(const FAttributes& other)
    : CmObject(other)
    , members(nullptr)
    , iface(*this)
{
    if (!other.members)
        return;
    ensureMembers();
    for (int32_t i = 0; i < other.getMemberCount(); ++i) {
        FStringIDAttribute* m = other.getMember(i);
        if (m && !m->isNotCopied())
            members->add(m->clone());
    }
}

FAttributes::~FAttributes()
{
    if (members)
        members->decRef();
}

// The array takes over the reference an attribute is created with. That is why code that adds one
// does not release it afterwards, and must release it when the add fails.
CmArray* FAttributes::ensureMembers()
{
    if (!members) {
        members = new CmArray(0, 10);
        members->ownership = CmContainer::kTakesOver;
    }
    return members;
}

// The interface is a member object rather than a base class, so the pointer handed out is the
// address of iface. The reference is counted on this object, because iface lives inside it and
// ends with it.
int32_t FAttributes::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IAttributes::iid) {
        incRef();
        *obj = static_cast<IAttributes*>(&iface);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Makes the destination use the very same array instead of a copy. A value later set through
// either list therefore shows up in both, and so do the cursors of the lists held in it. Whatever
// the destination held before is let go.
bool FAttributes::storeAttributes(FAttributes& destination) const
{
    if (&destination == this)
        return true;
    // An empty source gets an array here even though the method is const: with a null pointer
    // there would be nothing to share, and later additions would not be seen by the other side.
    CmArray* shared = const_cast<FAttributes*>(this)->ensureMembers();
    shared->incRef();
    if (destination.members)
        destination.members->decRef();
    destination.members = shared;
    return true;
}

// The same sharing in the other direction: this list drops its own array and joins that of the
// source.
bool FAttributes::loadAttributes(FAttributes& source)
{
    return source.storeAttributes(*this);
}

int32_t FAttributes::getMemberCount() const
{
    return members ? members->getCount() : 0;
}

FStringIDAttribute* FAttributes::getMember(int32_t index) const
{
    return members ? static_cast<FStringIDAttribute*>(members->at(index)) : nullptr;
}

// A linear search comparing names byte by byte, so case matters and the first match wins. The cost
// of a lookup grows with the number of members. The result holds only until a member is removed.
int32_t FAttributes::indexOf(const char* name) const
{
    name = safeName(name);
    for (int32_t i = 0; i < getMemberCount(); ++i) {
        FStringIDAttribute* m = getMember(i);
        if (m && strcmp(m->getName().text(), name) == 0)
            return i;
    }
    return -1;
}

FStringIDAttribute* FAttributes::findMember(const char* name) const
{
    int32_t i = indexOf(name);
    return i < 0 ? nullptr : getMember(i);
}

// Returns the entry of that name or adds a new one. The creation value matters only for a new
// entry; an existing one keeps what it was made with. Null comes back only when the array refuses
// the new attribute.
FStringIDAttribute* FAttributes::obtain(const char* name, int32_t creation)
{
    if (FStringIDAttribute* m = findMember(name))
        return m;
    auto* m = new FStringIDAttribute(safeName(name), creation);
    if (!ensureMembers()->add(m)) {
        m->decRef();
        return nullptr;
    }
    return m;
}

bool FAttributes::setIntAttribute(const char* name, int64_t value, int32_t creation)
{
    FStringIDAttribute* m = obtain(name, creation);
    if (!m)
        return false;
    m->setInt64(value);
    return true;
}

bool FAttributes::setFloat(const char* name, double value)
{
    FStringIDAttribute* m = obtain(name);
    if (!m)
        return false;
    m->setFloat(value);
    return true;
}

// With copy false the entry keeps the caller's pointer, so the text must stay alive and unchanged
// for as long as the entry is read, or until shareObjects has copied it. setText takes the
// opposite flag, by reference, hence the negation.
bool FAttributes::setString(const char* name, const char* text, bool copy)
{
    FStringIDAttribute* m = obtain(name);
    if (!m)
        return false;
    m->setText(text, !copy);
    return true;
}

bool FAttributes::setString(const char* name, const FTypes::String& text, bool copy)
{
    return setString(name, text.text(), copy);
}

// A null object removes the name and answers true even if there was no such entry. With kOwned the
// caller's reference is given away whether the call succeeds or not, so the caller must not
// release it after a false.
bool FAttributes::setObject(const char* name, CmObject* object, int32_t ownership)
{
    if (!object) {
        remove(name);
        return true;
    }
    FStringIDAttribute* m = obtain(name);
    if (!m) {
        if (ownership == kOwned)
            object->decRef();
        return false;
    }
    uint16_t bits = ownership == kOwned    ? FAttributeValue::kOwned
                    : ownership == kShared ? FAttributeValue::kShared
                                           : 0;
    m->setObject(object, bits);
    return true;
}

// Differs from setObject on null only: the entry already under the name stays as it is instead of
// being removed.
bool FAttributes::setOptionalObject(const char* name, CmObject* object, int32_t ownership)
{
    return object ? setObject(name, object, ownership) : true;
}

// A negative size, or a null pointer with a positive size, is stored as an empty block. With copy
// false the holder only points at the caller's bytes, which must outlive the entry or be copied by
// shareObjects first. The holder is new in both cases, so its one reference goes to the list.
bool FAttributes::setBinary(const char* name, const void* bytes, int32_t size, bool copy)
{
    if (size < 0 || (!bytes && size > 0))
        size = 0;
    CmObject* holder = copy ? static_cast<CmObject*>(new CmBuffer(bytes, size))
                            : static_cast<CmObject*>(new FAttrBuffer(bytes, size));
    return setObject(name, holder, kOwned);
}

// The object writes its state into a fresh list, which is then nested under the name. The entry is
// set only after that has succeeded, so a failing object leaves an earlier value in place.
// loadObject is the way back.
bool FAttributes::storeObject(const char* name, const CmObject* object)
{
    if (!object)
        return false;
    auto* list = new FAttributes;
    if (!object->storeAttributes(*list)) {
        list->decRef();
        return false;
    }
    return setObject(name, list, kOwned);
}

bool FAttributes::contains(const char* name) const
{
    return indexOf(name) >= 0;
}

bool FAttributes::remove(const char* name)
{
    int32_t i = indexOf(name);
    // A found index implies that the array exists, so members needs no null test here.
    return i >= 0 && members->removeAt(i);
}

void FAttributes::removeAll()
{
    if (members)
        members->removeAll();
}

// Converts what is stored to a 64-bit integer and leaves value untouched on false. Floats lose
// their fraction and are held to the range by truncated.
bool FAttributes::readInt64(const char* name, int64_t& value) const
{
    FStringIDAttribute* m = findMember(name);
    if (!m)
        return false;
    switch (m->getType()) {
    case FAttributeValue::kInteger:
        value = m->rawInt();
        return true;
    case FAttributeValue::kFloat:
        value = truncated(m->rawFloat());
        return true;
    case FAttributeValue::kText: {
        const char* t = m->getText();
        if (!t)
            return false;
        // Reads the leading decimal digits and ignores the rest: "12abc" gives 12 and "0x1F" gives
        // 0. Text with no number at all still answers true, with 0, whereas getFloat answers false
        // for it.
        value = strtoll(t, nullptr, 10);
        return true;
    }
    default:
        return false;
    }
}

int64_t FAttributes::getInt64(const char* name) const
{
    int64_t v = 0;
    return readInt64(name, v) ? v : 0;
}

namespace {
// Keeps the low bits when the value does not fit, without reporting it: 300 read into a uint8_t
// gives 44, and 70000 into an int16_t gives 4464. False means that readInt64 found nothing
// convertible, and out is then untouched.
template <class T>
bool narrow(const FAttributes& list, const char* name, T& out)
{
    int64_t v = 0;
    if (!list.readInt64(name, v))
        return false;
    out = T(v);
    return true;
}
} // namespace

bool FAttributes::getInt(const char* name, int32_t& value) const
{
    return narrow(*this, name, value);
}

bool FAttributes::getInt(const char* name, uint32_t& value) const
{
    return narrow(*this, name, value);
}

bool FAttributes::getInt16(const char* name, int16_t& value) const
{
    return narrow(*this, name, value);
}

bool FAttributes::getUInt16(const char* name, uint16_t& value) const
{
    return narrow(*this, name, value);
}

bool FAttributes::getInt8(const char* name, int8_t& value) const
{
    return narrow(*this, name, value);
}

bool FAttributes::getUInt8(const char* name, uint8_t& value) const
{
    return narrow(*this, name, value);
}

bool FAttributes::getBool(const char* name, bool& value) const
{
    int64_t v = 0;
    if (!readInt64(name, v))
        return false;
    // Only positive numbers count as true. -1 reads as false, and so does a stored 0.5, because
    // readInt64 has already cut it to 0.
    value = v > 0;
    return true;
}

// Accepts integers and numeric text as well as floats, and leaves value untouched on false.
// Integers beyond 2^53 may be rounded, since a double cannot hold them all exactly.
bool FAttributes::getFloat(const char* name, double& value) const
{
    FStringIDAttribute* m = findMember(name);
    if (!m)
        return false;
    switch (m->getType()) {
    case FAttributeValue::kFloat:
        value = m->rawFloat();
        return true;
    case FAttributeValue::kInteger:
        value = double(m->rawInt());
        return true;
    case FAttributeValue::kText: {
        const char* t = m->getText();
        double d = 0;
        // sscanf follows the C locale, so the decimal separator it expects depends on the
        // program's locale setting. Characters after the number are ignored.
        if (!t || sscanf(t, "%lf", &d) != 1)
            return false;
        value = d;
        return true;
    }
    default:
        return false;
    }
}

bool FAttributes::getFloat(const char* name, float& value) const
{
    double d = 0;
    if (!getFloat(name, d))
        return false;
    value = float(d);
    return true;
}

double FAttributes::getFloat(const char* name) const
{
    double d = 0;
    return getFloat(name, d) ? d : 0;
}

const char* FAttributes::getString(const char* name) const
{
    FStringIDAttribute* m = findMember(name);
    return m ? m->getText() : nullptr;
}

bool FAttributes::getString(const char* name, FTypes::String& text) const
{
    const char* t = getString(name);
    if (!t)
        return false;
    // A text stored by reference may be the destination's own buffer. The string then holds the
    // answer already, and the assignment is skipped.
    if (t != text.text())
        text.assign(t);
    return true;
}

// The result is borrowed: no reference is added, so it must not be released by the caller, and it
// may end when the entry is replaced or removed.
FAttributes* FAttributes::getAttributes(const char* name) const
{
    FStringIDAttribute* m = findMember(name);
    return m ? cmCast<FAttributes>(m->getObject()) : nullptr;
}

// Returns the object with a reference added, which the caller must release. An archive record is
// replaced by the object it stands for before the class is tested, so className applies to the
// real object. A null className accepts any class.
CmObject* FAttributes::takeObject(const char* name, const char* className) const
{
    FStringIDAttribute* m = findMember(name);
    CmObject* o = m ? m->getObject() : nullptr;
    if (auto* record = cmCast<FXmlObject>(o))
        o = record->getObject();
    if (!o || (className && !o->isKindOf(className)))
        return nullptr;
    o->incRef();
    return o;
}

bool FAttributes::loadObject(const char* name, CmObject* object) const
{
    FAttributes* a = getAttributes(name);
    return a && object && object->loadAttributes(*a);
}

namespace {
// Recognises the three holders that a block of bytes can sit in. The size is cleared first, so a
// missing entry or another kind of object reads as null with size 0. The pointer belongs to the
// holder and lasts no longer than it does.
const void* binaryOf(const CmObject* o, uint32_t& size)
{
    size = 0;
    if (!o)
        return nullptr;
    if (auto* s = cmCast<FMemoryStream>(o)) {
        size = uint32_t(s->getSize());
        return s->getData();
    }
    if (auto* b = cmCast<CmBuffer>(o)) {
        size = b->getSize();
        return b->getData();
    }
    if (auto* b = cmCast<FAttrBuffer>(o)) {
        size = b->getSize() > 0 ? uint32_t(b->getSize()) : 0;
        return b->getData();
    }
    return nullptr;
}
} // namespace

uint32_t FAttributes::getBinarySize(const char* name) const
{
    FStringIDAttribute* m = findMember(name);
    uint32_t size = 0;
    binaryOf(m ? m->getObject() : nullptr, size);
    return size;
}

const void* FAttributes::getBinaryData(const char* name) const
{
    FStringIDAttribute* m = findMember(name);
    uint32_t size = 0;
    return binaryOf(m ? m->getObject() : nullptr, size);
}

// Copies the first length bytes of the block, or nothing at all. From a block of 10 bytes a
// request for 4 gets the first four, and a request for 12 fails without touching the destination.
// A length of 0 succeeds whenever the name exists.
bool FAttributes::getBinary(const char* name, void* destination, uint32_t length) const
{
    FStringIDAttribute* m = findMember(name);
    uint32_t size = 0;
    const void* data = binaryOf(m ? m->getObject() : nullptr, size);
    if (!m || size < length || (!data && length > 0) || (!destination && length > 0))
        return false;
    if (length > 0)
        memcpy(destination, data, length);
    return true;
}

FAttrList* FAttributes::findList(const char* name) const
{
    FStringIDAttribute* m = findMember(name);
    return m ? cmCast<FAttrList>(m->getObject()) : nullptr;
}

// Finds the list of type L under the name or creates one. A value of another type is replaced, so
// appendInt on a name holding the integer 5 starts a new list without the 5. If a list of the
// right type exists but fits rejects it, the answer is null and that list stays unchanged.
template <class L>
L* FAttributes::obtainList(const char* name, bool (*fits)(const L&, bool), bool flag)
{
    FStringIDAttribute* m = findMember(name);
    if (m && m->getObject() && m->getObject()->isTypeOf(L::staticClassName())) {
        L* existing = static_cast<L*>(m->getObject());
        return !fits || fits(*existing, flag) ? existing : nullptr;
    }
    L* list;
    if constexpr (std::is_constructible_v<L, bool>)
        list = new L(flag);
    else
        list = new L;
    // Whatever the name held before is released by its ownership.
    if (!setObject(name, list, kOwned))
        return nullptr;
    return list;
}

// Takes over the caller's reference in every case: it goes to the sub-list on success and is
// released on failure. A caller that still needs the list must add a reference beforehand.
bool FAttributes::appendSubAttributes(const char* name, FAttributes* list)
{
    if (!list)
        return false;
    FSubList* l = obtainList<FSubList>(name, nullptr, false);
    if (!l || !l->add(list)) {
        list->decRef();
        return false;
    }
    return true;
}

// With share set, the new state is turned into records before it is appended. The table lives for
// this one call, so repeated objects are recognised within the appended state but not between two
// calls.
bool FAttributes::appendStoredObject(const char* name, const CmObject* object, bool share)
{
    if (!object)
        return false;
    auto* list = new FAttributes;
    if (!object->storeAttributes(*list)) {
        list->decRef();
        return false;
    }
    if (share) {
        FObjectIdTable table;
        list->shareObjects(table);
    }
    return appendSubAttributes(name, list);
}

// Moves the cursor on and returns the item with a reference added, which the caller must release.
// Null means the end, or that no such list exists.
FAttributes* FAttributes::getNextSubAttributes(const char* name)
{
    auto* l = cmCast<FSubList>(findList(name));
    FAttributes* a = l ? l->next() : nullptr;
    if (a)
        a->incRef();
    return a;
}

// Uses the item in place, so there is no reference to release. The cursor has moved even when
// object is null or refuses to load, so a second call tries the following item.
bool FAttributes::loadNextSubAttributes(const char* name, CmObject* object)
{
    auto* l = cmCast<FSubList>(findList(name));
    FAttributes* a = l ? l->next() : nullptr;
    return a && object && object->loadAttributes(*a);
}

// Ownership is a property of the whole list, not of an item. Once a list exists, appending with
// the other setting answers false instead of mixing the two.
bool FAttributes::appendObject(const char* name, CmObject* object, bool owned)
{
    if (!object)
        return false;
    FObjectList* l = obtainList<FObjectList>(
        name, [](const FObjectList& l, bool owned) { return l.isOwned() == owned; }, owned);
    return l && l->add(object);
}

// Null can mean the end, a record without an object, or an object of another class; the cursor has
// moved past the item in the last two cases. A caller that must tell them apart has to look at the
// list position first, as Interface::getNextValue does. A returned object carries a reference for
// the caller.
CmObject* FAttributes::getNextObject(const char* name, const char* className)
{
    auto* l = cmCast<FObjectList>(findList(name));
    if (!l)
        return nullptr;
    bool atEnd = false;
    CmObject* o = l->next(atEnd);
    if (auto* record = cmCast<FXmlObject>(o))
        o = record->getObject();
    if (!o || (className && !o->isKindOf(className)))
        return nullptr;
    o->incRef();
    return o;
}

bool FAttributes::appendInt(const char* name, int64_t value)
{
    FIntList* l = obtainList<FIntList>(name, nullptr, false);
    return l && l->add(value);
}

bool FAttributes::appendFloat(const char* name, double value)
{
    FFloatList* l = obtainList<FFloatList>(name, nullptr, false);
    return l && l->add(value);
}

bool FAttributes::getNextInt(const char* name, int64_t& value)
{
    auto* l = cmCast<FIntList>(findList(name));
    return l && l->next(value);
}

// An item too large for the type is cut to its low bits and counts as read, in the same way as the
// single-value getters do it.
bool FAttributes::getNextInt(const char* name, int32_t& value)
{
    int64_t v = 0;
    if (!getNextInt(name, v))
        return false;
    value = int32_t(v);
    return true;
}

bool FAttributes::getNextInt(const char* name, int16_t& value)
{
    int64_t v = 0;
    if (!getNextInt(name, v))
        return false;
    value = int16_t(v);
    return true;
}

bool FAttributes::getNextFloat(const char* name, double& value)
{
    auto* l = cmCast<FFloatList>(findList(name));
    return l && l->next(value);
}

// Whether texts are copied is decided by the first append and then holds for the list; a later
// call with the other setting fails. In a list that does not copy, the texts must outlive it.
bool FAttributes::appendString(const char* name, const char* text, bool copy)
{
    if (!text)
        return false;
    FStringList* l = obtainList<FStringList>(
        name, [](const FStringList& l, bool copy) { return l.ownsTexts() == copy; }, copy);
    return l && l->add(text);
}

bool FAttributes::getNextString(const char* name, FTypes::String& text)
{
    auto* l = cmCast<FStringList>(findList(name));
    if (!l)
        return false;
    bool atEnd = false;
    const char* t = l->next(atEnd);
    if (atEnd)
        return false;
    text.assign(t);
    return true;
}

int32_t FAttributes::getListCount(const char* name) const
{
    FAttrList* l = findList(name);
    return l ? l->getCount() : 0;
}

bool FAttributes::resetList(const char* name)
{
    FAttrList* l = findList(name);
    if (!l)
        return false;
    l->reset();
    return true;
}

// Also goes down into nested lists, so a whole tree can be read again from the start. Sub-lists
// are tested before the general list type, because that test would match them too and their items
// would then keep their old cursors.
void FAttributes::resetIterators()
{
    for (int32_t i = 0; i < getMemberCount(); ++i) {
        FStringIDAttribute* m = getMember(i);
        CmObject* o = m ? m->getObject() : nullptr;
        if (!o)
            continue;
        if (auto* a = cmCast<FAttributes>(o)) {
            a->resetIterators();
        } else if (auto* sub = cmCast<FSubList>(o)) {
            sub->reset();
            for (int32_t k = 0; k < sub->getCount(); ++k)
                if (FAttributes* item = sub->at(k))
                    item->resetIterators();
        } else if (auto* l = cmCast<FAttrList>(o)) {
            l->reset();
        }
    }
}

namespace {
// Storing and loading must use the same name to find each other, so both fall back on this one
// constant when the caller passes null.
const char* const kAdditionalAttributes = "Additional Attributes";
} // namespace

// Copies the entries of a nested list into the set. False means only that there is no such nested
// list; entries that cannot be carried over are passed by. With keep true, a set holding gain 1
// still has 1 after loading a list with gain 2.
bool FAttributes::loadAttributeSet(FAttributeSet& set, const char* name, bool keep) const
{
    FAttributes* nested = getAttributes(name ? name : kAdditionalAttributes);
    if (!nested)
        return false;
    for (int32_t i = 0; i < nested->getMemberCount(); ++i) {
        FStringIDAttribute* m = nested->getMember(i);
        const char* key = m->getName().text();
        if (keep && set.find(key))
            continue;
        switch (m->getType()) {
        case FAttributeValue::kInteger:
            set.setInt(key, m->rawInt());
            break;
        case FAttributeValue::kFloat:
            set.setFloat(key, m->rawFloat());
            break;
        case FAttributeValue::kText:
            if (const char* t = m->getText())
                set.setString(key, t, 0);
            break;
        case FAttributeValue::kObject: {
            CmObject* o = m->getObject();
            if (auto* record = cmCast<FXmlObject>(o))
                o = record->getObject();
            if (o) {
                // The set is handed a reference of its own here, because the nested list keeps the
                // one it has.
                o->incRef();
                set.setObject(key, o, 1);
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Texts are stored by reference and objects as plain, so the set must outlive the stored entry, or
// the list must go through shareObjects first. Transient entries, raw pointers and interfaces with
// no CmObject behind them are left out.
bool FAttributes::storeAttributeSet(const FAttributeSet& set, const char* name)
{
    FAttributes* nested = nullptr;
    for (int32_t i = 0; i < set.getCount(); ++i) {
        FStringIDAttribute* a = set.at(i);
        if (!a || a->isTransient() || a->getType() == FAttributeValue::kPointer)
            continue;
        const char* key = a->getName().text();
        CmObject* object = a->getObject();
        if (!object && a->getType() == FAttributeValue::kInterface)
            object = cmCast<CmObject>(a->getInterface());
        uint16_t type = a->getType();
        if (type != FAttributeValue::kInteger && type != FAttributeValue::kFloat && type != FAttributeValue::kText
            && !object)
            continue;
        // The nested list is created at the first entry worth storing. A set with none adds no
        // entry, and an earlier one under that name stays.
        if (!nested)
            nested = new FAttributes;
        if (type == FAttributeValue::kInteger)
            nested->setIntAttribute(key, a->rawInt());
        else if (type == FAttributeValue::kFloat)
            nested->setFloat(key, a->rawFloat());
        else if (type == FAttributeValue::kText)
            nested->setString(key, a->getText(), false);
        else
            nested->setObject(key, object, kPlain);
    }
    if (nested)
        setObject(name ? name : kAdditionalAttributes, nested, kOwned);
    return true;
}

namespace {

// The objects whose attributes the sharing pass is working through, so that an
// object that stores itself inside its own state fails the pass instead of
// recursing without end.
struct ShareState
{
    FObjectIdTable& table;
    std::unordered_set<const CmObject*> open;
};

bool shareTree(FAttributes& list, ShareState& state);

// The record standing for a plain object: its instance the first time, a
// reference to that instance afterwards.
CmObject* recordFor(CmObject* object, ShareState& state)
{
    if (auto* instance = cmCast<FXmlInstance>(state.table.findRecord(object))) {
        auto* reference = new FXmlReference(instance->getId());
        reference->resolve(instance);
        return reference;
    }
    // The object stays in open while its own state is stored. If it turns up again in there, no
    // record for it exists yet, the insert reports a duplicate, and the null result fails the
    // pass.
    if (!state.open.insert(object).second)
        return nullptr;
    auto* attributes = new FAttributes;
    bool ok = object->storeAttributes(*attributes) && shareTree(*attributes, state);
    state.open.erase(object);
    if (!ok) {
        attributes->decRef();
        return nullptr;
    }
    // The object is entered only after its state has been stored and shared. A failure thus leaves
    // no record behind, and objects nested in it get their entries first. If two members hold the
    // same object, the first becomes the instance and the second a reference with the same id.
    uint64_t id = state.table.enter(object);
    auto* instance = new FXmlInstance(id, archiveClassName(object), attributes);
    state.table.setRecord(object, instance);
    return instance;
}

// Rewrites the list in place until nothing in it depends on borrowed texts or bytes and its plain
// objects have become records. Finished records, buffers and memory streams are passed over, so a
// value converted earlier is not wrapped again.
bool shareTree(FAttributes& list, ShareState& state)
{
    bool ok = true;
    for (int32_t i = 0; i < list.getMemberCount(); ++i) {
        FStringIDAttribute* m = list.getMember(i);
        if (!m)
            continue;
        if (m->getType() == FAttributeValue::kText && (m->getFlags() & FAttributeValue::kByReference)) {
            m->setText(m->getText(), false);
            continue;
        }
        CmObject* o = m->getObject();
        if (!o || cmCast<FXmlObject>(o) || cmCast<CmBuffer>(o) || cmCast<FMemoryStream>(o))
            continue;
        if (auto* a = cmCast<FAttributes>(o)) {
            if (!shareTree(*a, state))
                return false;
        } else if (auto* l = cmCast<FAttrList>(o)) {
            // Rewound so that a later reader starts at the first item, wherever the cursor was
            // left.
            l->reset();
            if (l->getCount() == 0)
                continue;
            if (auto* objects = cmCast<FObjectList>(l)) {
                // The new list owns its items, since the records are created here. A record that
                // was already in the old list needs an extra reference for that, because the old
                // list still counts on its own.
                auto* replaced = new FObjectList(true);
                for (int32_t k = 0; k < objects->getCount(); ++k) {
                    CmObject* item = objects->at(k);
                    if (cmCast<FXmlObject>(item)) {
                        item->incRef();
                        replaced->add(item);
                    } else if (CmObject* record = recordFor(item, state)) {
                        replaced->add(record);
                    } else {
                        ok = false;
                        break;
                    }
                }
                // Must come after the loop: replacing the value lets go of the old list, which the
                // loop is still reading.
                m->setObject(replaced, FAttributeValue::kOwned);
                if (!ok)
                    return false;
            } else if (auto* sub = cmCast<FSubList>(l)) {
                for (int32_t k = 0; k < sub->getCount(); ++k)
                    if (FAttributes* item = sub->at(k))
                        shareTree(*item, state);
            } else if (auto* texts = cmCast<FStringList>(l)) {
                texts->makeOwned();
            }
        } else if (auto* borrowed = cmCast<FAttrBuffer>(o)) {
            auto* copy = new FMemoryStream;
            if (borrowed->getSize() > 0)
                copy->writeRaw(borrowed->getData(), borrowed->getSize());
            // Writing leaves the stream position at the end; without this a reader would start
            // behind the data.
            copy->rewind();
            m->setObject(copy, FAttributeValue::kOwned);
        } else {
            CmObject* record = recordFor(o, state);
            if (!record)
                return false;
            m->setObject(record, FAttributeValue::kOwned);
        }
    }
    return ok;
}

} // namespace

// The table belongs to the caller. Passing the same one for several lists turns an object met in
// an earlier list into a reference in a later one. The tree is changed as the pass goes along, so
// after false it may be partly converted.
bool FAttributes::shareObjects(FObjectIdTable& table)
{
    ShareState state { table, {} };
    return shareTree(*this, state);
}

// The component interface.

int32_t FAttributes::Interface::setValue(const char* name, FVariant& v)
{
    // The owner flag is masked out, so that the choice depends on the kind of value alone.
    switch (v.type & ~FVariant::kOwner) {
    case FVariant::kInteger:
        return owner.setIntAttribute(name, v.intValue) ? kResultOk : kResultFalse;
    case FVariant::kFloat:
        return owner.setFloat(name, v.floatValue) ? kResultOk : kResultFalse;
    case FVariant::kString:
        return owner.setString(name, v.string, true) ? kResultOk : kResultFalse;
    case FVariant::kObject: {
        if (!v.object)
            return kResultFalse;
        bool owned = v.type & FVariant::kOwner;
        CmObject* o = cmCast<CmObject>(v.object);
        if (!o) {
            // Any other interface lives in the list through a wrapper that
            // holds a reference of its own.
            if (!owned)
                v.object->addRef();
            o = new CmDelegatingUnknown(v.object);
            owned = true;
            // The variant's reference now belongs to the wrapper. Clearing the flag at once keeps
            // the variant from releasing it a second time, whatever the outcome below.
            v.type &= uint16_t(~FVariant::kOwner);
        }
        // Without the owner flag a CmObject is stored as plain, and the caller has to keep it
        // alive while the entry is in use.
        if (!owner.setObject(name, o, owned ? kOwned : kPlain))
            return kResultFalse;
        // The list has taken the reference over, so the variant may no longer release it.
        if (owned)
            v.type &= uint16_t(~FVariant::kOwner);
        return kResultOk;
    }
    default:
        return kResultFalse;
    }
}

// Adds to the list under the name, creating it if needed. Unlike setValue it wraps nothing: an
// interface with no CmObject behind it is refused. An attribute list goes to a sub-list, any other
// object to an object list.
int32_t FAttributes::Interface::appendValue(const char* name, FVariant& v)
{
    switch (v.type & ~FVariant::kOwner) {
    case FVariant::kInteger:
        return owner.appendInt(name, v.intValue) ? kResultOk : kResultFalse;
    case FVariant::kFloat:
        return owner.appendFloat(name, v.floatValue) ? kResultOk : kResultFalse;
    case FVariant::kString:
        return owner.appendString(name, v.string, true) ? kResultOk : kResultFalse;
    case FVariant::kObject: {
        void* p = nullptr;
        if (!v.object || v.object->queryInterface(kCastQueryId, &p) != kResultOk || !p)
            return kResultFalse;
        auto* o = static_cast<CmObject*>(p);
        bool owned = v.type & FVariant::kOwner;
        bool done;
        if (auto* a = cmCast<FAttributes>(o)) {
            // The sub-list takes over a reference: the variant's, or a new one.
            if (!owned)
                a->incRef();
            done = owner.appendSubAttributes(name, a);
            if (!done && owned)
                a->incRef(); // appendSubAttributes released the one handed in
        } else {
            done = owner.appendObject(name, o, owned);
        }
        if (done && owned)
            v.type &= uint16_t(~FVariant::kOwner);
        return done ? kResultOk : kResultFalse;
    }
    default:
        return kResultFalse;
    }
}

int32_t FAttributes::Interface::setBinary(const char* name, const void* data, uint32_t size, bool copy)
{
    owner.setBinary(name, data, int32_t(size), copy);
    return kResultOk;
}

// The variant is cleared only once a value is certain, so on kResultFalse it keeps its old
// content. Texts and objects are lent without the owner flag: they stay valid only while the entry
// keeps them, and the caller must not release them.
int32_t FAttributes::Interface::getValue(const char* name, FVariant& v)
{
    FStringIDAttribute* m = owner.findMember(name);
    if (!m)
        return kResultFalse;
    switch (m->getType()) {
    case FAttributeValue::kInteger:
        v.clear();
        v.type = FVariant::kInteger;
        v.intValue = m->rawInt();
        return kResultOk;
    case FAttributeValue::kFloat:
        v.clear();
        v.type = FVariant::kFloat;
        v.floatValue = m->rawFloat();
        return kResultOk;
    case FAttributeValue::kText: {
        const char* t = m->getText();
        if (!t)
            return kResultFalse;
        v.clear();
        v.type = FVariant::kString;
        v.string = const_cast<char*>(t);
        return kResultOk;
    }
    case FAttributeValue::kObject: {
        CmObject* o = m->getObject();
        if (auto* record = cmCast<FXmlObject>(o))
            o = record->getObject();
        if (!o)
            return kResultFalse;
        v.clear();
        v.type = FVariant::kObject;
        v.object = o;
        return kResultOk;
    }
    default:
        return kResultFalse;
    }
}

// Reads the next item of whichever list type the name holds. Unlike getValue, it hands out objects
// and sub-lists with the owner flag and a reference that the variant must release. Items of a text
// list are still lent.
int32_t FAttributes::Interface::getNextValue(const char* name, FVariant& v)
{
    FAttrList* l = owner.findList(name);
    if (!l)
        return kResultFalse;
    if (auto* ints = cmCast<FIntList>(l)) {
        int64_t x = 0;
        if (!ints->next(x))
            return kResultFalse;
        v.clear();
        v.type = FVariant::kInteger;
        v.intValue = x;
        return kResultOk;
    }
    if (auto* floats = cmCast<FFloatList>(l)) {
        double x = 0;
        if (!floats->next(x))
            return kResultFalse;
        v.clear();
        v.type = FVariant::kFloat;
        v.floatValue = x;
        return kResultOk;
    }
    if (auto* sub = cmCast<FSubList>(l)) {
        FAttributes* a = sub->next();
        if (!a)
            return kResultFalse;
        a->incRef();
        v.clear();
        v.type = FVariant::kObject | FVariant::kOwner;
        v.object = a;
        return kResultOk;
    }
    if (auto* texts = cmCast<FStringList>(l)) {
        bool atEnd = false;
        const char* t = texts->next(atEnd);
        if (atEnd)
            return kResultFalse;
        v.clear();
        v.type = FVariant::kString;
        v.string = const_cast<char*>(t);
        return kResultOk;
    }
    if (!cmCast<FObjectList>(l))
        return kResultFalse;
    // An item that does not resolve ends nothing: the next read goes on.
    if (l->getPosition() >= l->getCount()) {
        // Reaching the end rewinds the list. With three items the fourth call answers kResultFalse
        // and the fifth returns the first item again.
        l->reset();
        return kResultFalse;
    }
    CmObject* o = owner.getNextObject(name, "CmObject");
    if (!o)
        return kResultFalse;
    v.clear();
    // String objects are handed out as text rather than as objects. The reference from
    // getNextObject is given back only after the text has been passed on, since the text lives in
    // the string object.
    if (auto* s = cmCast<CmString>(o)) {
        v.setString(s->text());
        o->decRef();
    } else {
        v.type = FVariant::kObject | FVariant::kOwner;
        v.object = o;
    }
    return kResultOk;
}

int32_t FAttributes::Interface::getListCount(const char* name)
{
    return owner.getListCount(name);
}

int32_t FAttributes::Interface::resetList(const char* name)
{
    return owner.resetList(name) ? kResultOk : kResultFalse;
}

int32_t FAttributes::Interface::resetIterators()
{
    owner.resetIterators();
    return kResultOk;
}

int32_t FAttributes::Interface::getBinary(const char* name, void* data, uint32_t size)
{
    return owner.getBinary(name, data, size) ? kResultOk : kResultFalse;
}

uint32_t FAttributes::Interface::getBinarySize(const char* name)
{
    return owner.getBinarySize(name);
}
