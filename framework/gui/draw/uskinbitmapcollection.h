#pragma once
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uskinbitmap.h"

#include <string>
#include <vector>

class FPath;
class UBitmapCollection;

// The skin's collection of a name. Empty until the first skin-change notice,
// then the skin's collection of that name (or none) at every notice. The name
// is not copied and must outlive the object.
class USkinBitmapCollection : public UBitmapCollection, public ISkinDependent
{
public:
    explicit USkinBitmapCollection(const char* name);
    USkinBitmapCollection(const USkinBitmapCollection& other);
    ~USkinBitmapCollection() override;

    bool isValid() const override { return skinCollection != nullptr; }
    bool appendBitmap(UBitmap* bitmap) override;
    bool addResource(int32_t number, const FPath* module) override;
    bool select(int32_t index) override;
    int32_t getCount() const override;
    UBitmap* getCurrent() const override;
    UBitmap* getAt(int32_t index) const override;

    void skinChanged() override;

    UBitmapCollection* getSkinCollection() const { return skinCollection; }

    CM_DECLARE_CLASS_UNREGISTERED(USkinBitmapCollection, UBitmapCollection)

    UBitmapCollection* skinCollection = nullptr; // counted
    const char* name;
};
