#include "framework/core/fmessage.h"

#include "framework/base/cmstring.h"
#include "framework/core/flock.h"
#include "framework/files/farchive.h"
#include "framework/xml/fattributevalue.h"

#include <vector>

CM_IMPLEMENT_CLASS(FMessage, CmObject)

namespace {

FLock& objectClassLock()
{
    static FLock l("FLock");
    return l;
}

std::vector<const FClassRegistry::FClassWrapper*>& objectClasses()
{
    static std::vector<const FClassRegistry::FClassWrapper*> classes { &CmString::classInfo };
    return classes;
}

bool messageClassFilter(const FClassRegistry::FClassWrapper* c)
{
    return FMessage::isObjectClassRegistered(c);
}

} // namespace

void FMessage::registerObjectClass(const FClassRegistry::FClassWrapper* c)
{
    if (!c)
        return;
    FGuard hold(objectClassLock());
    auto& classes = objectClasses();
    for (auto* k : classes)
        if (k == c)
            return;
    classes.push_back(c);
}

bool FMessage::isObjectClassRegistered(const FClassRegistry::FClassWrapper* c)
{
    if (!c)
        return false;
    FGuard hold(objectClassLock());
    for (auto* k : objectClasses())
        if (k == c || (k->getName() && c->getName() && strcmp(k->getName(), c->getName()) == 0))
            return true;
    return false;
}

FMessage::FMessage() = default;

FMessage::FMessage(const char* name)
    : name(name)
{
}

FMessage::FMessage(const FMessage& other)
    : CmObject(other)
    , IMessage()
    , name(other.name)
    , attributes(other.attributes)
{
}

FMessage::~FMessage() = default;

int32_t FMessage::queryInterface(const FUID& id, void** obj)
{
    if (id == IMessage::iid) {
        addRef();
        *obj = static_cast<IMessage*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

bool FMessage::isName(const char* text)
{
    return name.compare(text, 0) == 0;
}

int32_t FMessage::setName(const char* text)
{
    name.assign(text);
    return kResultOk;
}

int32_t FMessage::setInt(const char* key, int64_t value)
{
    attributes.setInt(key, value);
    return kResultOk;
}

int32_t FMessage::getInt(const char* key, int64_t& value)
{
    FStringIDAttribute* a = attributes.find(key);
    value = a ? a->getInt64() : 0;
    return a ? kResultOk : kResultFalse;
}

int64_t FMessage::getInt(const char* key)
{
    return attributes.getInt(key);
}

int32_t FMessage::setFloat(const char* key, double value)
{
    attributes.setFloat(key, value);
    return kResultOk;
}

int32_t FMessage::getFloat(const char* key, double& value)
{
    FStringIDAttribute* a = attributes.find(key);
    value = a ? a->getFloat() : 0;
    return a ? kResultOk : kResultFalse;
}

double FMessage::getFloat(const char* key)
{
    return attributes.getFloat(key);
}

int32_t FMessage::setString(const char* key, const char* text)
{
    attributes.setString(key, text, 0);
    return kResultOk;
}

const char* FMessage::getString(const char* key)
{
    return attributes.getString(key);
}

bool FMessage::setObject(const char* key, CmObject* object, int32_t ownership)
{
    return attributes.setObject(key, object, ownership);
}

CmObject* FMessage::getObject(const char* key)
{
    return attributes.getObject(key);
}

bool FMessage::setStringRef(const char* key, FString& string)
{
    return attributes.setStringRef(key, &string);
}

FString* FMessage::getStringRef(const char* key)
{
    return attributes.getStringRef(key);
}

bool FMessage::hasAttribute(const char* key)
{
    return attributes.find(key) != nullptr;
}

bool FMessage::removeAttribute(const char* key)
{
    return attributes.remove(key);
}

bool FMessage::store(FArchive& archive) const
{
    return FAttributeSet::writeText(archive, name.text()) && attributes.store(archive);
}

bool FMessage::load(FArchive& archive)
{
    if (!FAttributeSet::readText(archive, name))
        return false;
    // Objects in a message come from outside: only registered classes.
    FArchive::ClassFilter saved = archive.getClassFilter();
    archive.setClassFilter(&messageClassFilter);
    bool ok = attributes.load(archive);
    archive.setClassFilter(saved);
    return ok;
}
