#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/funknown.h"
#include "player/devices/pportconnections.h"

#include <atomic>
#include <cstdint>

class FNode;
class FMessage;
class IStringResult;
class PEvent;
class CmContainer;

// A port as other components see it.
class IPort : public FUnknown
{
public:
    virtual bool getID(IStringResult* result) = 0;
    virtual bool isType(const char* type) = 0;
    virtual bool isSubtype(const char* subtype) = 0;
    virtual bool isOutput() = 0;
    virtual const char* getSystemName() = 0;
    virtual const char* getDeviceName() = 0;
    virtual const char* getDisplayName() = 0;
    virtual bool setUserName(const char* name) = 0;
    virtual bool isVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isConnected() = 0;

    static constexpr FUID iid { 0x8F3D21A6, 0x52C74B90, 0xB1E04A7D, 0x6C93F218 };

protected:
    ~IPort() = default;
};

// The text that identifies a port across runs: I or O, "|", the device's
// name, "|", the port's name.
class PPortID : public FString
{
public:
    using FString::FString;
    using FString::operator=;
};

// A connectable end point of a device: names, visibility, state flags, the
// symmetric list of its connections and a runtime ID. Events, messages and
// cancel requests go on to the connected ports. Ports are made, named,
// connected and registered on the main thread; sendEvent, sendMessage and the
// cancel operations may run on any thread and walk the connections without a
// lock (PPortConnections).
class PPort : public CmObject
{
    CM_DECLARE_CLASS_ABSTRACT(PPort, CmObject)
public:
    enum : uint32_t {
        kInput = 0x01,
        kMulti = 0x02,
        kRegistered = 0x04,
        kHidden = 0x08,
        kDisabled = 0x20,
        kSocket = 0x40,
    };

    explicit PPort(FNode* owner = nullptr, const char* name = nullptr);
    // Owner, flags, names and runtime ID; the copy starts unconnected, as its
    // peers do not know it.
    PPort(const PPort& other);
    // Does not tell the peers: owners disconnect first.
    ~PPort() override;
    PPort* clone() const override { return new PPort(*this); }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    bool storeAttributes(FAttributes&) const override { return true; }
    bool loadAttributes(FAttributes&) override { return true; }
    // The name, 0, the connection count, two empty texts per connection.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;

    virtual bool isOutput() const { return !(getFlags() & kInput); }
    virtual const char* getType() const { return nullptr; }
    virtual bool isType(const char* type) const;
    virtual const char* getSubtype() const { return nullptr; }
    virtual bool isSubtype(const char* subtype) const;
    // False, and the text emptied, without device name or name.
    virtual bool getID(FTypes::String& id) const;
    virtual bool getUID(FUID&) const { return false; }
    virtual bool getDeviceName(FTypes::String& name) const;
    virtual void setName(const char* text) { name = text; }
    virtual const FString& getName() const { return name; }
    virtual const FString& getSystemName() const { return name; }
    virtual const FString& getUserName() const { return userName; }
    // Tells the registry (101) only when the name changes.
    virtual void setUserName(const char* text);
    virtual void getDisplayName(FTypes::String& text) const;
    virtual bool isVisible() const { return !(getFlags() & kHidden); }
    // Tells the registry (102) only when the visibility changes.
    virtual void setVisible(bool visible);
    virtual bool activate() { return true; }
    virtual bool deactivate() { return true; }
    virtual void setEnabled(bool enabled);
    virtual void onPeerEnabledChanged(PPort*) {}
    // Both sides; a failed second half undoes the first.
    virtual bool connect(PPort* peer);
    virtual bool disconnect(PPort* peer);
    virtual bool disconnectAll();
    virtual int32_t getConnectionCount() const;
    virtual PPort* getConnection(int32_t index) const;
    virtual void cancelEventsOfConnections(FUnknown* source);
    // Spreads through the owning device to its ports of the other direction;
    // sockets and ports of other owners stop it.
    virtual void cancelEvents(FUnknown* source);
    virtual void sendMessage(FMessage* message);
    virtual void sendEvent(PEvent* event);
    virtual bool receiveEvent(PEvent*) { return false; }
    // "UserName" when it differs from the name, "Hidden" = 1 when hidden.
    virtual bool storeSettings(FAttributes& list) const;
    // Without notices.
    virtual bool loadSettings(FAttributes& list);
    // One side of a connection; a single port drops its others first.
    virtual bool addConnection(PPort* peer);
    virtual bool removeConnection(PPort* peer);
    virtual bool getID(IStringResult* result) const;
    // Null when the owner is no node, "" for an empty name.
    virtual const char* getDeviceNameText() const;
    virtual const char* getSystemNameText() const;
    virtual const char* getDisplayNameText() const;
    virtual bool setUserNameText(const char* text);
    virtual bool isConnected() const { return getConnectionCount() > 0; }

