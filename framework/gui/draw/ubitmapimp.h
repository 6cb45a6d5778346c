#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

class UDIBitmap;

// Where IBitmap::load finds its file: the caller's object writes a native
// path into a buffer of 1024 bytes.
class IBitmapPathSource : public FUnknown
{
public:
    virtual int32_t getNativePath(char* buffer, int32_t size) = 0;

protected:
    ~IBitmapPathSource() = default;
};

// A bitmap as component code sees it (results 0 success, 1 false or none, 2 invalid argument).
class IBitmap : public FUnknown
{
public:
    struct Info
    {
        int32_t width = 0;
        int32_t height = 0;
        int32_t depth = 0;
        void* image = nullptr; // the held bitmap's platform image
        uint8_t* firstRow = nullptr;
        int32_t rowBytes = 0;
    };

    virtual int32_t load(IBitmapPathSource* source, int16_t depth) = 0;
    virtual int32_t getFormat() = 0;
    virtual int32_t getInfo(Info* info) = 0;
    virtual uint8_t* getRow(int32_t y) = 0;

protected:
    ~IBitmap() = default;
};

class IBitmap2 : public IBitmap
{
public:
    // With a reference for the caller.
    virtual int32_t getDIBitmap(UDIBitmap** out) = 0;

    static constexpr FUID iid { 0x09DBE9EC, 0x892B4721, 0x908E53D0, 0x941493DF };

protected:
    ~IBitmap2() = default;
};

// The host's bitmap for components: holds one device-independent bitmap (one
// reference) or none. Made through the host classes. Main thread only.
class UBitmapImp : public CmObject, public IBitmap2
{
public:
    // The second class id under which the host makes one.
    static constexpr FUID kClassIdB { 0x69D88FB6, 0xBF9E4275, 0xBDEDF5FC, 0x15555752 };

    UBitmapImp() = default;
    UBitmapImp(const UBitmapImp&) = delete;
    UBitmapImp& operator=(const UBitmapImp&) = delete;
    ~UBitmapImp() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }

    // A failed import keeps the bitmap held before.
    using CmObject::load;
    int32_t load(IBitmapPathSource* source, int16_t depth) override;
    int32_t getFormat() override { return 3; }
    int32_t getInfo(Info* info) override;
    // None without a bitmap or outside its rows.
    uint8_t* getRow(int32_t y) override;
    int32_t getDIBitmap(UDIBitmap** out) override;

    UDIBitmap* getBitmap() const { return bitmap; }

    CM_DECLARE_IDENTITY(UBitmapImp, CmObject)

private:
    UDIBitmap* bitmap = nullptr;
};
