#pragma once
#include "framework/gui/draw/ubitmap.h"

#include <string>
#include <vector>

class FPath;
class UBitmapCollection;

// An object that follows the skin: told after a new skin is in force. Made
// registered with the skin builder (through USkinServices); a copy made with
// the protected constructor stays unregistered. Main thread only.
class ISkinDependent
{
public:
    ISkinDependent();
    ISkinDependent(const ISkinDependent&) = delete;
    ISkinDependent& operator=(const ISkinDependent&) = delete;
    virtual ~ISkinDependent();

    virtual void skinChanged() = 0;
    // A second notice that nothing sends through the builder's list.
    virtual void skinNoticeReserved() {}

protected:
    explicit ISkinDependent(bool registerNow);
};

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

// An ordered set of bitmaps with a current one. The collection owns one
// reference of every bitmap handed to it; the current one is not counted
// again. Main thread only.
class UBitmapCollection : public CmObject
{
public:
    UBitmapCollection() = default;
    // Takes over the caller's reference; the first becomes current.
    explicit UBitmapCollection(UBitmap* first);
    // Resource bitmaps of the numbers of a list that ends at the first 0.
    UBitmapCollection(const int32_t* numbers, const FPath* module);
    // Resource bitmaps first, first + 1, ... first + count - 1.
    UBitmapCollection(int32_t first, int32_t count, const FPath* module);
    // The same bitmaps, each with a reference of its own, and the same current one.
    UBitmapCollection(const UBitmapCollection& other);
    UBitmapCollection& operator=(const UBitmapCollection&) = delete;
    ~UBitmapCollection() override;

    virtual bool isValid() const { return true; }
    // Takes over the caller's reference.
    virtual bool appendBitmap(UBitmap* bitmap);
    virtual bool addResource(int32_t number, const FPath* module);
    // Outside 0 ... count - 1 there is no current bitmap; true either way.
    virtual bool select(int32_t index);
    virtual int32_t getCount() const;
    virtual UBitmap* getCurrent() const;
    virtual UBitmap* getAt(int32_t index) const;

    CM_DECLARE_CLASS(UBitmapCollection, CmObject)

protected:
    std::vector<UBitmap*> bitmaps;
    UBitmap* current = nullptr;
};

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
