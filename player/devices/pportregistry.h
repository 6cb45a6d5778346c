#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/cmtarray.h"
#include "player/devices/pport.h"
#include "player/devices/pportid.h"

#include <cstdint>

class PAliasPort;
class PDevice;
class PDeviceTree;
class UValue;

// The registry as components see it.
class IPortRegistry : public FUnknown
{
public:
    virtual int32_t getPortCount() = 0;
    virtual IPort* getPort(int32_t index) = 0;
    // Exactly that ID, never resolved.
    virtual IPort* findPort(const char* id) = 0;
    // 2 for anything but a port; else 0 when it was registered, 1 when not.
    virtual int32_t unregisterPort(FUnknown* object) = 0;
    // 2 without result object; else 0, with "" when no ID can be built.
    virtual int32_t makePortID(IStringResult* result, const char* deviceName, const char* portName,
                               bool outputLetter) = 0;

    static constexpr FUID iid { 0xC7E2954A, 0x0B3F4D61, 0x92A8E1C4, 0x5F07B83D };

protected:
    ~IPortRegistry() = default;
};

// Told of every change of the registry, in the order the listeners were added.
class IPortRegistryNotification
{
public:
    virtual ~IPortRegistryNotification() = default;
    virtual void portRegistryChanged(PPort* port, int32_t code) = 0;
};

// A port ID that stands for another.
class PPortIDMapping : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(PPortIDMapping, CmObject)
public:
    PPortIDMapping() = default;
    PPortIDMapping(const char* source, const char* dest)
        : sourceID(source)
        , destID(dest)
    {
    }
    PPortIDMapping(const PPortIDMapping& other) = default;

    // "SourceID" and "DestID", both always; reading needs both.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    PPortID sourceID;
    PPortID destID;
};

// The one directory of the player's ports: finds them by ID, runtime ID,
// position and query; keeps the user names and hidden flags of the system's
// ports and the ID mappings in the settings file "Port Setup"; keeps the
// descriptors of connected ports for the studio's state; stands in for
// missing ports with alias ports. Main thread only; no lock.
class PPortRegistry : public CmObject
{
    CM_DECLARE_IDENTITY(PPortRegistry, CmObject)
public:
    enum : int32_t {
        kPortsChanged = 100,
        kPortNameChanged = 101,
        kPortVisibilityChanged = 102,
    };
    static constexpr const char* kSetupFile = "Port Setup";
    static constexpr const char* kSetupRoot = "PortSetup";

    PPortRegistry();
    PPortRegistry(const PPortRegistry&) = delete;
    PPortRegistry& operator=(const PPortRegistry&) = delete;
    ~PPortRegistry() override;

    // The one registry is not counted.
    int32_t incRef() override { return 1; }
    int32_t decRef() override { return 1; }
    int32_t queryInterface(const FUID& iid, void** obj) override;
    // "CheckAliasPort" with "Port".
    int32_t receiveMessage(FMessage* message) override;

    // Hands an alias with the port's ID its connections and reads the stored
    // settings of a "system" port; 100.
    bool registerPort(PPort* port);
    // Stores a "system" port's settings; 100. Does not disconnect.
    bool unregisterPort(PPort* port);
    void notify(PPort* port, int32_t code);
    int32_t getPortCount() const { return ports.getCount(); }
    PPort* getPortAt(int32_t index) const { return static_cast<PPort*>(ports.at(index)); }
    PPort* findPortByRuntimeID(int32_t id) const;
    PPort* portOfValue(const UValue* value) const;
    bool findPorts(const PPortQuery& query, CmContainer& container) const;
    // Resolving follows the mappings, then the stored descriptors, and makes
    // an alias port as the last resort.
    PPort* findPort(const char* id, bool resolve);
    PAliasPort* findAliasPort(const char* id) const;
    PAliasPort* createAliasPort(PPortDescriptor* descriptor);
    bool removeAliasIfUnused(PPort* port);
    void postCheckAliasPort(PPort* port);
    void addMapping(const char* sourceID, const char* destID);
    int32_t getMappingCount() const { return mappings.getCount(); }
    bool loadDescriptors(FAttributes& list);
    bool storeDescriptors(FAttributes& list) const;
    void clearDescriptors();
    // A setup that does not read leaves settings and mappings as they are.
    bool loadPortSetup();
    // With nothing to keep the file is deleted.
    bool storePortSetup();
    // Empties the settings and mappings in memory.
    void forgetPortSetup();
    bool addListener(IPortRegistryNotification* listener);
    bool removeListener(IPortRegistryNotification* listener);
    bool hasPortsOfDevice(const char* name) const;
    void portAddressOf(PPort* port, PPortAddress& address) const;
    bool connectToAddress(PPort* port, const PPortAddress& address, bool allowAlias);
    PAliasPort* aliasFor(PPort* port, bool moveConnections);
    void removeDeviceAliases(PDevice* device);
    // Automatic only: the dialog that asks the user comes with the alias views.
    void resolveMissingPorts(bool interactive, const char* type);
    void storePortList(const CmContainer& container, const char* group, const char* key) const;
    bool loadPortList(CmContainer& container, const char* group, const char* key);

    // The studio's tree, where connectToAddress looks for devices by path and name.
    void setDeviceTree(PDeviceTree* tree) { deviceTree = tree; }
    IPortRegistry* getInterface() { return &face; }

private:
    class Face : public IPortRegistry
    {
    public:
        explicit Face(PPortRegistry& owner)
            : registry(owner)
        {
        }
        int32_t queryInterface(const FUID& id, void** obj) override { return registry.queryInterface(id, obj); }
        int32_t addRef() override { return 1; }
        int32_t release() override { return 1; }
        int32_t getPortCount() override { return registry.getPortCount(); }
        IPort* getPort(int32_t index) override;
        IPort* findPort(const char* id) override;
        int32_t unregisterPort(FUnknown* object) override;
        int32_t makePortID(IStringResult* result, const char* deviceName, const char* portName,
                           bool outputLetter) override;

    private:
        PPortRegistry& registry;
    };

    void storePortSettings(PPort* port);
    FAttributes* findSettings(const char* id) const;
    PPort* findDevicePort(const PPortAddress& address, bool input);

    Face face { *this };
    CmArray ports { 20, 20 };
    CmArray aliasPorts { 10, 10 };
    CmArray mappings { 0, 10 };
    CmArray portSettings { 0, 10 };
    CmTArray<IPortRegistryNotification*> listeners { 0, 10 };
    PPortDescriptorList* descriptors = nullptr;
    PDeviceTree* deviceTree = nullptr;
};

// The one registry; null before its unit is initialised and after exit.
extern PPortRegistry* gPortRegistry;
