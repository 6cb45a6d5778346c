#pragma once
#include "framework/gui/draw/iskindependent.h"
#include "framework/gui/draw/ubitmap.h"

#include <string>
#include <vector>

class FPath;
class UBitmapCollection;

// What the skin-bound objects below need of the skin builder, which lives
// above this layer and installs itself here. Without one, dependents are not
// kept and skin lookups find nothing.
class USkinServices
{
public:
    virtual ~USkinServices() = default;

    virtual void addSkinDependent(ISkinDependent* dependent) = 0;
    virtual void removeSkinDependent(ISkinDependent* dependent) = 0;
    // Whether the process's builder exists.
    virtual bool hasBuilder() = 0;
    // The current skin's bitmap of the name (no reference added), or null.
    virtual UBitmap* findSkinBitmap(const char* name) = 0;
    // Whether the builder holds a skin description.
    virtual bool hasDescription() = 0;
    // The current skin's collection of the name (no reference added), or null.
    virtual UBitmapCollection* findSkinBitmapCollection(const char* name) = 0;

    static USkinServices* get();
    // Not owned; null removes it.
    static void set(USkinServices* services);
};

// The skin's bitmap of a name, fetched again at every skin change; the bitmap
// operations go to it. Holds no pixels of its own. A clone keeps the bitmap
// it was cloned with and does not follow later skins.
class USkinBitmap : public UBitmap, public ISkinDependent
{
public:
    explicit USkinBitmap(const char* name);
    USkinBitmap(const USkinBitmap& other);
    ~USkinBitmap() override;

    bool isValid() const override { return skinBitmap != nullptr; }
    void* getNative() override;
    URect& getRect(URect& out) override;
    int32_t getWidth() override;
    int32_t getHeight() override;
    int32_t getDepth() override;
    void setTransparentColor(const UColor& color) override;
    void clearTransparentColor() override;
    bool hasTransparentColor() const override;
    UColor* getTransparentColor() const override;
    bool allocate() override;
    bool copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    bool copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    UBitmap* createSection(const URect& area) override;
    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    bool markChangedAt(const UPoint& where) override;

    void skinChanged() override;

    UBitmap* getSkinBitmap() const { return skinBitmap; }
    const char* getName() const { return name.c_str(); }

    CM_DECLARE_CLASS_UNREGISTERED(USkinBitmap, UBitmap)

    UBitmap* skinBitmap = nullptr; // counted
    std::string name;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/draw/ubitmapcollection.h"
#include "framework/gui/draw/uskinbitmapcollection.h"
