#include "framework/base/cmstring.h"

#include "framework/base/cmcontainer.h"
#include "framework/xml/fattributes.h"

// FString::emptyString is constant-initialised, so it exists before this
// unit registers CmString.
CM_IMPLEMENT_CLASS(CmString, CmObject)

bool CmString::isEqual(const CmObject* other) const
{
    if (other && other->isKindOf("CmString"))
        return FString::compare(*static_cast<const CmString*>(other), 0) == 0;
    return CmObject::isEqual(other);
}

int32_t CmString::compare(const CmObject* other) const
{
    if (other && other->isKindOf("CmString"))
        return FString::compare(*static_cast<const CmString*>(other), 0);
    return CmObject::compare(other);
}

uint32_t CmString::hash(uint32_t size) const
{
    return hashStringKey(buffer, size);
}

bool CmString::load(FArchive& archive)
{
    return readFromArchive(archive);
}

bool CmString::store(FArchive& archive) const
{
    return writeToArchive(archive);
}

bool CmString::storeAttributes(FAttributes& list) const
{
    // A copy, so the list stays valid when this string changes or dies.
    return list.setString("s", text(), true);
}

bool CmString::loadAttributes(FAttributes& list)
{
    const char* s = list.getString("s");
    if (!s)
        return false;
    assign(s);
    return true;
}

int32_t CmString::split(const char* text, CmContainer& destination, char separator, bool trim)
{
    destination.ownership = CmContainer::kTakesOver;
    FString rest(text);
    int32_t c;
    while ((c = rest.indexOf(separator, 0)) >= 0) {
        auto* piece = new CmString(rest, c);
        if (trim)
            piece->trim();
        // An element the destination refuses is not its to release.
        if (piece->isEmpty() || !destination.add(piece))
            piece->release();
        rest.remove(0, c + 1);
    }
    if (trim)
        rest.trim();
    if (!rest.isEmpty()) {
        auto* piece = new CmString(rest);
        if (!destination.add(piece))
            piece->release();
    }
    return destination.getCount();
}
