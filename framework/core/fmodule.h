#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/icomponentfactory.h"

#include <cstdint>

class FDefaults;
class FFileType;
class FNPath;
class FPath;

namespace platform::bundle {
class Bundle;
}

// One loadable module: a bundle whose executable is loaded on demand. Loading
// calls its "bundleEntry", unloading its "bundleExit". A load count keeps it
// loaded while users hold it. Main thread; the count is not atomic.
class FModuleBase : public CmObject
{
public:
    enum : int32_t {
        kKeepLoaded = 1 << 0,
    };

    // A clone of the path; none gives a module that cannot load.
    explicit FModuleBase(const FPath* path = nullptr);
    // The path and flags; the copy starts unloaded, so that destroying it
    // never unloads the original's code.
    FModuleBase(const FModuleBase& other);
    FModuleBase& operator=(const FModuleBase&) = delete;
    // Does not unload; FModule's destructor does.
    ~FModuleBase() override;

    // One more use; the new load count.
    virtual int32_t retain();
    // One use less; at 0 or below the module unloads (unless it must stay
    // loaded) and 0 is answered. (CmObject's release is the reference count.)
    virtual int32_t releaseLoad();
    // The path's base name, "" without a path.
    virtual void getName(FString& name) const;
    // Loads the bundle (once) and initialises the module; on failure the
    // module is left unloaded.
    using CmObject::load;
    virtual bool load();
    virtual void unload();
    virtual bool initialize() { return true; }
    virtual void terminate() {}

    // Two modules are equal when their paths are.
    bool isEqual(const CmObject* other) const override;

    // An exported function of the loaded bundle; null when not loaded or missing.
    void* getFunction(const char* name) const;
    bool isLoaded() const { return bundle != nullptr; }
    int32_t getLoadCount() const { return loadCount; }
    int32_t getFlags() const { return flags; }
    void setKeepLoaded(bool keep);
    const FPath* getPath() const { return path; }

    CM_DECLARE_CLASS(FModuleBase, CmObject)

protected:
    FPath* path = nullptr;
    platform::bundle::Bundle* bundle = nullptr;
    int32_t loadCount = 0;
    int32_t flags = 0;
    int16_t resourceMap = 0; // bundles here have no resource map
};

// A component module: its factory from "GetPluginFactory" and the factory
// description stored for it.
class FModule : public FModuleBase
{
public:
    explicit FModule(const FPath* path = nullptr);
    // The description; no factory until the copy loads.
    FModule(const FModule& other);
    // Unloads first.
    ~FModule() override;

    // The factory; with load set the module is loaded when it has none yet.
    // No reference is added.
    IModuleFactory* getFactory(bool load);
    // Copies the record; its keep-loaded flag makes the module stay loaded.
    void setDescription(const ModuleFactoryDescription& record);
    const ModuleFactoryDescription& getDescription() const { return description; }

    bool initialize() override;
    void terminate() override;

    CM_DECLARE_CLASS(FModule, FModuleBase)

private:
    ModuleFactoryDescription description {};
    IModuleFactory* factory = nullptr;
};

// The known modules of one kind: found in folders, remembered in the defaults
// pool between runs (one cache group per module, dated by the module's
// modification time), loaded on demand. Subclasses make the modules and store
// and restore their descriptions. Main thread.
class FModuleManager
{
public:
    // The version of the module cache groups in the defaults pool.
    static constexpr int32_t kCacheVersion = 1;

    // name: of the manager's folder inside the bundle's Contents folder, and
    // the first part of every cache key.
    explicit FModuleManager(const char* name);
    FModuleManager(const FModuleManager&) = delete;
    FModuleManager& operator=(const FModuleManager&) = delete;
    virtual ~FModuleManager();

    // "Module", Mac type "BNDL", extension "bundle".
    virtual const FFileType& getModuleType() const;
    // A package, or a path of the module type.
    virtual bool isModule(const FPath* path) const;
    // A new module for the path, or null (this base makes none).
    virtual FModuleBase* createModule(const FPath* path);
    virtual bool restoreModule(FDefaults* group, FModuleBase* module);
    virtual bool storeModule(FDefaults* group, FModuleBase* module);

    int32_t getModuleCount() const { return modules.getCount(); }
    // No reference added.
    FModuleBase* getModuleAt(int32_t index) const;
    FModuleBase* findModule(const char* name) const;
    int32_t indexOfModule(const char* name) const;
    // The module leaves the list; the caller gets its reference.
    FModuleBase* removeModuleAt(int32_t index);

    // The key of the module's cache group in the defaults pool.
    void getModuleKey(const FModuleBase* module, FString& key) const;
    // Only while a folder is scanned: the path's folder relative to the
    // scanned folder.
    bool getRelativePath(const FPath* path, FString& relative) const;
    // Restores the module of the path from its cache group, or registers it.
    bool addModule(const FPath* path);
    // Walks the folder tree; with a type, paths of that type are modules, else
    // those that isModule accepts. The number of modules added.
    int32_t scanFolder(const FPath* folder, const FFileType* type);
    // Scans the manager's own folder, once.
    int32_t scan();
    int32_t rescan();
    bool isScanned() const { return scanned; }

    const FString& getName() const { return name; }
    // The manager's folder: <Contents>/<name>.
    bool getFolder(FNPath& folder, bool create) const;

    // The seconds under "LastModified": the latest change of the module file,
    // or of the executable inside a bundle; -1 when it cannot be read.
    static int64_t getModificationTime(const FPath* path);

protected:
    CmLinkedList modules;
    FString name;
    int32_t version = kCacheVersion;
    bool scanned = false;
    const FPath* scanRoot = nullptr;

private:
    // Appends a restored or registered module; false when neither worked.
    bool restoreOrRegister(FModuleBase* module);
    bool tryRestore(FModuleBase* module);
    bool tryRegister(FModuleBase* module);
};
