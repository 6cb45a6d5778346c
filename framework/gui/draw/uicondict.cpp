/*
 * Maps file types, names and other key objects to small icons and fills itself on demand from the
 * desktop theme, with drawn 16 x 16 pictures where the theme has none. A path lookup goes from a
 * stored entry to the system icon of the type, which is then stored, and finally to the MIME type
 * of the file's name. Folder and volume icons are put off until a call needs them. lookUpPath and
 * the plain getters return borrowed pointers, while getIconForPath and getFileIcon return a
 * reference the caller must release.
 */
#include "framework/gui/draw/uicondict.h"

#include "framework/base/cmstring.h"
#include "framework/base/cmtlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "platform/fs/desktopicons.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

int32_t gIconDictSystemRequests = 0;
constexpr int32_t kIconDictSide = 16;

// A path's type that says something: the unknown one carries the extension "???".
bool uIconDictKnownType(const FFileType& type)
{
    return type.isValid() && std::strcmp(type.getExtension(), "???") != 0;
}

// A 16 x 16 bitmap drawn by the function through an offscreen.
template <class F>
UBitmap* uIconDictDraw(F drawing)
{
    auto* bitmap = new UDIBitmap(UPoint(16, 16), 32);
    bitmap->fill(UColor::fromRGB(0xFFFFFF));
    {
        // The inner scope destroys the offscreen before the bitmap is handed out; the caller owns
        // the bitmap's one reference.
        UOffscreen offscreen(bitmap);
        drawing(static_cast<UDrawDevice&>(offscreen));
    }
    return bitmap;
}

void uIconDictPolygon(UDrawDevice& d, std::initializer_list<FTypes::Point> points, uint32_t fill, uint32_t line)
{
    UPolygon polygon;
    for (const FTypes::Point& p : points)
        polygon.addPoint(p);
    d.setBrush(UBrush(UColor::fromRGB(fill)));
    // The fill comes first so that the outline drawn after it stays visible. Callers repeat the
    // first point at the end to close the outline.
    d.fillPolygon(polygon);
    d.setPen(UPen(UColor::fromRGB(line)));
    d.framePolygon(polygon);
}

} // namespace

UBitmap* newFolderIconBitmap(bool open)
{
    return uIconDictDraw([open](UDrawDevice& d) {
        uIconDictPolygon(d, { { 1, 13 }, { 15, 13 }, { 15, 4 }, { 7, 4 }, { 6, 2 }, { 1, 2 }, { 1, 13 } }, 0xE8C060,
                         0x806020);
        // The open folder is the closed one with a lighter front leaf drawn over its lower part.
        if (open)
            uIconDictPolygon(d, { { 1, 13 }, { 3, 7 }, { 15, 7 }, { 13, 13 }, { 1, 13 } }, 0xF8DC90, 0x806020);
    });
}

UBitmap* newDocumentIconBitmap()
{
    return uIconDictDraw([](UDrawDevice& d) {
        uIconDictPolygon(d, { { 3, 1 }, { 10, 1 }, { 13, 4 }, { 13, 14 }, { 3, 14 }, { 3, 1 } }, 0xFFFFFF, 0x404040);
        d.setPen(UPen(UColor::fromRGB(0x909090)));
        // Gives three lines of text, at y 6, 8 and 10.
        for (int32_t y = 6; y <= 11; y += 2) {
            d.moveTo(FTypes::Point(5, y));
            d.lineTo(FTypes::Point(11, y));
        }
    });
}

UBitmap* newVolumeIconBitmap(int32_t kind)
{
    // A kind not named here, the local disk included, gets the grey body.
    const uint32_t colour = kind == FNFileSystem::kVolumeCompactDisc ? 0xC0C0E0
                            : kind == FNFileSystem::kVolumeNetwork  ? 0x80B080
                            : kind == FNFileSystem::kVolumeRemovable ? 0xD0A070
                                                                     : 0xA0A0A0;
    return uIconDictDraw([colour](UDrawDevice& d) {
        uIconDictPolygon(d, { { 1, 5 }, { 15, 5 }, { 15, 12 }, { 1, 12 }, { 1, 5 } }, colour, 0x303030);
        d.setBrush(UBrush(UColor::fromRGB(0x30C030)));
        d.fillRect(FTypes::Rect(12, 9, 14, 11));
    });
}

