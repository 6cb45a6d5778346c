/*
 * Offers a named attribute set through the IAttributeList2 interface and, in its second half,
 * keeps a similar set keyed by integers. The named calls pass straight to an FAttributeSet, which
 * the list either owns or borrows. Binary data and objects of other origin are wrapped in
 * CmObjects on the way in, since the set stores only those. The integer set makes its ordered
 * array with the first entry and finds entries by comparing keys.
 */
#include "framework/xml/fattributelistimp.h"

#include "framework/base/cmbuffer.h"
#include "framework/base/cmorderedarray.h"
#include "framework/base/cmuid.h"
#include "framework/core/fattributeset.h"
#include "framework/core/fhostclasses.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fattributevalue.h"

CM_IMPLEMENT_CLASS(FAttributeListImp, CmObject)

namespace {

FUnknown* newAttributes()
{
    auto* list = new FAttributes;
    return list->getIAttributes();
}

FUnknown* newAttributeList()
{
    // The cast matters: the caller receives an FUnknown pointer, which has to come from the
    // interface base and not from the CmObject base.
    return static_cast<IAttributeList2*>(new FAttributeListImp);
}

void registerAttributeHostClasses()
{
    FHostClasses::registerClass(IAttributes::iid, newAttributes);
    FHostClasses::registerClass(IAttributeList::iid, newAttributeList);
    FHostClasses::registerClass(IAttributeList2::iid, newAttributeList);
}
// Constructing this static object is what gets the three interface ids registered at startup.
FStartupRegistration attributeHostClasses(registerAttributeHostClasses);

} // namespace

// A set passed in is borrowed and must outlive this object; without one the list makes its own and
// deletes it.
FAttributeListImp::FAttributeListImp(FAttributeSet* s)
    : set(s ? s : new FAttributeSet)
    , ownsSet(s == nullptr)
{
}

// The copy always gets a set of its own, even if the other list borrows one, so neither sees the
// other's later changes.
FAttributeListImp::FAttributeListImp(const FAttributeListImp& other)
    : CmObject(other)
    , IAttributeList2()
    , set(new FAttributeSet(*other.set))
    , ownsSet(true)
{
}

FAttributeListImp::~FAttributeListImp()
{
    if (ownsSet)
        delete set;
}

