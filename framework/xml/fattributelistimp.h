#pragma once
#include "framework/base/cmobject.h"
#include "framework/xml/iattributes.h"

#include <cstdint>

class CmOrderedArray;
class FAttributeSet;
class FIntIDAttribute;

// The component interface of a name-sorted attribute set: over a caller's set,
// or over a set of its own when none is given. One thread at a time.
class FAttributeListImp : public CmObject, public IAttributeList2
{
public:
    explicit FAttributeListImp(FAttributeSet* set = nullptr);
    FAttributeListImp(const FAttributeListImp& other);
    FAttributeListImp& operator=(const FAttributeListImp&) = delete;
    ~FAttributeListImp() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    bool setInt(const char* name, int64_t value) override;
    int64_t getInt(const char* name) override;
    bool getInt(const char* name, int64_t& value) override;
    bool setFloat(const char* name, double value) override;
    double getFloat(const char* name) override;
    bool getFloat(const char* name, double& value) override;
    bool setString(const char* name, const char* text) override;
    const char* getString(const char* name) override;
    bool contains(const char* name) override;
    bool remove(const char* name) override;
    bool isEmpty() override;
    int32_t visit(IAttributeVisitor* visitor) override;
    bool setBinary(const char* name, const void* data, uint32_t size) override;
    bool getBinary(const char* name, const void*& data, uint32_t& size) override;
    const void* getBinaryData(const char* name, uint32_t minimumSize) override;
    bool setObject(const char* name, FUnknown* object) override;
    FUnknown* getObject(const char* name) override;

    FAttributeSet* getSet() const { return set; }

    CM_DECLARE_CLASS(FAttributeListImp, CmObject)

private:
    FAttributeSet* set;
    bool ownsSet;
};

// Values keyed by a 32-bit number, ordered by the key taken as unsigned; the
// name-less counterpart of FAttributeSet. One pointer, null while empty.
// One thread at a time.
class FIntIDAttributeSet
{
public:
    FIntIDAttributeSet() = default;
    FIntIDAttributeSet(const FIntIDAttributeSet&) = delete;
    FIntIDAttributeSet& operator=(const FIntIDAttributeSet&) = delete;
    ~FIntIDAttributeSet();

    FIntIDAttribute* find(int32_t key) const;
    int32_t getCount() const;
    FIntIDAttribute* at(int32_t position) const;

    // Every setter answers true.
    bool setInt(int32_t key, int64_t value);
    bool setFloat(int32_t key, double value);
    bool setString(int32_t key, const char* text, bool byReference);
    // ownership 0 plain, 1 owned, 2 shared; a null object removes the key.
    bool setObject(int32_t key, CmObject* object, int32_t ownership);

private:
    FIntIDAttribute* obtain(int32_t key);

    CmOrderedArray* values = nullptr;
};
