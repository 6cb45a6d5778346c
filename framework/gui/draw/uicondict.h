#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/base/urect.h"
#include "framework/gui/draw/uiconentry.h"

#include <cstdint>

class FFileType;
class FPath;
class UBitmap;
class UDrawDevice;

// The module's icons of paths: named entries (URL protocols, volume kinds),
// the folder icons, entries by file type, and for other file types the
// desktop's icon for the type (the freedesktop icon theme by MIME type),
// which is then kept. Where the desktop has none, an icon of our own stands
// in. Main thread.
class UIconDict : public CmObject
{
public:
    UIconDict();
    UIconDict(const UIconDict&) = delete;
    UIconDict& operator=(const UIconDict&) = delete;
    ~UIconDict() override;
    UIconDict* clone() const override { return nullptr; }

    // The module-wide dictionary, or null.
    static UIconDict* get() { return current; }

    UIconEntry* findEntry(CmObject* key) const;
    UBitmap* getNamedIcon(const char* name, int16_t index) const;
    UBitmap* getVolumeIcon(int32_t kind, int16_t index) const;
    UBitmap* getIcon(CmObject* key, int16_t index) const;
    void setIcon(const FFileType& type, UBitmap* icon, bool adopt, int16_t index);
    void setNamedIcon(const char* name, UBitmap* icon, bool adopt, int16_t index);
    void setIconFromSkin(const FFileType& type, const char* bitmapName, int16_t index);
    // Keep the new icon with a reference added; null allowed.
    void setFolderIcon(UBitmap* icon);
    void setOpenFolderIcon(UBitmap* icon);
    UBitmap* getFolderIcon() const;
    UBitmap* getOpenFolderIcon() const;
    // With one reference for the caller, or null.
    UBitmap* getIconForPath(FPath* path, int16_t index);
    // The file's own icon, whatever is registered for its type: the desktop's
    // icon of its name's type, else ours. With one reference for the caller;
    // null for a path that is not native.
    UBitmap* getFileIcon(FPath* path, int16_t index);
    // Without a reference added.
    UBitmap* lookUpPath(FPath* path, bool open, int16_t index);
    // Named icons for the volumes mounted when the dictionary is next used.
    void loadVolumeIcons();
    int32_t countEntries() const;

    // Draws an icon into a cell: a larger icon's top-left 16 x 16 part, a
    // smaller one centred at its own size.
    static void drawIconInCell(UDrawDevice& device, UBitmap* icon, const FTypes::Rect& cell);

private:
    using CmObject::store;
    void store(CmObject* key, UBitmap* icon, bool adopt, int16_t index);
    // The desktop's folder and volume icons are read when first needed: the
    // theme's index is large, and a program that shows no paths (a render)
    // never needs it.
    void makeFolderIcons() const;
    void makeVolumeIcons() const;
    void readVolumeIcons();

    mutable UBitmap* folderIcon = nullptr;
    mutable UBitmap* openFolderIcon = nullptr;
    mutable bool folderIconsMade = false;
    mutable bool volumeIconsWanted = false;
    CmILinkedList entries;

    static inline UIconDict* current = nullptr;
};

// The desktop's icon for a file type (ours where it has none), with one
// reference for the caller; null for a type without a name, extension or code.
UBitmap* getSystemIconForType(const FFileType& type);
// How often getSystemIconForType made an icon (tests count the look-ups).
int32_t getSystemIconRequests();

// Our own small icons, 16 x 16, drawn by the program: a closed and an open
// folder, a document and a disk. New bitmaps with one reference for the caller.
UBitmap* newFolderIconBitmap(bool open);
UBitmap* newDocumentIconBitmap();
UBitmap* newVolumeIconBitmap(int32_t kind);
