/*
 * Keeps named preset lists in one pool and moves them between memory and disk. Lists of kind 0 and
 * 1 belong to the pool, while folder lists are made on request and shared through counted holds.
 * Hooks on the defaults drive the flow: loading runs startupLoad, which tries one source after
 * another until something is found, and saving writes a common pool file plus separate files for
 * own-file lists. Readers and writers must agree on their tags ("Presets", "Pool", "PresetList"),
 * so a tag changed on one side has to change on the other.
 */
#include "framework/editor/fpresetpool.h"

#include "framework/core/fdefaults.h"
#include "framework/editor/fpresetpoolshared.h"
#include "framework/files/farchive.h"
#include "framework/files/ffilestream.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/description/uidescription.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"
#include "framework/xml/fxmlarchive.h"
#include "framework/xml/fxmlobject.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(FPresetPool, CmObject)

namespace {

// Looks at the global directly instead of calling getPresetPool, so a save does not create an
// empty pool just to find nothing in it.
void runPoolSave()
{
    if (presetpool::thePool)
        presetpool::thePool->save();
}

void runPoolLoad()
{
    getPresetPool()->startupLoad();
}

// The comma expression registers both hooks while statics are initialised; the bool exists only to
// give that code an initialiser to run in.
[[maybe_unused]] const bool poolHooksRegistered = (addDefaultsSaveHook(runPoolSave), addDefaultsLoadedHook(runPoolLoad), true);

// A preset a skin ships joins the file list of its kind, as a file of its
// own unless one of that name is there already (the user's stays).
void takeSkinPreset(const char* listName, const char* presetName, CmObject* preset, bool canModify)
{
    if (FPresetList* list = getPresetPool()->findList(listName, FPresetList::kFolderList)) {
        list->addPreset(preset, presetName, canModify, -1);
        list->releaseList();
    }
    // Drops the reference that came with the preset, whether or not a list took it.
    preset->release();
}

[[maybe_unused]] const bool skinPresetSinkInstalled = (UIDescription::setPresetSink(&takeSkinPreset), true);

} // namespace

const FFileType& getPresetFileType()
{
    static const FFileType type("Korvelund Preset File", "TEXT", "xml", "xml");
    return type;
}

const FFileType& getPresetListFileType()
{
    static const FFileType type("Korvelund Preset File", "TEXT", "pxml", "pxml");
    return type;
}

// The result is null when the stream or tag is null, when the XML cannot be read, or when it holds
// no "Preset" object. The inner block ends the archive before its records are released.
CmObject* readPresetFile(FStream* stream, const char* rootTag)
{
    if (!stream || !rootTag)
        return nullptr;
    auto* list = new FAttributes;
    CmObject* object = nullptr;
    {
        FXmlArchive archive(stream, false);
        if (archive.read(rootTag, *list))
            object = list->takeObject("Preset", "CmObject");
    }
    releaseArchiveRecords(list);
    return object;
}

// A null object still produces a file, holding just "Can Modify"; readPresetFile then finds no
// object in it. The result is that of the archive's write call.
bool writePresetFile(FStream* stream, const char* rootTag, CmObject* object, bool modifiable)
{
    auto* list = new FAttributes;
    list->setIntAttribute("Can Modify", modifiable ? 1 : 0);
    if (object)
        list->setObject("Preset", object, FAttributes::kPlain);
    bool ok;
    {
        FXmlArchive archive(stream, true);
        ok = archive.write(rootTag, *list);
    }
    list->decRef();
    return ok;
}

FPresetPool* getPresetPool()
{
    if (!presetpool::thePool)
        presetpool::thePool = new FPresetPool;
    return presetpool::thePool;
}

void resetPresetPool()
{
    FPresetPool* pool = presetpool::thePool;
    // The global is cleared before the reference is dropped, so code run by the destructor cannot
    // reach the dying pool through it.
    presetpool::thePool = nullptr;
    if (pool)
        pool->decRef();
}

FPresetPool::FPresetPool()
{
    memoryLists.ownership = CmContainer::kTakesOver;
}

// Memory lists are cloned and the copy owns its clones, but folder lists are the same objects in
// both pools.
FPresetPool::FPresetPool(const FPresetPool& other)
    : CmObject(other)
    , loadedFunctions(other.loadedFunctions)
{
    memoryLists.ownership = CmContainer::kTakesOver;
    CmIterator* it = other.memoryLists.newIterator();
    while (!it->isDone())
        memoryLists.add(it->next()->clone());
    delete it;
    folderLists.appendAll(other.folderLists);
}