    bool isConnectedTo(const PPort* peer) const;
    // Moves the other port's connections to this one.
    void takeOverConnections(PPort* other);
    // Gives a port without one the next process-wide number, from 1.
    void assignRuntimeID();
    int32_t getRuntimeID() const { return runtimeID; }
    FNode* getOwner() const { return owner; }
    void setOwner(FNode* node) { owner = node; }
    uint32_t getFlags() const { return flags.load(std::memory_order_relaxed); }
    void setFlag(uint32_t bit, bool on);
    bool isRegistered() const { return getFlags() & kRegistered; }
    bool isEnabled() const { return !(getFlags() & kDisabled); }
    IPort* getPortFace() { return &face; }

    // Whether some port of the list is enabled.
    static bool anyEnabled(const CmContainer& ports);

protected:
    // Sets the user name without telling anybody.
    void assignUserName(const char* text) { userName = text; }

    PPortConnections connections;

private:
    class Face : public IPort
    {
    public:
        explicit Face(PPort& owner)
            : port(owner)
        {
        }
        int32_t queryInterface(const FUID& id, void** obj) override { return port.queryInterface(id, obj); }
        int32_t addRef() override { return port.addRef(); }
        int32_t release() override { return port.release(); }
        bool getID(IStringResult* result) override { return port.getID(result); }
        bool isType(const char* type) override { return port.isType(type); }
        bool isSubtype(const char* subtype) override { return port.isSubtype(subtype); }
        bool isOutput() override { return port.isOutput(); }
        const char* getSystemName() override { return port.getSystemNameText(); }
        const char* getDeviceName() override { return port.getDeviceNameText(); }
        const char* getDisplayName() override { return port.getDisplayNameText(); }
        bool setUserName(const char* name) override { return port.setUserNameText(name); }
        bool isVisible() override { return port.isVisible(); }
        void setVisible(bool visible) override { port.setVisible(visible); }
        bool isConnected() override { return port.isConnected(); }

    private:
        PPort& port;
    };

    Face face { *this };
    FNode* owner = nullptr;
    std::atomic<uint32_t> flags { 0 };
    FString name;
    FString userName;
    int32_t runtimeID = -1;
    // The text forms hand out texts that live in the port.
    mutable FString displayText;
};

class PInput : public PPort
{
    CM_DECLARE_CLASS(PInput, PPort)
public:
    explicit PInput(FNode* owner = nullptr, const char* name = nullptr);
    PInput(const PInput& other) = default;
};

class POutput : public PPort
{
    CM_DECLARE_CLASS(POutput, PPort)
public:
    explicit POutput(FNode* owner = nullptr, const char* name = nullptr);
    POutput(const POutput& other) = default;
};

class PMultiInput : public PInput
{
    CM_DECLARE_CLASS(PMultiInput, PInput)
public:
    explicit PMultiInput(FNode* owner = nullptr, const char* name = nullptr);
    PMultiInput(const PMultiInput& other) = default;
};

class PMultiOutput : public POutput
{
    CM_DECLARE_CLASS(PMultiOutput, POutput)
public:
    explicit PMultiOutput(FNode* owner = nullptr, const char* name = nullptr);
    PMultiOutput(const PMultiOutput& other) = default;
};
