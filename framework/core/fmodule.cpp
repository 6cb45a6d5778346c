/*
 * Loads code bundles on demand and keeps lists of the modules found in folders. A scan walks a
 * folder, has createModule make an object per accepted path, and fills it from its cache group
 * when the stored date still fits, or else registers it anew; either way it joins the list
 * unloaded by this code. Later getFactory or load brings in the executable, calls its entry
 * function and then initialize. Unloading runs the reverse order, so that objects from the bundle
 * are gone before its code is.
 */
#include "framework/core/fmodule.h"

#include "framework/base/cmtime.h"
#include "framework/core/fdefaults.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "platform/bundle/bundle.h"

#include <string>
#include <vector>

CM_IMPLEMENT_CLASS(FModuleBase, CmObject)
CM_IMPLEMENT_CLASS(FModule, FModuleBase)

namespace {

const char* const kLastModified = "LastModified";

} // namespace

FModuleBase::FModuleBase(const FPath* p)
    : path(p ? static_cast<FPath*>(p->clone()) : nullptr)
{
}

FModuleBase::FModuleBase(const FModuleBase& other)
    : CmObject(other)
    , path(other.path ? static_cast<FPath*>(other.path->clone()) : nullptr)
    , flags(other.flags)
{
}

FModuleBase::~FModuleBase()
{
    // FModule unloads first; a module of another kind must not leave its code behind.
    FModuleBase::unload();
    if (path)
        path->release();
}

int32_t FModuleBase::retain()
{
    // Counts a use and nothing more; loading is a separate call.
    return ++loadCount;
}

int32_t FModuleBase::releaseLoad()
{
    // From 2 this answers 1 and the module stays. From 1 it reaches 0 and unloads. A surplus call
    // gives -1, which is set back to 0 so that the next retain counts from 1 again.
    if (--loadCount > 0)
        return loadCount;
    loadCount = 0;
    if (!(flags & kKeepLoaded))
        unload();
    return 0;
}

void FModuleBase::getName(FString& out) const
{
    out = "";
    if (path)
        path->getBaseName(out, false);
}

bool FModuleBase::load()
{
    // Only a native path can name a bundle on disk; no path or another kind fails here.
    auto* native = cmCast<FNPath>(path);
    if (!native) {
        unload();
        return false;
    }
    // A second load skips this block but still runs initialize, so overrides of initialize must
    // cope with being called again.
    if (!bundle) {
        FTypes::String text = native->getNativePath();
        std::unique_ptr<platform::bundle::Bundle> b = platform::bundle::Bundle::create(text.text());
        if (!b || !b->loadExecutable()) {
            unload();
            return false;
        }
        auto entry = reinterpret_cast<ModuleEntryFunction>(b->getFunction("bundleEntry"));
        if (!entry) {
            // The member is not set yet, so unload would not reach this executable and it has to
            // be unloaded here.
            b->unloadExecutable();
            unload();
            return false;
        }
        // From here on unload owns the clean-up: it deletes the bundle and calls bundleExit, which
        // matches the entry call below.
        bundle = b.release();
        entry(bundle);
    }
    if (initialize())
        return true;
    // Also drops the load count, so uses counted earlier are forgotten when initialising fails.
    unload();
    return false;
}

void FModuleBase::unload()
{
    // Makes a repeated call return at once; destroying an FModule comes through here twice.
    if (!bundle)
        return;
    // Must come while the code is still in memory, since FModule releases its factory here and
    // that runs code of the bundle. The exit function is looked up and called before unloading for
    // the same reason; unlike the entry function it may be missing.
    terminate();
    if (auto exit = reinterpret_cast<ModuleExitFunction>(bundle->getFunction("bundleExit")))
        exit();
    bundle->unloadExecutable();
    delete bundle;
    bundle = nullptr;
    loadCount = 0;
}

bool FModuleBase::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    auto* m = cmCast<FModuleBase>(other);
    if (!m)
        return CmObject::isEqual(other);
    // Two modules without a path are not equal unless they are the same object.
    return path && m->path && path->isEqual(m->path);
}