namespace {

// The desktop's picture of the first icon name its theme has, 16 pixels
// wide; null when the theme has none that reads.
UBitmap* newThemeIconBitmap(const std::vector<std::string>& names)
{
    const std::string file = platform::fs::IconTheme::system().findIcon(names, kIconDictSide);
    if (file.empty())
        return nullptr;
    auto* bitmap = new UDIBitmap(file.c_str(), 32);
    // A bitmap no larger than one pixel each way counts as a file that could not be read; it is
    // released and the caller turns to another picture.
    if (bitmap->getWidth() <= 1 && bitmap->getHeight() <= 1) {
        bitmap->decRef();
        return nullptr;
    }
    return bitmap;
}

// The desktop theme's names of a volume kind's icon, best first.
std::vector<std::string> volumeIconNames(int32_t kind)
{
    switch (kind) {
    case FNFileSystem::kVolumeRemovable:
        return { "media-floppy", "drive-removable-media" };
    case FNFileSystem::kVolumeCompactDisc:
        return { "media-optical", "drive-optical" };
    case FNFileSystem::kVolumeNetwork:
        return { "folder-remote", "network-server" };
    default:
        return { "drive-harddisk" };
    }
}

// The desktop's icon for a file type: by the type's own MIME type, else the
// one the shared MIME database gives its extension.
UBitmap* newMimeIconBitmap(const char* mimeType, const std::string& fileName)
{
    platform::fs::MimeDatabase& database = platform::fs::MimeDatabase::system();
    std::string type = mimeType ? mimeType : "";
    // A string without a slash is no MIME type, so a null or empty one sends the lookup to the
    // file name: with "file.png" the database goes by the extension.
    if (type.find('/') == std::string::npos)
        type = database.typeOfName(fileName);
    return type.empty() ? nullptr : newThemeIconBitmap(database.iconNames(type));
}

} // namespace

UBitmap* getSystemIconForType(const FFileType& type)
{
    if (!uIconDictKnownType(type))
        return nullptr;
    // Counted after the check, so unknown types do not show in getSystemIconRequests. From here on
    // the answer is never null, because the drawn document stands in for a missing desktop icon.
    ++gIconDictSystemRequests;
    if (UBitmap* desktop = newMimeIconBitmap(type.getMimeType(), std::string("file.") + type.getExtension()))
        return desktop;
    return newDocumentIconBitmap();
}

int32_t getSystemIconRequests()
{
    return gIconDictSystemRequests;
}

UIconDict::UIconDict()
{
    // The list releases its entries when they are removed. The first dictionary made while there
    // is no current one becomes current; later ones leave it alone.
    entries.ownership = CmContainer::kTakesOver;
    if (!current)
        current = this;
}

UIconDict::~UIconDict()
{
    entries.removeAll();
    if (folderIcon)
        folderIcon->decRef();
    if (openFolderIcon)
        openFolderIcon->decRef();
    if (current == this)
        current = nullptr;
}

void UIconDict::makeFolderIcons() const
{
    if (folderIconsMade)
        return;
    // The flag, not the pointers, tells that the icons were made, so a folder icon later set to
    // null stays null and is not made again.
    folderIconsMade = true;
    folderIcon = newThemeIconBitmap({ "folder" });
    if (!folderIcon)
        folderIcon = newFolderIconBitmap(false);
    openFolderIcon = newThemeIconBitmap({ "folder-open", "folder" });
    if (!openFolderIcon)
        openFolderIcon = newFolderIconBitmap(true);
}

void UIconDict::makeVolumeIcons() const
{
    // Before any entry is looked up (storing one looks it up first), so that
    // the dictionary answers as if they had been read when asked for.
    if (volumeIconsWanted)
        const_cast<UIconDict*>(this)->readVolumeIcons();
}

UBitmap* UIconDict::getFolderIcon() const
{
    makeFolderIcons();
    return folderIcon;
}

UBitmap* UIconDict::getOpenFolderIcon() const
{
    makeFolderIcons();
    return openFolderIcon;
}

int32_t UIconDict::countEntries() const
{
    makeVolumeIcons();
    return entries.getCount();
}