FPresetPool::~FPresetPool()
{
    folderLists.removeAll();
}

// Once a list is taken out here, the next findList for its name builds a new one from the folder.
void FPresetPool::forgetFolderList(FFilePresetList* list)
{
    folderLists.remove(list);
}

FNPath* FPresetPool::newPoolFolder(bool create)
{
    auto* path = new FNPath("Presets", FNPath::kPreferencesFolder, FPath::kFolder, nullptr, create);
    if (path->getFolder().isEmpty()) {
        path->decRef();
        return nullptr;
    }
    return path;
}

FNPath* FPresetPool::newFactoryFolder()
{
    auto* path = new FNPath("Presets", FNPath::kContentsFolder, FPath::kFolder, nullptr, false);
    if (path->getFolder().isEmpty()) {
        path->decRef();
        return nullptr;
    }
    return path;
}

// A null name is looked up as the empty name. ownFile matters only when a list is made: asking for
// "A" with true after "A" was made with false returns the existing plain list. The pool keeps
// ownership, so callers do not release the result.
FPresetList* FPresetPool::getMemoryList(const char* name, bool ownFile)
{
    CmIterator* it = memoryLists.newIterator();
    FPresetList* found = nullptr;
    while (!found && !it->isDone()) {
        auto* l = static_cast<FPresetList*>(it->next());
        if (l->getName().compare(name ? name : "", 0) == 0)
            found = l;
    }
    delete it;
    if (found)
        return found;
    FPresetList* l = ownFile ? new FPresetListOwnFile(name) : new FPresetList(name);
    memoryLists.add(l);
    return l;
}

// Only folder lists are handed out with a hold to give back; memory lists come without one. The
// search goes by name alone, so parentFolder has no effect when a folder list of that name is
// already known.
FPresetList* FPresetPool::findList(const char* name, int32_t kind, FNPath* parentFolder)
{
    if (kind < FPresetList::kFolderList)
        return getMemoryList(name, kind == FPresetList::kOwnFileList);
    CmIterator* it = folderLists.newIterator();
    FFilePresetList* found = nullptr;
    while (!found && !it->isDone()) {
        auto* l = static_cast<FFilePresetList*>(it->next());
        if (l->getName().compare(name ? name : "", 0) == 0)
            found = l;
    }
    delete it;
    if (found) {
        found->retainList();
        return found;
    }
    FNPath* folder = nullptr;
    if (parentFolder) {
        // Works on a copy so that the caller's path stays as it was; list "A" then lives in
        // "Presets/A" below the parent.
        folder = new FNPath(*parentFolder);
        folder->setKind(FPath::kFolder);
        folder->descend("Presets", FPath::kFolder);
    } else {
        folder = newPoolFolder(true);
    }
    // Without a preferences folder an empty path stands in, which keeps the promise that the
    // result is not null.
    if (!folder)
        folder = new FNPath(FPath::kFolder);
    // A list name that would leave the folder reads nothing.
    folder->descend(isUsablePresetName(name) ? name : "_", FPath::kFolder);
    auto* l = new FFilePresetList(folder, nullptr);
    // The list keeps the requested name even if its folder became "_", because later searches
    // compare this name.
    l->setName(name);
    folderLists.append(l);
    return l;
}

bool FPresetPool::storeAttributes(FAttributes& list) const
{
    CmIterator* it = memoryLists.newIterator();
    while (!it->isDone()) {
        auto* l = static_cast<FPresetList*>(it->next());
        // Own-file lists are left out because save writes them to files of their own. Skipping is
        // fine for the loop, as next() has already moved on.
        if (l->getListKind() != FPresetList::kMemoryList)
            continue;
        auto* sub = new FAttributes;
        if (l->storeAttributes(*sub))
            list.appendSubAttributes("Lists", sub);
        else
            sub->decRef();
    }
    delete it;
    return true;
}

// Each list is read into a temporary one first, since its name is known only afterwards. It is
// then merged into the pool's list of that name, so loading adds to lists already present.
bool FPresetPool::loadAttributes(FAttributes& list)
{
    list.resetList("Lists");
    while (FAttributes* a = list.getNextSubAttributes("Lists")) {
        auto* temp = new FPresetList;
        if (temp->loadAttributes(*a))
            mergePresetLists(getMemoryList(temp->getName().text(), false), temp);
        temp->decRef();
        a->decRef();
    }
    return true;
}

