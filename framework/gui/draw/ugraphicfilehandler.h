#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"

#include <cstdint>

class CmDictionary;
class CmLinkedList;
class FAttributes;
class FFileType;
class FPath;
class FStream;
class UDIBitmap;

// One image file format: decodes a stream into a bitmap and, when it can,
// encodes a bitmap into a stream. Registered under a file type; the registry
// keeps the handler until the module is unloaded. Main thread only.
class UGraphicFileHandler : public CmObject
{
public:
    // Flags bit 0 of read: only the format record is wanted, the bitmap stays as it is.
    enum : int32_t { kReadFormatOnly = 1 };

    virtual bool read(UDIBitmap* bitmap, FStream* stream, int32_t depth, int32_t flags, FAttributes* attributes) = 0;
    virtual bool canWrite() { return false; }
    virtual bool write(UDIBitmap* /*bitmap*/, FStream* /*stream*/, int32_t /*flags*/) { return false; }
    // A view of saving options, owned by the caller; none for every format here.
    virtual CmObject* getOptionsView() { return nullptr; }
    virtual const char* getErrorText() { return nullptr; }

    CM_DECLARE_CLASS_ABSTRACT(UGraphicFileHandler, CmObject)
};

// What a reader found in a file's header, stored under "GFmt" of an attribute list.
class UGraphicFormat : public CmObject
{
public:
    UPoint size;
    int32_t horizontalResolution = 0;
    int32_t verticalResolution = 0;
    int32_t depth = 0;
    int32_t colorKind = 0; // 1 below 24 bits, else 2

    CM_DECLARE_CLASS(UGraphicFormat, CmObject)
};

// The type that stands for any image a general decoder reads; its handler is
// the fallback of every read, and it is never offered to the user.
FFileType* getMetaImageFileType();
CmDictionary* getGraphicFileHandlers();
// Takes over the caller's reference; false (the handler released) when a
// matching type has a handler already.
bool registerGraphicFileHandler(const FFileType& type, UGraphicFileHandler* handler);
// No reference added.
UGraphicFileHandler* findGraphicFileHandler(const FFileType& type);
// Takes the handler out of the registry and hands its reference to the caller;
// none when the type has none.
UGraphicFileHandler* removeGraphicFileHandler(const FFileType& type);
// Registers the BMP handler and the PNG, JPEG and fallback handlers, once.
void registerImageFileHandlers();
// Appends the registry's own type objects (not copies), skipping the meta
// type and, when asked, the types whose handler cannot write.
void collectGraphicFileTypes(CmLinkedList* list, bool writableOnly);

// Loading, as the bitmap's loading constructors do it: the handler of the
// path's type or else the fallback; the stream's type as its first bytes tell
// it. False when no handler read the image.
bool readBitmapFromPath(UDIBitmap* bitmap, FPath* path);
bool readBitmapFromStream(UDIBitmap* bitmap, FStream* stream);

// What asks the user to confirm a format's options view before a save: it
// takes over the view's reference and answers false to abandon the save. The
// application shell installs its dialog; without one a save goes ahead.
using GraphicOptionsRunner = bool (*)(CmObject* optionsView);
void setGraphicOptionsRunner(GraphicOptionsRunner runner);

// The handler of the stream's type, or the BMP one. With showOptions a
// format's options view is confirmed first, and a failed write shows the
// handler's error text.
bool writeBitmap(UDIBitmap* bitmap, FStream* stream, bool showOptions, int32_t flags);
bool writeBitmapToFile(UDIBitmap* bitmap, FPath* path, bool showOptions, int32_t flags);