UIconEntry* UIconDict::findEntry(CmObject* key) const
{
    if (!key)
        return nullptr;
    makeVolumeIcons();
    // The class of the key decides the comparison: file types by matches, texts by their exact
    // characters, case included, and other objects by isEqual. The first hit in list order wins.
    auto* type = cmCast<FFileType>(key);
    auto* text = cmCast<CmString>(key);
    for (int32_t i = 0; i < entries.getCount(); ++i) {
        auto* entry = static_cast<UIconEntry*>(entries.at(i));
        CmObject* k = entry->getKey();
        if (type) {
            if (auto* other = cmCast<FFileType>(k); other && other->matches(*type))
                return entry;
        } else if (text) {
            if (auto* other = cmCast<CmString>(k); other && std::strcmp(other->text(), text->text()) == 0)
                return entry;
        } else if (k && k->isEqual(key))
            return entry;
    }
    return nullptr;
}

UBitmap* UIconDict::getNamedIcon(const char* name, int16_t index) const
{
    if (!name)
        return nullptr;
    CmString key(name);
    UIconEntry* entry = findEntry(&key);
    return entry ? entry->getIcon(index) : nullptr;
}

UBitmap* UIconDict::getVolumeIcon(int32_t kind, int16_t index) const
{
    // The names must be those readVolumeIcons stores. A kind not listed gets the "Harddisk" icon
    // here, whereas readVolumeIcons stores nothing for it.
    switch (kind) {
    case FNFileSystem::kVolumeRemovable:
        return getNamedIcon("Floppy", index);
    case FNFileSystem::kVolumeCompactDisc:
        return getNamedIcon("CD-ROM", index);
    case FNFileSystem::kVolumeNetwork:
        return getNamedIcon("Network Drive", index);
    default:
        return getNamedIcon("Harddisk", index);
    }
}

UBitmap* UIconDict::getIcon(CmObject* key, int16_t index) const
{
    UIconEntry* entry = findEntry(key);
    return entry ? entry->getIcon(index) : nullptr;
}

void UIconDict::store(CmObject* key, UBitmap* icon, bool adopt, int16_t index)
{
    // After this the method holds one reference to the icon, adopted or added, and the one to the
    // key that came with the call; each way out hands both on or drops them.
    if (icon && !adopt)
        icon->incRef();
    if (UIconEntry* entry = findEntry(key)) {
        if (entry->getIcon(index) == icon) {
            // The entry already has its own reference to this very icon, so the one brought in is
            // surplus.
            if (icon)
                icon->decRef();
        } else
            entry->setIcon(index, icon);
        // The entry found keeps the key it was made with, so the new one is dropped.
        key->decRef();
        return;
    }
    entries.add(new UIconEntry(key, icon, index));
}

void UIconDict::setIcon(const FFileType& type, UBitmap* icon, bool adopt, int16_t index)
{
    store(new FFileType(type), icon, adopt, index);
}

void UIconDict::setNamedIcon(const char* name, UBitmap* icon, bool adopt, int16_t index)
{
    store(new CmString(name ? name : ""), icon, adopt, index);
}

void UIconDict::setIconFromSkin(const FFileType& type, const char* bitmapName, int16_t index)
{
    setIcon(type, new USkinBitmap(bitmapName), true, index);
}

void UIconDict::setFolderIcon(UBitmap* icon)
{
    // The default icons are made first; otherwise the first later getter would make them and
    // overwrite the icon set here.
    makeFolderIcons();
    if (icon)
        icon->incRef();
    if (folderIcon)
        folderIcon->decRef();
    folderIcon = icon;
}

void UIconDict::setOpenFolderIcon(UBitmap* icon)
{
    makeFolderIcons();
    // Added before the old icon is dropped, so setting the same icon again cannot destroy it in
    // between.
    if (icon)
        icon->incRef();
    if (openFolderIcon)
        openFolderIcon->decRef();
    openFolderIcon = icon;
}

UBitmap* UIconDict::lookUpPath(FPath* path, bool open, int16_t index)
{
    if (!path)
        return nullptr;
    if (auto* url = cmCast<FUrl>(path)) {
        // An entry named after the protocol wins over the file's type. Failing that, the URL's
        // name is looked up as if it were a local file, so a remote "a.png" shares the icon of
        // local PNG files.
        if (UBitmap* named = getNamedIcon(url->getProtocol().text(), index))
            return named;
        if (uIconDictKnownType(url->getFileType())) {
            FNPath local(url->getName(), FPath::kFile);
            if (UBitmap* found = lookUpPath(&local, open, index))
                return found;
        }
        return nullptr;
    }
    if (path->isFolder())
        return open ? getOpenFolderIcon() : getFolderIcon();
    const FFileType& type = path->getFileType();
    // An entry without a valid icon at this index does not end the search; for a local path the
    // system icon then takes its place.
    if (UIconEntry* entry = findEntry(const_cast<FFileType*>(&type)))
        if (UBitmap* icon = entry->getIcon(index); icon && icon->isValid())
            return icon;
    if (!path->isTypeOf("FNPath"))
        return nullptr;
    UBitmap* made = getSystemIconForType(type);
    if (!made)
        return nullptr;
    // The dictionary adopts the creator's reference, so the pointer returned below is borrowed
    // like the stored ones above.
    setIcon(type, made, true, index);
    return made;
}

