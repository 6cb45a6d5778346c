#include "framework/editor/fpresetpool.h"

#include "framework/core/fdefaults.h"
#include "framework/files/farchive.h"
#include "framework/files/ffiletype.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/files/fstream.h"
#include "framework/gui/description/uidescription.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"
#include "framework/xml/fxmlarchive.h"
#include "framework/xml/fxmlobject.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

CM_IMPLEMENT_CLASS(FFilePresetList, FPresetList)
CM_IMPLEMENT_CLASS(FPresetPool, CmObject)

namespace {

constexpr int32_t kMaxPresetFileName = 1023;

FPresetPool* thePool = nullptr;

// Files in the preset folders come from anywhere: only regular files of a
// bounded size are read.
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

bool hasExtension(FPath* path, const char* extension)
{
    FTypes::String ext;
    return path && path->getExtension(ext) && strcasecmp(ext.text(), extension) == 0;
}

bool isFolderEntry(FPath* entry)
{
    return entry->isFolder() || (gFileSystem && gFileSystem->folderExists(entry));
}

// Writes through a new file beside the target and a rename; the write
// function answers whether the content is complete.
template <class Write>
bool saveFileSafely(FNPath& target, Write write)
{
    if (!gFileSystem || !gFileSystem->createFolder(&target))
        return false;
    FTypes::String text = target.getNativePath();
    if (text.isEmpty())
        return false;
    FNPath* temp = nullptr;
    FFileStream* stream = openSaveStream(text.text(), temp);
    if (!stream)
        return false;
    bool ok = write(static_cast<FStream*>(stream));
    return finishSaveStream(stream, temp, text.text(), ok);
}

void runPoolSave()
{
    if (thePool)
        thePool->save();
}

void runPoolLoad()
{
    getPresetPool()->startupLoad();
}

[[maybe_unused]] const bool poolHooksRegistered = (addDefaultsSaveHook(runPoolSave), addDefaultsLoadedHook(runPoolLoad), true);

// A preset a skin ships joins the file list of its kind, as a file of its
// own unless one of that name is there already (the user's stays).
void takeSkinPreset(const char* listName, const char* presetName, CmObject* preset, bool canModify)
{
    if (FPresetList* list = getPresetPool()->findList(listName, FPresetList::kFolderList)) {
        list->addPreset(preset, presetName, canModify, -1);
        list->releaseList();
    }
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

// ---------------------------------------------------------------------------

FFilePresetList::FFilePresetList() = default;

FFilePresetList::FFilePresetList(FNPath* f, const char* p)
    : folder(f)
    , scanned(false)
{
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
    if (thePool)
        thePool->forgetFolderList(this);
    if (folder)
        folder->decRef();
}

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
    int32_t extLength = int32_t(strlen(extension)) + 1;
    FTypes::String fileName(text);
    int32_t n = fileName.length();
    bool hasIt = n > extLength && fileName.text()[n - extLength] == '.'
                 && strcasecmp(fileName.text() + n - extLength + 1, extension) == 0;
    if (!hasIt) {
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
        if (isFolderEntry(native)) {
            auto* copy = new FNPath(*native);
            copy->setKind(FPath::kFolder);
            subLists.add(new FFilePresetList(copy, prefix.text()));
        } else if (hasExtension(native, getPresetFileType().getExtension())) {
            FTypes::String base;
            native->getBaseName(base, false);
            auto* p = new FPreset(new FNPath(*native), base.text());
            presets.add(p);
        }
    }
    it->release();
    sortPresets();
}

void FFilePresetList::sortPresets()
{
    presets.sort();
}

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
    FStream* stream = openPresetRead(path);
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
    scan();
    FString root = getRootTag();
    bool written = saveFileSafely(*path, [&](FStream* stream) {
        return writePresetFile(stream, root.text(), object, modifiable);
    });
    if (!written) {
        path->decRef();
        return -1;
    }
    FTypes::String base;
    path->getBaseName(base, false);
    auto* p = new FPreset(path, base.text());
    p->setFlags(modifiable ? uint32_t(FPreset::kModifiable) : 0u);
    presets.add(p);
    sortPresets();
    return presets.getIndexOfPointer(p);
}