int32_t FAttributeListImp::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IAttributeList::iid || iid == IAttributeList2::iid) {
        addRef();
        *obj = static_cast<IAttributeList2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool FAttributeListImp::setInt(const char* name, int64_t value)
{
    return set->setInt(name, value);
}

// A missing name and a stored 0 look the same here; the overload with a reference tells them apart
// and leaves the value untouched when the name is missing.
int64_t FAttributeListImp::getInt(const char* name)
{
    FStringIDAttribute* a = set->find(name);
    return a ? a->getInt64() : 0;
}

bool FAttributeListImp::getInt(const char* name, int64_t& value)
{
    FStringIDAttribute* a = set->find(name);
    if (!a)
        return false;
    value = a->getInt64();
    return true;
}

bool FAttributeListImp::setFloat(const char* name, double value)
{
    return set->setFloat(name, value);
}

double FAttributeListImp::getFloat(const char* name)
{
    FStringIDAttribute* a = set->find(name);
    return a ? a->getFloat() : 0;
}

bool FAttributeListImp::getFloat(const char* name, double& value)
{
    FStringIDAttribute* a = set->find(name);
    if (!a)
        return false;
    value = a->getFloat();
    return true;
}

bool FAttributeListImp::setString(const char* name, const char* text)
{
    return set->setString(name, text, 0);
}

const char* FAttributeListImp::getString(const char* name)
{
    FStringIDAttribute* a = set->find(name);
    return a ? a->getText() : nullptr;
}

bool FAttributeListImp::contains(const char* name)
{
    return set->find(name) != nullptr;
}

bool FAttributeListImp::remove(const char* name)
{
    return set->remove(name);
}

bool FAttributeListImp::isEmpty()
{
    return set->isEmpty();
}

// Integers, floats and texts are reported; entries of other types are skipped but still counted in
// the result. With two integers and one object the visitor gets two calls and the result is 3. A
// null visitor just yields the count.
int32_t FAttributeListImp::visit(IAttributeVisitor* visitor)
{
    int32_t count = set->getCount();
    for (int32_t i = 0; visitor && i < count; ++i) {
        FStringIDAttribute* a = set->at(i);
        switch (a->getType()) {
        case FAttributeValue::kInteger:
            visitor->visitInt(this, a->getName().text(), a->getInt64());
            break;
        case FAttributeValue::kFloat:
            visitor->visitFloat(this, a->getName().text(), a->getFloat());
            break;
        case FAttributeValue::kText:
            visitor->visitString(this, a->getName().text(), a->getText());
            break;
        default:
            break;
        }
    }
    return count;
}

bool FAttributeListImp::setBinary(const char* name, const void* data, uint32_t size)
{
    // CmBuffer takes a signed 32-bit size, so larger sizes are refused before the cast could turn
    // them negative. Empty data is refused too.
    if (!name || !data || size == 0 || size > uint32_t(INT32_MAX))
        return false;
    return set->setObject(name, new CmBuffer(data, int32_t(size)), 1);
}

bool FAttributeListImp::getBinary(const char* name, const void*& data, uint32_t& size)
{
    FStringIDAttribute* a = name ? set->find(name) : nullptr;
    auto* buffer = a ? cmCast<CmBuffer>(a->getObject()) : nullptr;
    if (!buffer)
        return false;
    // The caller gets the stored buffer's own pointer, so it must not be used after the entry is
    // replaced or removed.
    data = buffer->getData();
    size = buffer->getSize();
    return true;
}

// Lets a caller read a fixed structure without checking the size itself: with a minimum of 16, an
// entry of 12 bytes gives null and one of 20 is accepted.
const void* FAttributeListImp::getBinaryData(const char* name, uint32_t minimumSize)
{
    const void* data = nullptr;
    uint32_t size = 0;
    if (!getBinary(name, data, size) || size < minimumSize)
        return nullptr;
    return data;
}

bool FAttributeListImp::setObject(const char* name, FUnknown* object)
{
    // A CmObject goes into the set directly. Another implementation of FUnknown needs the wrapper,
    // which is new and therefore handed over with ownership 1.
    if (CmObject* o = cmCast<CmObject>(object))
        return set->setObject(name, o, 0);
    if (!object)
        return set->setObject(name, nullptr, 0);
    // The wrapper takes over a reference of its own.
    object->addRef();
    return set->setObject(name, new CmDelegatingUnknown(object), 1);
}

FUnknown* FAttributeListImp::getObject(const char* name)
{
    return set->getObject(name);
}

FIntIDAttributeSet::~FIntIDAttributeSet()
{
    if (values)
        values->release();
}

FIntIDAttribute* FIntIDAttributeSet::find(int32_t key) const
{
    if (!values)
        return nullptr;
    // The array compares whole attributes, so a temporary one carrying just the key serves as the
    // search pattern.
    FIntIDAttribute probe(key);
    int32_t i = values->getIndex(&probe);
    return i >= 0 ? static_cast<FIntIDAttribute*>(values->at(i)) : nullptr;
}

int32_t FIntIDAttributeSet::getCount() const
{
    return values ? values->getCount() : 0;
}

FIntIDAttribute* FIntIDAttributeSet::at(int32_t position) const
{
    return values ? static_cast<FIntIDAttribute*>(values->at(position)) : nullptr;
}

// Returns the entry of the key or adds an empty one, so a key occurs only once and setting it
// again overwrites its value.
FIntIDAttribute* FIntIDAttributeSet::obtain(int32_t key)
{
    if (FIntIDAttribute* a = find(key))
        return a;
    if (!values) {
        values = new CmOrderedArray(0, 10);
        // The array takes over the reference of each attribute added, which is why only a failed
        // add releases it here.
        values->ownership = CmContainer::kTakesOver;
    }
    auto* a = new FIntIDAttribute(key);
    if (!values->add(a)) {
        a->release();
        return nullptr;
    }
    return a;
}

bool FIntIDAttributeSet::setInt(int32_t key, int64_t value)
{
    if (FIntIDAttribute* a = obtain(key))
        a->setInt64(value);
    return true;
}

bool FIntIDAttributeSet::setFloat(int32_t key, double value)
{
    if (FIntIDAttribute* a = obtain(key))
        a->setFloat(value);
    return true;
}

bool FIntIDAttributeSet::setString(int32_t key, const char* text, bool byReference)
{
    if (FIntIDAttribute* a = obtain(key))
        a->setText(text, byReference);
    return true;
}

// Ownership 1 hands the caller's reference over, 2 shares the object, and other values store it
// plainly. A null object removes the entry; find() gives null while there is no array, so values
// is not touched then.
bool FIntIDAttributeSet::setObject(int32_t key, CmObject* object, int32_t ownership)
{
    if (!object) {
        if (FIntIDAttribute* a = find(key))
            values->removePointer(a);
        return true;
    }
    uint16_t bits = ownership == 1 ? FAttributeValue::kOwned : ownership == 2 ? FAttributeValue::kShared : 0;
    if (FIntIDAttribute* a = obtain(key))
        a->setObject(object, bits);
    else if (ownership == 1)
        object->release();
    return true;
}
