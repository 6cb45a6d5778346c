/*
 * Presents a folder on disk as a list of presets, with its subfolders as nested lists. The folder
 * is read once, on the first access that needs its content, and each nested list does the same for
 * itself later. Entries hold a path and a name; a preset's object is read from its file on
 * request. Changes go to the file first and to the list after it succeeded, so a failed file
 * operation leaves the entries as they were.
 */
#include "framework/editor/ffilepresetlist.h"

#include "framework/editor/fpresetpool.h"
#include "framework/editor/fpresetpoolshared.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(FFilePresetList, FPresetList)

namespace {

constexpr int32_t kMaxPresetFileName = 1023;

} // namespace

FFilePresetList::FFilePresetList() = default;

// Takes over the caller's reference to the folder, which the destructor drops. Nested lists pass
// the prefix of their parent, so a whole tree shares one root tag.
FFilePresetList::FFilePresetList(FNPath* f, const char* p)
    : folder(f)
    , scanned(false)
{
    // Sets the name that the prefix below is made from when none is given: a folder "My Synth"
    // leads to "My_Synth".
    if (folder)
        setName(folder->getName());
    if (p) {
        prefix.assign(p);
    } else {
        prefix.assign(name);
        for (int32_t i = 0; i < prefix.length(); ++i)
            if (prefix.text()[i] == ' ')
                prefix.replace(i, 1, "_");
    }
}

FFilePresetList::FFilePresetList(const FFilePresetList& other)
    : FPresetList(other)
    , folder(other.folder ? other.folder->clone() : nullptr)
    , scanned(other.scanned)
    , prefix(other.prefix)
{
}

FFilePresetList::~FFilePresetList()
{
    // The pool must not keep a pointer to a list that is gone; it may itself be absent by now.
    if (presetpool::thePool)
        presetpool::thePool->forgetFolderList(this);
    if (folder)
        folder->decRef();
}

// Used for writing in addPreset and for reading in getPresetObject, so files saved under another
// prefix carry another tag.
FString FFilePresetList::getRootTag() const
{
    FString tag(prefix);
    tag.append("Preset");
    return tag;
}

FNPath* FFilePresetList::newPresetPath(const char* text) const
{
    if (!folder || !text)
        return nullptr;
    const char* extension = getPresetFileType().getExtension();
    // The dot is counted in. With the extension "abc" this is 4, and "Lead.ABC" is recognised by
    // the dot at index 4 and left alone. A bare ".abc" is not longer than 4 and gets the extension
    // added.
    int32_t extLength = int32_t(strlen(extension)) + 1;
    FTypes::String fileName(text);
    int32_t n = fileName.length();
    bool hasIt = n > extLength && fileName.text()[n - extLength] == '.'
                 && strcasecmp(fileName.text() + n - extLength + 1, extension) == 0;
    if (!hasIt) {
        // Makes room for the dot and extension within the limit: a three-letter extension leaves
        // 1019 for the name.
        if (n > kMaxPresetFileName - extLength)
            fileName.resize(kMaxPresetFileName - extLength);
        fileName.append(".");
        fileName.append(extension);
    }
    return new FNPath(fileName.text(), *folder, FPath::kFile);
}

void FFilePresetList::scan()
{
    if (scanned)
        return;
    // Set before the work, so a missing folder or iterator is not tried again on each access.
    scanned = true;
    if (!folder || !gFileSystem)
        return;
    FFileIterator* it = gFileSystem->newIterator(folder, false);
    if (!it)
        return;
    it->reset();
    while (FPath* entry = it->next()) {
        auto* native = cmCast<FNPath>(entry);
        if (!native)
            continue;
        if (presetpool::isFolderEntry(native)) {
            // The list keeps its own copy of the path, which stays valid once the iterator is
            // released.
            auto* copy = new FNPath(*native);
            copy->setKind(FPath::kFolder);
            subLists.add(new FFilePresetList(copy, prefix.text()));
        } else if (presetpool::hasExtension(native, getPresetFileType().getExtension())) {
            FTypes::String base;
            native->getBaseName(base, false);
            auto* p = new FPreset(new FNPath(*native), base.text());
            presets.add(p);
        }
    }
    it->release();
    // Sorted once after all entries are in, as the iterator's order need not be that of the names.
    sortPresets();
}

void FFilePresetList::sortPresets()
{
    presets.sort();
}

// Like the other accessors, it scans before asking the base class, which would otherwise not know
// the files on disk.
int32_t FFilePresetList::getPresetCount()
{
    scan();
    return FPresetList::getPresetCount();
}

const char* FFilePresetList::getPresetName(int32_t index)
{
    scan();
    return FPresetList::getPresetName(index);
}