void* FModuleBase::getFunction(const char* name) const
{
    // The pointer is valid only while the bundle stays loaded; fetch it again after an unload.
    return bundle ? bundle->getFunction(name) : nullptr;
}

void FModuleBase::setKeepLoaded(bool keep)
{
    flags = keep ? flags | kKeepLoaded : flags & ~kKeepLoaded;
}

FModule::FModule(const FPath* p)
    : FModuleBase(p)
{
}

FModule::FModule(const FModule& other)
    : FModuleBase(other)
    , description(other.description)
{
}

FModule::~FModule()
{
    // Has to happen here and not in the base destructor: by then virtual calls no longer reach
    // FModule::terminate, and the factory would not be released.
    unload();
}

IModuleFactory* FModule::getFactory(bool loadIt)
{
    // The result of load is not looked at, because a failure leaves the factory null and that is
    // the answer. The pointer dies with the next unload.
    if (!factory && loadIt)
        load();
    return factory;
}

void FModule::setDescription(const ModuleFactoryDescription& record)
{
    description = record;
    // Only switches the flag on. A record without it does not undo an earlier setKeepLoaded(true).
    if (record.flags & ModuleFactoryDescription::kKeepLoaded)
        setKeepLoaded(true);
}

bool FModule::initialize()
{
    // Loading an already loaded module initialises it again: keep the factory.
    if (factory)
        return true;
    auto get = reinterpret_cast<GetPluginFactoryFunction>(getFunction("GetPluginFactory"));
    // The reference that comes with the factory is kept and given back in terminate. Without a
    // factory, load fails and unloads the bundle.
    if (get)
        factory = get();
    return factory != nullptr;
}

void FModule::terminate()
{
    if (factory) {
        factory->release();
        factory = nullptr;
    }
}

FModuleManager::FModuleManager(const char* n)
    : name(n ? n : "")
{
    // Appending hands the creator's reference to the list, so the code below releases a module
    // only when it was not appended.
    modules.ownership = CmContainer::kTakesOver;
}

FModuleManager::~FModuleManager() = default;

const FFileType& FModuleManager::getModuleType() const
{
    static FFileType type("Module", "BNDL", "bundle", "bundle");
    return type;
}

bool FModuleManager::isModule(const FPath* path) const
{
    if (!path)
        return false;
    if (cmCast<FNPath>(path) && path->isPackage())
        return true;
    return path->peekFileType().matches(getModuleType());
}

FModuleBase* FModuleManager::createModule(const FPath* /*path*/)
{
    return nullptr;
}

bool FModuleManager::restoreModule(FDefaults* /*group*/, FModuleBase* /*module*/)
{
    return false;
}

bool FModuleManager::storeModule(FDefaults* /*group*/, FModuleBase* /*module*/)
{
    // With these defaults restoring fails and storing succeeds, so a subclass that overrides only
    // createModule still gets its modules listed, registered anew on each run. The group may be
    // null here, but not in restoreModule.
    return true;
}

FModuleBase* FModuleManager::getModuleAt(int32_t index) const
{
    return static_cast<FModuleBase*>(modules.at(index));
}

int32_t FModuleManager::indexOfModule(const char* moduleName) const
{
    FString n;
    for (int32_t i = 0; i < modules.getCount(); ++i) {
        getModuleAt(i)->getName(n);
        // A null name is looked up as "". The first match wins when several modules share a base
        // name.
        if (n.compare(moduleName ? moduleName : "", 0) == 0)
            return i;
    }
    return -1;
}

FModuleBase* FModuleManager::findModule(const char* moduleName) const
{
    int32_t i = indexOfModule(moduleName);
    return i >= 0 ? getModuleAt(i) : nullptr;
}

FModuleBase* FModuleManager::removeModuleAt(int32_t index)
{
    FModuleBase* m = getModuleAt(index);
    if (!m)
        return nullptr;
    // The list's reference goes to the caller.
    m->incRef();
    // The extra reference is taken before this, because the list may hold the last one when it
    // lets go.
    modules.removeAt(index);
    return m;
}