// Reads an int16 that is not used further, an int32 count, then that many objects. A failure
// midway returns false but keeps the lists taken over before it.
bool FPresetPool::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int16_t mode = 0;
    int32_t count = 0;
    if (!stream || !stream->readInt16(mode) || !stream->readInt32(count) || count < 0)
        return false;
    // A list takes at least its class reference, size and name length.
    if (int64_t(count) * 12 > presetBytesLeft(*stream))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        CmObject* o = archive.readObject("CmObject", true);
        if (!o)
            return false;
        if (auto* l = cmCast<FPresetList>(o)) {
            FPresetList* into = getMemoryList(l->getName().text(), false);
            CmArray& from = l->presetArray();
            // The presets move to the other list without a new reference. Ownership is switched
            // off so that removeAll does not release them, and switched back on before the emptied
            // list goes.
            from.ownership = CmContainer::kNotOwned;
            for (int32_t p = 0; p < from.getCount(); ++p)
                into->presetArray().add(from.at(p));
            from.removeAll();
            from.ownership = CmContainer::kTakesOver;
        }
        o->decRef();
    }
    return archive.getError() == kArchiveNoError;
}

bool FPresetPool::readPoolStream(FStream* stream)
{
    FXmlArchive archive(stream, false);
    return archive.readRootObjects("Presets") && archive.loadRootAttributes("Pool", this);
}

// Reads into a temporary list, so a file that fails leaves the pool unchanged.
bool FPresetPool::readListStream(FStream* stream)
{
    FXmlArchive archive(stream, false);
    if (!archive.readRootObjects("Presets"))
        return false;
    auto* temp = new FPresetListOwnFile;
    bool ok = archive.loadRootAttributes("PresetList", temp);
    if (ok)
        mergePresetLists(getMemoryList(temp->getName().text(), true), temp);
    temp->decRef();
    return ok;
}

// With no memory lists nothing is written and the result is false. Otherwise the result speaks for
// the pool file alone; trouble with an own-file list does not change it.
bool FPresetPool::save()
{
    if (memoryLists.getCount() == 0)
        return false;
    FNPath* folder = newPoolFolder(true);
    if (!folder)
        return false;
    FNPath poolPath(kPoolFileName, *folder, FPath::kFile);
    poolPath.setFileType(getPresetFileType());
    poolPath.adjustExtension(false);
    bool ok = presetpool::saveFileSafely(poolPath, [&](FStream* stream) {
        FXmlArchive archive(stream, true);
        archive.setRootAttributes("Pool", this);
        return archive.writeRootObjects("Presets");
    });
    CmIterator* it = memoryLists.newIterator();
    while (!it->isDone()) {
        auto* l = static_cast<FPresetList*>(it->next());
        if (l->getListKind() != FPresetList::kOwnFileList || !isUsablePresetName(l->getName().text()))
            continue;
        // The list name becomes the file name, so "Pads" is stored as "Pads.pxml", the extension
        // loadFromFolder searches for.
        FTypes::String fileName(l->getName().text());
        fileName.append(".");
        fileName.append(getPresetListFileType().getExtension());
        FNPath listPath(fileName.text(), *folder, FPath::kFile);
        // A list with nothing to store leaves no file.
        FAttributes probe;
        bool hasContent = l->storeAttributes(probe);
        bool written = hasContent && presetpool::saveFileSafely(listPath, [&](FStream* stream) {
            FXmlArchive archive(stream, true);
            archive.setRootAttributes("PresetList", l);
            return archive.writeRootObjects("Presets");
        });
        if (!written && gFileSystem && gFileSystem->fileExists(&listPath))
            gFileSystem->deleteFile(&listPath);
    }
    delete it;
    folder->decRef();
    return ok;
}

// A pool file counts as found once it can be opened, whatever its content, while a list file
// counts only if it was read. startupLoad relies on this result to decide whether to go on to the
// next source.
bool FPresetPool::loadFromFolder(FNPath& folder)
{
    if (!gFileSystem)
        return false;
    bool found = false;
    FNPath poolPath(kPoolFileName, folder, FPath::kFile);
    poolPath.setFileType(getPresetFileType());
    poolPath.adjustExtension(false);
    if (FStream* stream = presetpool::openPresetRead(&poolPath)) {
        found = true;
        readPoolStream(stream);
        gFileSystem->closeStream(stream);
    }
    FFileIterator* it = gFileSystem->newIterator(&folder, false);
    if (!it)
        return found;
    it->reset();
    // Paths are copied out first, so the iterator is released before any file is opened.
    std::vector<FNPath*> listFiles;
    while (FPath* entry = it->next())
        if (auto* native = cmCast<FNPath>(entry);
            native && !presetpool::isFolderEntry(native) && presetpool::hasExtension(native, getPresetListFileType().getExtension()))
            listFiles.push_back(new FNPath(*native));
    it->release();
    for (FNPath* path : listFiles) {
        if (FStream* stream = presetpool::openPresetRead(path)) {
            // The read stands before the "or" so that it also runs when something was found
            // earlier; swapped, the remaining lists would be skipped.
            found = readListStream(stream) || found;
            gFileSystem->closeStream(stream);
        }
        path->decRef();
    }
    return found;
}

