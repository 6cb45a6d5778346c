#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/funknown.h"

#include <cstdint>

class FAttributes;
class FAttributeSet;
class FStream;
class FStringIDAttribute;

// One named, versioned group of typed settings (integers, doubles, texts,
// objects, interfaces). Groups are equal and ordered by name, ignoring case.
// Keys that name a secret are never read from or written to a settings file:
// those containing "passw", "token", "secret" or "credential", in any case
// (see isPasswordKey). Main thread.
class FDefaults : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FDefaults, CmObject)
public:
    FDefaults(const char* name = nullptr, int32_t version = 0);
    // Name, version and a deep copy of the values.
    FDefaults(const FDefaults& other);
    FDefaults& operator=(const FDefaults&) = delete;
    ~FDefaults() override;

    const FString& getName() const { return name; }
    int32_t getVersion() const { return version; }

    // The getters convert between integer, double and text; false (or 0,
    // null) when the key is missing.
    bool getInt(const char* key, int32_t& value) const;
    bool getInt64(const char* key, int64_t& value) const;
    int64_t getInt64(const char* key) const;
    bool getFloat(const char* key, double& value) const;
    double getFloat(const char* key) const;
    const char* getString(const char* key) const;
    // An object value, or the CmObject behind an interface value; with a class
    // name only when it is of that kind. No reference added.
    CmObject* getObject(const char* key, const char* className = nullptr) const;
    // The raw value of a key, or null.
    FStringIDAttribute* findValue(const char* key) const;

    // Set or create; true. Texts are copied.
    bool setInt(const char* key, int32_t value);
    bool setInt64(const char* key, int64_t value);
    bool setFloat(const char* key, double value);
    bool setString(const char* key, const char* text);
    // Takes over the caller's reference; a null object removes the key.
    bool setObject(const char* key, CmObject* object);
    // An interface that is no CmObject; takes over the caller's reference.
    // Interfaces are never written to a file.
    bool setUnknown(const char* key, FUnknown* unknown);

    // Only when the key is missing; false when it was present.
    bool setIntDefault(const char* key, int32_t value);
    bool setInt64Default(const char* key, int64_t value);
    bool setFloatDefault(const char* key, double value);
    bool setStringDefault(const char* key, const char* text);

    // False when the key is missing.
    bool remove(const char* key);
    bool isEmpty() const;
    int32_t getValueCount() const;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    // "Group", "Version" (when not 0) and "Values".
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // A key whose value is a secret: it contains "passw", "token", "secret"
    // or "credential" in any case.
    static bool isPasswordKey(const char* key);

private:
    FAttributeSet& ensureValues();

    FString name;
    FAttributeSet* values = nullptr;
    int32_t version;
};

// The settings interface of component modules: groups of version 0, made on
// demand. Every call fails when the pool is closed or the group name is empty.
class IDefaultPool : public FUnknown
{
public:
    virtual bool setInt(const char* group, const char* key, int32_t value) = 0;
    virtual bool getInt(const char* group, const char* key, int32_t& value) = 0;
    virtual bool setFloat(const char* group, const char* key, double value) = 0;
    virtual bool getFloat(const char* group, const char* key, double& value) = 0;
    virtual bool setString(const char* group, const char* key, const char* text) = 0;
    virtual const char* getString(const char* group, const char* key) = 0;

    static constexpr FUID iid { 0x14960B00, 0xA15411D5, 0xBECC00A0, 0xC9A636BC };

protected:
    ~IDefaultPool() = default;
};

class IDefaultPool2 : public IDefaultPool
{
public:
    // A CmObject is stored as an object, any other interface as an interface;
    // the group takes over the caller's reference.
    virtual bool setObject(const char* group, const char* key, FUnknown* object) = 0;
    // No reference added.
    virtual FUnknown* getObject(const char* group, const char* key) = 0;

    static constexpr FUID iid { 0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13 };

protected:
    ~IDefaultPool2() = default;
};

// A component's private pool, read from and written to a settings file of
// its choice.
class IPlugDefaults : public FUnknown
{
public:
    virtual bool load(const char* fileName, const char* rootName) = 0;
    virtual bool save(const char* fileName, const char* rootName) = 0;

    static constexpr FUID iid { 0x16F53ECD, 0xF4CC455A, 0xB765DA9F, 0x70E53E53 };

protected:
    ~IPlugDefaults() = default;
};

// The functions of the save and loaded hooks.
using FDefaultsHook = void (*)();
// Called by the pool's save (with hooks), in registration order.
void addDefaultsSaveHook(FDefaultsHook hook);
// Called at the end of restoreAutoSavers, in registration order.
void addDefaultsLoadedHook(FDefaultsHook hook);