bool FModuleManager::getFolder(FNPath& folder, bool create) const
{
    // Without a known Contents folder there is no module folder: never one
    // at the root of the disk.
    FNPath contents(FPath::kFolder);
    FTypes::String text;
    if (!FNPath::getWellKnownPath(FNPath::kContentsFolder, contents) || !contents.getFullPath(text)
        || text.isEmpty())
        return false;
    // The path fetched above serves only as a test. On failure the caller's folder is left as it
    // was.
    folder = FNPath(name.text(), FNPath::kContentsFolder, FPath::kFolder, nullptr, create);
    return true;
}

void FModuleManager::getModuleKey(const FModuleBase* module, FString& key) const
{
    FString base;
    if (module)
        module->getName(base);
    FTypes::String rootText;
    FNPath root(FPath::kFolder);
    if (!getFolder(root, false) || !root.getFullPath(rootText))
        rootText = "";
    FTypes::String folderText;
    if (module && module->getPath())
        folderText = module->getPath()->getFolder();
    int32_t n = rootText.length();
    // Keeps subfolders in the key for modules below the manager's folder. With name "Modules",
    // root "/A/Modules", folder "/A/Modules/Fx/" and base "Echo", the rest is "/Fx/" and the key
    // "Modules/Fx/Echo". Elsewhere the key is just name and base, "Modules\Echo".
    if (n > 0 && folderText.compareN(rootText, n, 0) == 0) {
        FTypes::String rest = folderText.mid(n);
        key.printf("%s%s%s", name.text(), rest.text(), base.text());
    } else {
        key.printf("%s\\%s", name.text(), base.text());
    }
}

bool FModuleManager::getRelativePath(const FPath* path, FString& relative) const
{
    relative = "";
    // The root is set during scanFolder alone, so this is meant to be called from createModule,
    // restoreModule or storeModule.
    if (!scanRoot || !path)
        return false;
    FTypes::String text;
    if (path->isFile() || path->isPackage()) {
        text = path->getFolder();
        // Cuts the closing separator, so that the text has the same form as a folder's full path.
        if (text.length() > 0)
            text.remove(text.length() - 1, 1);
    } else {
        path->getFullPath(text);
    }
    FTypes::String rootText;
    scanRoot->getFullPath(rootText);
    int32_t n = rootText.length();
    if (text.compareN(rootText, n, 2) != 0)
        return false;
    // Skips the separator after the root: with root "/Lib" and text "/Lib/Fx", n is 4 and the
    // result starts at 5, "Fx". When both are "/Lib", 5 would lie past the end, so it starts at 4
    // and gives "".
    relative = text.mid(n + 1 > text.length() ? text.length() : n + 1);
    return true;
}

int64_t FModuleManager::getModificationTime(const FPath* path)
{
    if (!path || !gFileSystem)
        return -1;
    CmTime modified;
    if (!gFileSystem->getTimes(const_cast<FPath*>(path), &modified, nullptr))
        return -1;
    int64_t latest = modified.getSeconds();
    // A bundle changes when its executable or Info is replaced, which does not
    // touch the bundle folder itself.
    if (auto* native = cmCast<FNPath>(path)) {
        FTypes::String text = native->getNativePath();
        if (auto b = platform::bundle::Bundle::create(text.text())) {
            for (const std::string& inner : { b->contentsPath() + "/Info", b->executablePath() }) {
                FNPath p(inner.c_str(), FPath::kFile);
                CmTime t;
                // An inner file that cannot be read is passed over. With the folder at 100, Info
                // at 250 and the executable at 180, the answer is 250.
                if (gFileSystem->getTimes(&p, &t, nullptr) && int64_t(t.getSeconds()) > latest)
                    latest = t.getSeconds();
            }
        }
    }
    return latest;
}

