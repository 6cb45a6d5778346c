#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"

#include <cstdint>

// The carrier of the objects a user moves between places (drags, the
// clipboard): an ordered list of objects that a receiver asks for by position
// and by the class it wants, as the item itself or as an object the global
// converter makes from it. The package holds one reference on each item.
// Main thread.
class UDataPackage : public CmObject
{
public:
    UDataPackage();
    // The same items, each with a reference of the copy's own.
    UDataPackage(const UDataPackage& other);
    ~UDataPackage() override;

    virtual void removeAll();
    // Adds a reference; false for null or when the list cannot grow.
    virtual bool add(CmObject* object);
    virtual int32_t getCount() const;
    // The item when the position is valid and the item is of the class (any
    // class for null); no reference added.
    virtual CmObject* getItem(int32_t position, const char* className) const;

    bool canConvert(int32_t position, const char* className) const;
    // The item (a reference added) when it is of the class, else a new
    // object the converter makes from it; the caller owns what comes back.
    CmObject* getItemAs(int32_t position, const char* className) const;
    // Paths the converters turn into objects are replaced by them.
    void resolvePaths();
    // "Get Text Item": the text of the string at position 0 (directly or
    // converted) under "Text"; 0 when there is none. Lets views below the
    // shell take dropped texts.
    int32_t receiveMessage(FMessage* message) override;

    CM_DECLARE_CLASS(UDataPackage, CmObject)

private:
    CmArray items;
};