// Every persistent setting of the program as groups, read from the settings
// file "Defaults" at start-up and written back at the end. Auto-savers are
// objects whose attribute state is kept with the pool under their class name.
// Main thread; no lock.
class FDefaultPool : public CmObject, public IDefaultPool2
{
    CM_DECLARE_CLASS_UNREGISTERED(FDefaultPool, CmObject)
public:
    // The settings file and its root.
    static constexpr const char* kFileName = "Defaults";
    static constexpr const char* kRootName = "Defaults";
    // Appended to the application's name: the older binary settings file.
    static constexpr const char* kLegacySuffix = " Defaults";
    static constexpr int32_t kLegacyTag1 = 0x44454631; // 'DEF1'
    static constexpr int32_t kLegacyTag2 = 0x44454632; // 'DEF2'

    FDefaultPool();
    // Groups (deep), auto-savers, pending state and flags.
    FDefaultPool(const FDefaultPool& other);
    FDefaultPool& operator=(const FDefaultPool&) = delete;
    ~FDefaultPool() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    // The global pool is not counted: both answer 1.
    int32_t addRef() override;
    int32_t release() override;

    // The group of that name. One with another version is dropped and, with
    // create, replaced by an empty group of the version asked for. Null when
    // the pool is closed or the name is empty.
    FDefaults* getDefaults(const char* group, int32_t version = 0, bool create = true);
    void removeDefaults(const char* group, int32_t version);

    bool getInt(const char* group, const char* key, int32_t& value) override;
    bool getInt64(const char* group, const char* key, int64_t& value);
    bool getFloat(const char* group, const char* key, double& value) override;
    bool setInt(const char* group, const char* key, int32_t value) override;
    bool setInt64(const char* group, const char* key, int64_t value);
    bool setFloat(const char* group, const char* key, double value) override;
    bool setString(const char* group, const char* key, const char* text) override;
    const char* getString(const char* group, const char* key) override;
    CmObject* getObject(const char* group, const char* key, const char* className, int32_t version);
    // Takes over the caller's reference; false when the group cannot be had.
    bool setObject(const char* group, const char* key, CmObject* object, int32_t version);
    bool setObject(const char* group, const char* key, FUnknown* object) override;
    FUnknown* getObject(const char* group, const char* key) override;

    // The pool holds no reference to an auto-saver; one that goes away
    // before the pool must take itself off.
    void addAutoSaver(CmObject* object);
    void removeAutoSaver(CmObject* object);

    // Reads the settings file "Defaults"; false when it is missing or unreadable.
    using CmObject::load;
    bool load();
    // Hands the auto-savers their stored state, calls the loaded hooks and
    // marks the pool loaded; true.
    bool restoreAutoSavers();
    // Writes the settings file, after the save hooks when asked. Nothing is
    // written before the pool was loaded. False when nothing was written.
    bool save(bool callHooks);
    // Drops every group and auto-saver; every lookup fails afterwards.
    void close();
    // Reads the older binary settings file once and deletes it; true when it
    // was accepted.
    bool loadLegacy(int32_t highestVersion);
    // The reader of that file: a tag, then a binary object archive of groups
    // and the auto-saver state. True when accepted.
    bool readLegacy(FStream& stream, int32_t highestVersion);

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    const CmLinkedList& getGroups() const { return groups; }
    bool isLoaded() const { return loaded; }
    bool isClosed() const { return closed; }
    int32_t getLegacyVersion() const { return legacyVersion; }

protected:
    // For the global pool only.
    struct Uncounted
    {
    };
    explicit FDefaultPool(Uncounted);

private:
    void restoreLegacyAutoSavers();

    CmLinkedList groups;
    CmLinkedList autoSavers;
    FAttributes* pendingAutoSavers = nullptr;
    bool loaded = false;
    bool closed = false;
    bool counted = true;
    int32_t legacyVersion = -1;
};

// A component's private pool; counted like any object.
class FPlugDefaults : public FDefaultPool, public IPlugDefaults
{
    CM_DECLARE_CLASS_UNREGISTERED(FPlugDefaults, FDefaultPool)
public:
    FPlugDefaults() = default;
    FPlugDefaults(const FPlugDefaults& other) = default;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return FDefaultPool::addRef(); }
    int32_t release() override { return FDefaultPool::release(); }

    using FDefaultPool::load;
    using FDefaultPool::save;
    bool load(const char* fileName, const char* rootName) override;
    bool save(const char* fileName, const char* rootName) override;
};

// The global pool; null before its unit is initialised and after exit.
extern FDefaultPool* gDefaultPool;
