#pragma once
#include "framework/gui/draw/ubitmap.h"

#include <cstdint>
#include <string>
#include <vector>

class FPath;
class FStream;

// The bytes of one numbered resource, as getHandle hands them out.
class UResourceData : public CmObject
{
public:
    std::vector<uint8_t> bytes;

    CM_DECLARE_IDENTITY(UResourceData, CmObject)
};

// One resource of the module: numbered, a file "<type>/<number>" in the
// bundle's Resources folder (the type PICT, CURS, DATA or TEXT by kind), or
// named, a file at a relative path there. The module is a Resources folder to
// look in instead (not owned; it must outlive the resource); none means the
// running bundle's. The name is not copied either. Main thread only.
class UResource
{
public:
    enum : int16_t {
        kPicture = 0,
        kCursor = 1,
        kData = 2,
        kText = 3,
    };

    UResource(int16_t kind, int32_t number, const FPath* module = nullptr);
    UResource(int16_t kind, const char* name, const FPath* module = nullptr);
    UResource(const UResource&) = default;
    UResource& operator=(const UResource&) = default;
    virtual ~UResource() = default;

    bool isNumbered() const { return name == nullptr; }
    int16_t getKind() const { return kind; }
    int32_t getNumber() const { return number; }
    const char* getName() const { return name; }

    // The data of a numbered resource, with a reference for the caller; none
    // for a named resource or when there is no such resource.
    UResourceData* getHandle();
    void releaseHandle(UResourceData* handle);
    // A named resource's file, owned by the caller; none when it is not there.
    FPath* getPath();
    // The resource's bytes as a stream owned by the caller, or none.
    FStream* openStream();
    // 0 when not found; kept once known.
    int32_t getSize();

    // The Resources folder: the module, or the running bundle's; none when
    // the code does not run from a bundle. Owned by the caller.
    static FPath* newResourcesFolder(const FPath* module);
    // The type folder of a kind: "PICT", "CURS", "DATA" or "TEXT"; none outside 0 to 3.
    static const char* getKindType(int16_t kind);

protected:
    int16_t kind;
    int32_t number;
    const char* name;
    const FPath* module;
    int32_t dataSize = 0;
};

// A bitmap kind that never gets content: 0 x 0, drawn as the placeholder frame.
class UBitmapFile : public UBitmap
{
public:
    UBitmapFile() = default;
    UBitmapFile(const UBitmapFile& other) = default;

    void* getNative() override { return native; }

    CM_DECLARE_CLASS_UNREGISTERED(UBitmapFile, UBitmap)
};

// A bitmap read from a numbered data resource; without pixels when there is none.
class UDIBitmap;
UDIBitmap* newBitmapFromResource(int32_t number, const FPath* module = nullptr);

// The classes made on this one, for the callers of this header.
#include "framework/gui/draw/ubitmapresource.h"
