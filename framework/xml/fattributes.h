#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/xml/fattrbuffer.h"
#include "framework/xml/fattributevalue.h"
#include "framework/xml/fattrlist.h"
#include "framework/xml/iattributes.h"

#include <cstdint>

class CmArray;
class FAttributeSet;
class FObjectIdTable;

// An ordered list of named, typed values: the in-memory form of settings,
// presets and archived objects. Names are unique; a set replaces the value of
// an existing name, otherwise appends. Texts are held by reference unless a
// copy is asked for. Two lists may share one member array (storeAttributes,
// loadAttributes). One thread at a time.
class FAttributes : public CmObject
{
public:
    // Ownership of setObject.
    enum : int32_t {
        kPlain = 0,
        kOwned = 1,
        kShared = 2,
    };

    FAttributes();
    // A new member array with a clone of every member not marked kNotCopied.
    FAttributes(const FAttributes& other);
    FAttributes& operator=(const FAttributes&) = delete;
    ~FAttributes() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    // Both make the two lists share one member array.
    bool storeAttributes(FAttributes& destination) const override;
    bool loadAttributes(FAttributes& source) override;
    // The binary attribute form.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;

    IAttributes* getIAttributes() { return &iface; }

    // Scalar members.
    bool setIntAttribute(const char* name, int64_t value, int32_t creation = 0);
    bool setFloat(const char* name, double value);
    bool setString(const char* name, const char* text, bool copy);
    bool setString(const char* name, const FTypes::String& text, bool copy);
    // ownership kPlain, kOwned or kShared; a null object removes the member.
    bool setObject(const char* name, CmObject* object, int32_t ownership);
    // As setObject, but a null object leaves the list untouched.
    bool setOptionalObject(const char* name, CmObject* object, int32_t ownership);
    // With copy a CmBuffer holding a copy, otherwise an FAttrBuffer pointing at the bytes.
    bool setBinary(const char* name, const void* bytes, int32_t size, bool copy);
    // The object's own attributes as a nested list; false when it refuses.
    bool storeObject(const char* name, const CmObject* object);
    bool contains(const char* name) const;
    bool remove(const char* name);
    void removeAll();

    // Scalar reads; false (or 0, null) when the member is missing.
    bool readInt64(const char* name, int64_t& value) const;
    int64_t getInt64(const char* name) const;
    bool getInt(const char* name, int32_t& value) const;
    bool getInt(const char* name, uint32_t& value) const;
    bool getInt32(const char* name, int32_t& value) const { return getInt(name, value); }
    bool getInt32(const char* name, uint32_t& value) const { return getInt(name, value); }
    bool getInt16(const char* name, int16_t& value) const;
    bool getUInt16(const char* name, uint16_t& value) const;
    bool getInt8(const char* name, int8_t& value) const;
    bool getUInt8(const char* name, uint8_t& value) const;
    // True exactly when the integer value is greater than 0.
    bool getBool(const char* name, bool& value) const;
    bool getFloat(const char* name, double& value) const;
    bool getFloat(const char* name, float& value) const;
    double getFloat(const char* name) const;
    // Never turns numbers into text.
    const char* getString(const char* name) const;
    bool getString(const char* name, FTypes::String& text) const;
    // No reference added.
    FAttributes* getAttributes(const char* name) const;
    // An archived object is created first. The caller gets a reference to
    // give back (CmRef::adopt holds it); the get… readers lend theirs.
    CmObject* takeObject(const char* name, const char* className = nullptr) const;
    bool loadObject(const char* name, CmObject* object) const;
    uint32_t getBinarySize(const char* name) const;
    const void* getBinaryData(const char* name) const;
    bool getBinary(const char* name, void* destination, uint32_t length) const;

    // Lists under one name. An append onto a member of another kind replaces it.
    bool appendSubAttributes(const char* name, FAttributes* list);
    // With share the stored tree is made self-contained and objects met twice
    // are kept once (shareObjects).
    bool appendStoredObject(const char* name, const CmObject* object, bool share);
    // The caller gets a reference; null at the end (the position returns to 0).
    FAttributes* getNextSubAttributes(const char* name);
    bool loadNextSubAttributes(const char* name, CmObject* object);
    bool appendObject(const char* name, CmObject* object, bool owned);
    CmObject* getNextObject(const char* name, const char* className = nullptr);
    bool appendInt(const char* name, int64_t value);
    bool appendFloat(const char* name, double value);
    bool getNextInt(const char* name, int64_t& value);
    bool getNextInt(const char* name, int32_t& value);
    bool getNextInt(const char* name, int16_t& value);
    bool getNextFloat(const char* name, double& value);
    bool appendString(const char* name, const char* text, bool copy);
    bool getNextString(const char* name, FTypes::String& text);
    int32_t getListCount(const char* name) const;
    bool resetList(const char* name);
    // Every read position of the tree back to 0.
    void resetIterators();

    // Exchange with an attribute set through a nested list of the name (null:
    // "Additional Attributes"). load copies its members into the set (with
    // keep, names the set has are left); false when the nested list is missing.
    bool loadAttributeSet(FAttributeSet& set, const char* name, bool keep) const;
    // store copies the set's stored values (texts by reference, objects as
    // plain pointers); nothing is stored for a set without such values.
    bool storeAttributeSet(const FAttributeSet& set, const char* name);

    // Replaces the objects of the tree by archive records (FXmlInstance,
    // FXmlReference) numbered through the table, and owned copies of borrowed
    // texts and bytes. False when an object refuses to store itself.
    bool shareObjects(FObjectIdTable& table);

    // Members by position, for the archive forms.
    int32_t getMemberCount() const;
    FStringIDAttribute* getMember(int32_t index) const;
    FStringIDAttribute* findMember(const char* name) const;
    int32_t indexOf(const char* name) const;

    CM_DECLARE_CLASS(FAttributes, CmObject)

private:
    // The component interface of this list; shares its reference count.
    class Interface : public IAttributes
    {
    public:
        explicit Interface(FAttributes& owner)
            : owner(owner)
        {
        }
        int32_t queryInterface(const FUID& iid, void** obj) override { return owner.queryInterface(iid, obj); }
        int32_t addRef() override { return owner.incRef(); }
        int32_t release() override { return owner.decRef(); }
        int32_t setValue(const char* name, FVariant& value) override;
        int32_t appendValue(const char* name, FVariant& value) override;
        int32_t setBinary(const char* name, const void* data, uint32_t size, bool copy) override;
        int32_t getValue(const char* name, FVariant& value) override;
        int32_t getNextValue(const char* name, FVariant& value) override;
        int32_t getListCount(const char* name) override;
        int32_t resetList(const char* name) override;
        int32_t resetIterators() override;
        int32_t getBinary(const char* name, void* data, uint32_t size) override;
        uint32_t getBinarySize(const char* name) override;

    private:
        FAttributes& owner;
    };

    // The member of the name, created (appended) when missing.
    FStringIDAttribute* obtain(const char* name, int32_t creation = 0);
    FAttrList* findList(const char* name) const;
    template <class L>
    L* obtainList(const char* name, bool (*fits)(const L&, bool), bool flag);
    CmArray* ensureMembers();

    CmArray* members;
    Interface iface;
};