bool FModuleManager::tryRestore(FModuleBase* module)
{
    FString key;
    getModuleKey(module, key);
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(key.text(), kCacheVersion, true) : nullptr;
    if (!group)
        return false;
    int64_t stored = 0;
    int64_t now = getModificationTime(module->getPath());
    // Asks for the same time, not a newer one, so putting back an older module also drops the
    // cache. An unreadable time is -1 and must not count as a match. restoreModule comes last and
    // sees only groups whose date fits.
    if (now >= 0 && group->getInt64(kLastModified, stored) && stored == now && restoreModule(group, module)) {
        modules.append(module);
        return true;
    }
    // Removes the stale group, so that the registration that follows does not mix old values with
    // new ones.
    gDefaultPool->removeDefaults(key.text(), kCacheVersion);
    return false;
}

bool FModuleManager::tryRegister(FModuleBase* module)
{
    FString key;
    getModuleKey(module, key);
    // Without a defaults pool the group is null and the module can still be registered, so
    // overrides of storeModule must accept null.
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(key.text(), kCacheVersion, true) : nullptr;
    if (!storeModule(group, module))
        return false;
    int64_t now = getModificationTime(module->getPath());
    // Written after the store succeeded. Without a date the next tryRestore fails, so a module
    // whose time cannot be read is registered again instead of restored.
    if (group && now >= 0)
        group->setInt64(kLastModified, now);
    modules.append(module);
    return true;
}

bool FModuleManager::restoreOrRegister(FModuleBase* module)
{
    return tryRestore(module) || tryRegister(module);
}

bool FModuleManager::addModule(const FPath* path)
{
    FModuleBase* module = createModule(path);
    if (!module)
        return false;
    // The list is searched first, so a duplicate does not touch the cache. A module that is not
    // appended still belongs to this method and is released.
    if (modules.contains(module) || !restoreOrRegister(module)) {
        module->release();
        return false;
    }
    return true;
}

int32_t FModuleManager::scanFolder(const FPath* folder, const FFileType* type)
{
    if (!folder || !gFileSystem || !gFileSystem->folderExists(const_cast<FPath*>(folder)))
        return 0;
    // Borrowed for the length of the walk and cleared at the end, so the caller's folder must
    // outlive this call.
    scanRoot = folder;
    int32_t count = 0;
    FFolderWalker walker(static_cast<FPath*>(folder->clone()));
    // A bundle is a package: what lies inside a module is never a module of
    // its own, though the walk enters its folder.
    std::vector<std::string> bundles;
    while (FPath* p = walker.next()) {
        FTypes::String full;
        p->getFullPath(full);
        std::string text(full.text());
        bool inside = false;
        for (const std::string& b : bundles)
            inside = inside || text.compare(0, b.size(), b) == 0;
        if (inside)
            continue;
        bool accept = type ? p->peekFileType().matches(*type) : isModule(p);
        if (!accept)
            continue;
        // The closing slash limits the match to what lies inside: "/M/Echo.bundle/" covers
        // "/M/Echo.bundle/Contents" but not "/M/Echo.bundle2". It is noted before the module is
        // made, so the inside is skipped even when createModule refuses the path.
        if (p->isFolder() || p->isPackage())
            bundles.push_back(text + "/");
        // A bundle is a package, whatever the folder listing calls it.
        FPath* modulePath = static_cast<FPath*>(p->clone());
        if (modulePath->isFolder())
            modulePath->setKind(FPath::kPackage);
        FModuleBase* module = createModule(modulePath);
        // createModule must keep a clone or a reference of its own, as the FModuleBase constructor
        // does.
        modulePath->release();
        if (!module)
            continue;
        if (modules.contains(module) || !restoreOrRegister(module)) {
            module->release();
            continue;
        }
        // Counts newly listed modules; duplicates and refused ones have left the loop body before.
        ++count;
    }
    scanRoot = nullptr;
    return count;
}

int32_t FModuleManager::scan()
{
    if (scanned)
        return 0;
    // Set before the folder is looked up, so a failed lookup also counts as scanned and only
    // rescan tries again.
    scanned = true;
    FNPath folder(FPath::kFolder);
    if (!getFolder(folder, true))
        return 0;
    return scanFolder(&folder, nullptr);
}

int32_t FModuleManager::rescan()
{
    // The list is not emptied: modules already known stay, even when their files are gone, and the
    // result counts just the new ones.
    scanned = false;
    return scan();
}