bool FPresetPool::loadOldPoolFile()
{
    if (!gFileSystem)
        return false;
    FNPath path(kOldPoolFileName, FNPath::kContentsFolder, FPath::kFile);
    if (path.getFolder().isEmpty())
        return false;
    FStream* stream = presetpool::openPresetRead(&path);
    if (!stream)
        return false;
    bool ok;
    {
        // The block ends the archive before its stream is closed.
        FNewArchive archive(stream, false);
        ok = load(archive);
    }
    gFileSystem->closeStream(stream);
    // A read-only bundle keeps the file; the next save writes the pool file,
    // which is then read first.
    gFileSystem->deleteFile(&path);
    return ok;
}

namespace {

// Depth starts at 0, so folders down to depth 32 are copied and one at 33 makes the result false,
// which also bounds a folder that leads back into itself. One failed entry does not stop the
// others, because the copy is made before "ok" is consulted.
bool copyFolderTree(FNPath& from, FNPath& to, int32_t depth)
{
    if (depth > 32 || !gFileSystem->createFolder(&to))
        return false;
    FFileIterator* it = gFileSystem->newIterator(&from, false);
    if (!it)
        return false;
    it->reset();
    std::vector<FNPath*> entries;
    while (FPath* entry = it->next())
        if (auto* native = cmCast<FNPath>(entry))
            entries.push_back(new FNPath(*native));
    it->release();
    bool ok = true;
    for (FNPath* e : entries) {
        if (presetpool::isFolderEntry(e)) {
            // The entry may have been recognised as a folder only by asking the file system, so
            // its path is marked as one before it is walked.
            e->setKind(FPath::kFolder);
            FNPath target(to);
            target.descend(e->getName(), FPath::kFolder);
            ok = copyFolderTree(*e, target, depth + 1) && ok;
        } else {
            FNPath target(e->getName(), to, FPath::kFile);
            ok = gFileSystem->copyFile(e, &target) != nullptr && ok;
        }
        e->decRef();
    }
    return ok;
}

} // namespace

namespace presetpool {

// The size is checked on the opened stream; a file of exactly the limit is still accepted. The
// caller closes the result through gFileSystem.
FStream* openPresetRead(FPath* path)
{
    if (!gFileSystem || !path)
        return nullptr;
    FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
    if (stream && gFileSystem->getStreamSize(stream) > kMaxSettingsFileSize) {
        gFileSystem->closeStream(stream);
        return nullptr;
    }
    return stream;
}

// Ignores case, so "Pads.PXML" matches "pxml"; a null path or one without an extension does not
// match.
bool hasExtension(FPath* path, const char* extension)
{
    FTypes::String ext;
    return path && path->getExtension(ext) && strcasecmp(ext.text(), extension) == 0;
}

bool isFolderEntry(FPath* entry)
{
    return entry->isFolder() || (gFileSystem && gFileSystem->folderExists(entry));
}

} // namespace presetpool

void FPresetPool::startupLoad()
{
    FNPath* poolFolder = newPoolFolder(true);
    FNPath* factory = newFactoryFolder();
    // Copies only while the pool folder does not exist. Later starts therefore neither overwrite
    // changed presets nor bring back deleted ones.
    if (poolFolder && factory && gFileSystem && !gFileSystem->folderExists(poolFolder)
        && gFileSystem->folderExists(factory))
        copyFolderTree(*factory, *poolFolder, 0);
    bool found = poolFolder && loadFromFolder(*poolFolder);
    if (!found && factory)
        found = loadFromFolder(*factory);
    if (!found)
        loadOldPoolFile();
    if (poolFolder)
        poolFolder->decRef();
    if (factory)
        factory->decRef();
    // These run even when nothing was loaded, so they may count on loading being over but not on
    // presets being there. A function must not register another one here, as growing the vector
    // can invalidate this loop.
    for (LoadedFunction f : loadedFunctions)
        f();
}