CmObject* FFilePresetList::getPresetObject(int32_t index)
{
    scan();
    FPreset* p = getPreset(index);
    auto* path = p ? cmCast<FNPath>(p->getObject()) : nullptr;
    FStream* stream = presetpool::openPresetRead(path);
    if (!stream)
        return nullptr;
    CmObject* object = readPresetFile(stream, getRootTag().text());
    gFileSystem->closeStream(stream);
    return object;
}

bool FFilePresetList::renamePreset(int32_t index, const char* text)
{
    scan();
    FPreset* p = getPreset(index);
    if (!p || !(p->getFlags() & FPreset::kModifiable) || !isUsablePresetName(text) || !gFileSystem)
        return false;
    auto* path = cmCast<FNPath>(p->getObject());
    if (!path)
        return false;
    FTypes::String newName(text);
    FTypes::String ext;
    // The new name comes without an extension, so that of the old file is carried over: "Pad.abc"
    // renamed to "Lead" becomes "Lead.abc".
    if (path->getExtension(ext) && !ext.isEmpty()) {
        newName.append(".");
        newName.append(ext);
    }
    if (!gFileSystem->rename(path, newName.text()))
        return false;
    p->setName(text);
    p->setFlags(p->getFlags() | FPreset::kRenamed);
    return true;
}

bool FFilePresetList::isPresetModifiable(int32_t index)
{
    scan();
    return FPresetList::isPresetModifiable(index);
}

bool FFilePresetList::isPresetRenamed(int32_t index)
{
    scan();
    return FPresetList::isPresetRenamed(index);
}

void FFilePresetList::clearPresetRenamed(int32_t index)
{
    scan();
    FPresetList::clearPresetRenamed(index);
}

// Returns the index of the new preset, or -1 when the name is unusable, the file already exists or
// writing fails. The last argument is ignored.
int32_t FFilePresetList::addPreset(CmObject* object, const char* text, bool modifiable, int32_t)
{
    if (!isUsablePresetName(text) || !gFileSystem)
        return -1;
    FNPath* path = newPresetPath(text);
    if (!path)
        return -1;
    if (gFileSystem->fileExists(path)) {
        path->decRef();
        return -1;
    }
    // Has to run before the file is written: a first scan afterwards would find the new file and
    // list the preset twice.
    scan();
    FString root = getRootTag();
    bool written = presetpool::saveFileSafely(*path, [&](FStream* stream) {
        return writePresetFile(stream, root.text(), object, modifiable);
    });
    if (!written) {
        path->decRef();
        return -1;
    }
    FTypes::String base;
    path->getBaseName(base, false);
    // The preset takes over the path, which is why only the failure branches drop it.
    auto* p = new FPreset(path, base.text());
    p->setFlags(modifiable ? uint32_t(FPreset::kModifiable) : 0u);
    presets.add(p);
    sortPresets();
    // Sorting may have moved the entry, so its index is looked up by pointer.
    return presets.getIndexOfPointer(p);
}

bool FFilePresetList::removePreset(int32_t index)
{
    scan();
    if (!isPresetModifiable(index) || !gFileSystem)
        return false;
    auto* path = cmCast<FNPath>(getPreset(index)->getObject());
    // If the file can't be deleted, the entry stays. An entry without a native path is simply
    // taken out of the list.
    if (path && !gFileSystem->deleteFile(path))
        return false;
    return presets.removeAt(index);
}

bool FFilePresetList::collectPresetObjects(CmContainer&)
{
    return false;
}

void FFilePresetList::retainList()
{
    incRef();
}

void FFilePresetList::releaseList()
{
    // A count of 1 means the decRef below destroys the list, so the pool is told while it is still
    // whole.
    if (getRefCount() == 1 && presetpool::thePool)
        presetpool::thePool->forgetFolderList(this);
    decRef();
}

int32_t FFilePresetList::getSubListCount()
{
    scan();
    return FPresetList::getSubListCount();
}

FPresetList* FFilePresetList::getSubList(int32_t index)
{
    scan();
    return FPresetList::getSubList(index);
}

FPresetList* FFilePresetList::findSubList(const char* text)
{
    scan();
    return FPresetList::findSubList(text);
}

FPresetList* FFilePresetList::newSubList(const char* text)
{
    if (!folder || !isUsablePresetName(text))
        return nullptr;
    // Scanning later, once the folder exists on disk, would add the same sublist a second time.
    scan();
    auto* sub = new FNPath(*folder);
    sub->descend(text, FPath::kFolder);
    auto* l = new FFilePresetList(sub, prefix.text());
    subLists.add(l);
    return l;
}
