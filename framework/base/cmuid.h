#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fuid.h"

#include <cstdint>

class FModuleBase;

namespace FTypes {
class String;
}

// A 16-byte id that is also an object, so ids can live in containers, be
// archived and compared by value. Besides the 32-digit hexadecimal form it
// has a 26-character base-32 form. Order and hash stay those of CmObject.
// One thread at a time.
class CmUID : public CmObject, public FUID
{
public:
    CmUID() = default;
    explicit CmUID(const uint8_t* sixteen)
        : FUID(sixteen)
    {
    }
    CmUID(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
        : FUID(l1, l2, l3, l4)
    {
    }
    explicit CmUID(const FUID& id)
        : FUID(id)
    {
    }
    CmUID(const CmUID& other)
        : CmObject(other)
        , FUID(other)
    {
    }
    CmUID& operator=(const CmUID& other)
    {
        FUID::operator=(other);
        return *this;
    }
    ~CmUID() override = default;

    // 32 upper-case hexadecimal digits, first byte first; buffer of 33.
    void toHexString(char* buffer33) const;
    // Sets bytes from pairs of hexadecimal digits (upper or lower case) of at
    // most the first 32 characters; bytes beyond those given keep their values
    // and an odd last digit is the high half of its byte. False, the id
    // unchanged, for an empty text or a character that is no hex digit.
    bool fromHexString(const char* text);
    using FUID::toString;
    void toString(FTypes::String& string) const;
    // 26 characters '0'-'9', 'A'-'V' of five bits each, low bit first; buffer of 27.
    void toBase32(char* buffer27) const;
    // Reads what toBase32 writes, in either letter case. False, the id
    // unchanged, for a text that is not such a form.
    bool fromBase32(const char* text);

    // Equal to another CmUID with the same bytes, to nothing else.
    bool isEqual(const CmObject* other) const override;
    // The hexadecimal form as a stored text; load answers false when no id was read.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // The hexadecimal form as "GUID".
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(CmUID, CmObject)
};

// Stands for an interface object that is no CmObject (a component made by a
// loaded module): interface queries, the cast query included, go to the
// wrapped object. Its own count is separate from the wrapped object's; it
// holds one reference to the wrapped object and one use of the module that
// made it, so the module's code stays loaded while it lives. Without a wrapped
// object every query answers kNoInterface. One thread at a time.
class CmDelegatingUnknown : public CmObject
{
public:
    // Takes over the caller's reference to the wrapped object; retains the
    // owner when one is given.
    explicit CmDelegatingUnknown(FUnknown* wrapped = nullptr, FModuleBase* owner = nullptr);
    // The same wrapped object with one more reference, and one more use of
    // the same owner.
    CmDelegatingUnknown(const CmDelegatingUnknown& other);
    CmDelegatingUnknown& operator=(const CmDelegatingUnknown&) = delete;
    // Releases the wrapped object, then the owner's use.
    ~CmDelegatingUnknown() override;

    FUnknown* getWrapped() const { return wrapped; }
    FModuleBase* getOwner() const { return owner; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    // The same object, or both standing for the same wrapped object.
    bool isEqual(const CmObject* other) const override;
    // The wrapped object's persistent state (IPersistent): its class id and
    // its attributes. Loading makes a new instance of that class through the
    // component registry and hands it the attributes; false when any step
    // fails (a new instance without the interface stays wrapped).
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // "GUID" (the class id as 32 hexadecimal digits) and "ObjData" (the
    // object's own attributes).
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(CmDelegatingUnknown, CmObject)

    FUnknown* wrapped;

private:
    // Replaces the wrapped object by a new instance of the class, made
    // through the component registry; the new one keeps its module loaded.
    void replaceByClass(const FUID& classId);

    FModuleBase* owner;
};