UBitmap* UIconDict::getIconForPath(FPath* path, int16_t index)
{
    if (!path)
        return nullptr;
    if (UBitmap* icon = lookUpPath(path, false, index); icon && icon->isValid()) {
        // lookUpPath lends its icon, so a reference is added for the caller; getFileIcon below
        // already returns one of its own.
        icon->incRef();
        return icon;
    }
    return getFileIcon(path, index);
}

UBitmap* UIconDict::getFileIcon(FPath* path, int16_t index)
{
    if (!path || !path->isTypeOf("FNPath"))
        return nullptr;
    // Read once per type of the desktop and kept under the type's name.
    const std::string type = platform::fs::MimeDatabase::system().typeOfName(path->getName());
    if (!type.empty()) {
        // The prefix keeps these entries apart from the volume and protocol names that share the
        // dictionary.
        const std::string key = "mime:" + type;
        UBitmap* known = getNamedIcon(key.c_str(), index);
        if (!known)
            if ((known = newMimeIconBitmap(type.c_str(), path->getName())) != nullptr)
                setNamedIcon(key.c_str(), known, true, index);
        if (known) {
            // The dictionary keeps its reference and the caller gets another, so the result can be
            // released just like the new document picture below.
            known->incRef();
            return known;
        }
    }
    return newDocumentIconBitmap();
}

void UIconDict::loadVolumeIcons()
{
    volumeIconsWanted = true;
}

void UIconDict::readVolumeIcons()
{
    // Cleared before anything is stored: setNamedIcon comes back through findEntry to
    // makeVolumeIcons, which would otherwise start this method again without end. Without a file
    // system nothing is stored, and no further attempt follows until loadVolumeIcons is called
    // again.
    volumeIconsWanted = false;
    if (!gFileSystem)
        return;
    CmTLinkedList<FPath*> volumes;
    gFileSystem->collectVolumes(volumes, FNFileSystem::kVolumeAll);
    while (!volumes.isEmpty()) {
        FPath* path = volumes.removeFirst();
        const int32_t kind = gFileSystem->getVolumeKind(path);
        const char* name = kind == FNFileSystem::kVolumeLocalDisk      ? "Harddisk"
                           : kind == FNFileSystem::kVolumeRemovable    ? "Floppy"
                           : kind == FNFileSystem::kVolumeCompactDisc  ? "CD-ROM"
                           : kind == FNFileSystem::kVolumeNetwork      ? "Network Drive"
                                                                       : nullptr;
        if (name) {
            UBitmap* icon = newThemeIconBitmap(volumeIconNames(kind));
            if (!icon)
                icon = newVolumeIconBitmap(kind);
            // Not adopted, so store adds its own reference and the local one is dropped right
            // after. Volumes of the same kind share one entry, where the later icon replaces the
            // earlier.
            setNamedIcon(name, icon, false, 0);
            icon->decRef();
        }
        path->decRef();
    }
}

void UIconDict::drawIconInCell(UDrawDevice& device, UBitmap* icon, const FTypes::Rect& cell)
{
    if (!icon)
        return;
    const int32_t w = icon->getWidth(), h = icon->getHeight();
    if (w > cell.getWidth() || h > cell.getHeight()) {
        device.drawBitmapPart(icon, FTypes::Rect(0, 0, 16, 16),
                              FTypes::Rect(cell.left, cell.top, cell.left + 16, cell.top + 16),
                              UBitmap::kModeTransparent);
        return;
    }
    // Half of the spare room goes to the left and top, rounded down: a 16 x 16 icon in a 21 x 18
    // cell at 0, 0 is drawn at 2, 1.
    const int32_t x = cell.left + (cell.getWidth() - w) / 2;
    const int32_t y = cell.top + (cell.getHeight() - h) / 2;
    device.drawBitmapPart(icon, FTypes::Rect(0, 0, w, h), FTypes::Rect(x, y, x + w, y + h),
                          UBitmap::kModeTransparent);
}