bool FFilePresetList::removePreset(int32_t index)
{
    scan();
    if (!isPresetModifiable(index) || !gFileSystem)
        return false;
    auto* path = cmCast<FNPath>(getPreset(index)->getObject());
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
    if (getRefCount() == 1 && thePool)
        thePool->forgetFolderList(this);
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
    scan();
    auto* sub = new FNPath(*folder);
    sub->descend(text, FPath::kFolder);
    auto* l = new FFilePresetList(sub, prefix.text());
    subLists.add(l);
    return l;
}

// ---------------------------------------------------------------------------

FPresetPool* getPresetPool()
{
    if (!thePool)
        thePool = new FPresetPool;
    return thePool;
}

void resetPresetPool()
{
    FPresetPool* pool = thePool;
    thePool = nullptr;
    if (pool)
        pool->decRef();
}

FPresetPool::FPresetPool()
{
    memoryLists.ownership = CmContainer::kTakesOver;
}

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
        folder = new FNPath(*parentFolder);
        folder->setKind(FPath::kFolder);
        folder->descend("Presets", FPath::kFolder);
    } else {
        folder = newPoolFolder(true);
    }
    if (!folder)
        folder = new FNPath(FPath::kFolder);
    // A list name that would leave the folder reads nothing.
    folder->descend(isUsablePresetName(name) ? name : "_", FPath::kFolder);
    auto* l = new FFilePresetList(folder, nullptr);
    l->setName(name);
    folderLists.append(l);
    return l;
}

bool FPresetPool::storeAttributes(FAttributes& list) const
{
    CmIterator* it = memoryLists.newIterator();
    while (!it->isDone()) {
        auto* l = static_cast<FPresetList*>(it->next());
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
    bool ok = saveFileSafely(poolPath, [&](FStream* stream) {
        FXmlArchive archive(stream, true);
        archive.setRootAttributes("Pool", this);
        return archive.writeRootObjects("Presets");
    });
    CmIterator* it = memoryLists.newIterator();
    while (!it->isDone()) {
        auto* l = static_cast<FPresetList*>(it->next());
        if (l->getListKind() != FPresetList::kOwnFileList || !isUsablePresetName(l->getName().text()))
            continue;
        FTypes::String fileName(l->getName().text());
        fileName.append(".");
        fileName.append(getPresetListFileType().getExtension());
        FNPath listPath(fileName.text(), *folder, FPath::kFile);
        // A list with nothing to store leaves no file.
        FAttributes probe;
        bool hasContent = l->storeAttributes(probe);
        bool written = hasContent && saveFileSafely(listPath, [&](FStream* stream) {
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

bool FPresetPool::loadFromFolder(FNPath& folder)
{
    if (!gFileSystem)
        return false;
    bool found = false;
    FNPath poolPath(kPoolFileName, folder, FPath::kFile);
    poolPath.setFileType(getPresetFileType());
    poolPath.adjustExtension(false);
    if (FStream* stream = openPresetRead(&poolPath)) {
        found = true;
        readPoolStream(stream);
        gFileSystem->closeStream(stream);
    }
    FFileIterator* it = gFileSystem->newIterator(&folder, false);
    if (!it)
        return found;
    it->reset();
    std::vector<FNPath*> listFiles;
    while (FPath* entry = it->next())
        if (auto* native = cmCast<FNPath>(entry);
            native && !isFolderEntry(native) && hasExtension(native, getPresetListFileType().getExtension()))
            listFiles.push_back(new FNPath(*native));
    it->release();
    for (FNPath* path : listFiles) {
        if (FStream* stream = openPresetRead(path)) {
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
    FStream* stream = openPresetRead(&path);
    if (!stream)
        return false;
    bool ok;
    {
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
        if (isFolderEntry(e)) {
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

void FPresetPool::startupLoad()
{
    FNPath* poolFolder = newPoolFolder(true);
    FNPath* factory = newFactoryFolder();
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
    for (LoadedFunction f : loadedFunctions)
        f();
}
