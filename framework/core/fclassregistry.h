#pragma once
#include <cstdint>

class CmObject;
template <class T>
class CmTBTree;

// The process-wide registry of archivable classes by name. Filled by the
// units' static initialisers on the loading thread; lookups take no lock.
class FClassRegistry
{
public:
    using Factory = CmObject* (*)();

    // One static descriptor per registered class, never freed or copied. The
    // texts are static literals. Zero-initialised until its unit registers it,
    // so a child may point at its parent before the parent's unit has run.
    class FClassWrapper
    {
    public:
        const char* name = nullptr;
        const char* storageName = nullptr; // the name written in attribute archives
        FClassWrapper* parent = nullptr;
        uint16_t size = 0;
        uint16_t version = 0; // storage version handed to a loading object
        Factory factory = nullptr;
        FClassWrapper* aliasOf = nullptr; // the class an alias creates
        FClassWrapper* nextRegistered = nullptr; // the chain of every descriptor ever registered
        bool chained = false;

        constexpr FClassWrapper() = default;
        // A lookup key.
        explicit constexpr FClassWrapper(const char* keyName)
            : name(keyName)
            , storageName(keyName)
        {
        }
        FClassWrapper(const FClassWrapper&) = delete;
        FClassWrapper& operator=(const FClassWrapper&) = delete;

        const char* getName() const { return name; }
        const char* getStorageName() const { return storageName; }
        const FClassWrapper* getParent() const { return parent; }
        uint16_t getVersion() const { return version; }
        CmObject* createInstance() const;
        bool isKindOf(const char* className) const;
        bool operator==(const FClassWrapper& other) const;
        bool operator==(const char* text) const;
    };

    FClassRegistry();
    virtual ~FClassRegistry();

    // Fills a static descriptor and inserts it, creating the registry on first use.
    static void registerClass(FClassWrapper* record, const char* name, FClassWrapper* parent, Factory factory,
                              uint16_t size, uint16_t version);
    // Makes an old or short name create the target class; the target is then
    // written under the alias.
    static void registerAlias(FClassWrapper* record, FClassWrapper* target, const char* alias);

    static FClassWrapper* findClass(const char* name);
    static CmObject* createInstance(const char* name);
    static bool isKindOf(const FClassWrapper* record, const char* name);

    void add(FClassWrapper* record);
    void remove(FClassWrapper* record);
    int32_t getCount() const;
    // Calls f for every descriptor in name order.
    void forEach(void (*f)(const FClassWrapper*, void*), void* context) const;

    // Destroys the registry at module shut-down. The descriptors stay chained,
    // so a later registration or lookup builds it again from them.
    static void terminate();
    // The registry, built again from the registered descriptors when it was terminated.
    static FClassRegistry* get();
    // Takes a descriptor that does not outlive the program (a test's) off the
    // chain and out of the registry.
    static void unchain(FClassWrapper* record);

    struct Entry;

private:
    CmTBTree<Entry>* tree;
};

extern FClassRegistry* gClassRegistry;
