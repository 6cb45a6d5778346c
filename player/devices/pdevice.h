#pragma once
#include "framework/base/cmarray.h"
#include "player/devices/pdevicenode.h"

#include <cstdint>

class PPort;
class UBitmap;

// Through which another component connects one of its ports to a device.
class IConnector : public FUnknown
{
public:
    // Null disconnects every port of the device.
    virtual int32_t connectPort(FUnknown* port) = 0;
    virtual bool isConnectedTo(FUnknown* port) = 0;

    static constexpr FUID iid { 0x47B0C8E5, 0x19D34F6A, 0x8C2E75B1, 0xA06D3F92 };

protected:
    ~IConnector() = default;
};

// A device of the studio: a top-level device node with ordered lists of input
// and output ports (owned), registered with the port registry, and an
// optional "Channels" node grouping its channel nodes. Main thread.
class PDevice : public PDeviceNode
{
    CM_DECLARE_CLASS(PDevice, PDeviceNode)
public:
    explicit PDevice(const char* name = nullptr, const char* title = nullptr);
    // The ports are cloned, unconnected and unregistered.
    PDevice(const PDevice& other);
    // Disconnects and unregisters every port first.
    ~PDevice() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    PDevice* getDevice() override { return this; }
    bool removeChild(FNode* node) override;
    // Kind 100: the view registered as "Setup" for the device's class.
    CmObject* createView(int32_t kind) override;

    virtual bool activatePorts();
    virtual bool deactivatePorts();
    virtual bool resetPorts();
    virtual void start() {}
    virtual void stop() {}
    virtual int32_t countChannels() const;
    virtual PDeviceNode* getChannel(int32_t index) const;
    virtual int32_t indexOfChannel(const FNode* node) const;
    virtual bool addChannel(PDeviceNode* node);
    virtual bool insertChannel(PDeviceNode* node, int32_t index);
    virtual bool removeChannel(PDeviceNode* node);
    virtual bool removeChannelAt(int32_t index);
    // A given device name must be this device's; then the first port of the
    // direction with that name.
    virtual PPort* findPort(const char* deviceName, const char* portName, bool input) const;
    virtual void disconnectAll();
    virtual UBitmap* getIcon() { return nullptr; }
    virtual void saveSettings() {}
    virtual const char* getTypeName() const { return nullptr; }
    // Takes over the caller's reference; with registerPort the registry knows it.
    virtual bool addInput(PPort* port, bool registerPort);
    virtual bool removeInput(PPort* port);
    virtual bool addOutput(PPort* port, bool registerPort);
    virtual bool removeOutput(PPort* port);
    // 0 done, 2 not a port or of a type the device's port refuses, 4 no port.
    virtual int32_t connectPort(FUnknown* port);
    virtual bool isConnectedTo(FUnknown* port);

    // With a type, the index counts only the ports of that type.
    PPort* getInput(int32_t index, const char* type = nullptr) const;
    PPort* getOutput(int32_t index, const char* type = nullptr) const;
    int32_t countInputs(const char* type = nullptr) const;
    int32_t countOutputs(const char* type = nullptr) const;
    bool collectInputConnections(int32_t index, CmContainer& container) const;
    bool collectOutputConnections(int32_t index, CmContainer& container) const;
    PPort* findInputByName(const char* text) const;
    PPort* findOutputByName(const char* text) const;
    PDeviceNode* findChannelByName(const char* text) const;
    // "Device Class" while no category is set.
    const char* getCategory() const;
    void setCategory(const char* text);
    IConnector* getConnectorFace() { return &connector; }

private:
    class Connector : public IConnector
    {
    public:
        explicit Connector(PDevice& owner)
            : device(owner)
        {
        }
        int32_t queryInterface(const FUID& id, void** obj) override { return device.queryInterface(id, obj); }
        int32_t addRef() override { return device.addRef(); }
        int32_t release() override { return device.release(); }
        int32_t connectPort(FUnknown* port) override { return device.connectPort(port); }
        bool isConnectedTo(FUnknown* port) override { return device.isConnectedTo(port); }

    private:
        PDevice& device;
    };

    static PPort* portOfType(const CmArray& ports, int32_t index, const char* type);
    static int32_t countOfType(const CmArray& ports, const char* type);
    void releasePort(PPort* port);

    Connector connector { *this };
    PDeviceNode* channelsNode = nullptr;
    FString category;
    CmArray inputs { 0, 5 };
    CmArray outputs { 0, 5 };
};
