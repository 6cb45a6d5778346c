#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/editor/gmodel.h"
#include "framework/files/fmemorystream.h"
#include "player/devices/pdevice.h"

#include <cstdint>

class FArchive;
class FAttributes;
class UMenu;

// The studio's devices as components see them.
class IDeviceList : public FUnknown
{
public:
    virtual int32_t getDeviceCount() = 0;
    virtual IDevice2* getDevice(int32_t index) = 0;
    virtual int32_t countDevicesOfClass(const char* className) = 0;
    virtual IDevice2* getDeviceOfClass(const char* className, int32_t index) = 0;

    static constexpr FUID iid { 0x7F60CB8A, 0xB7784BB5, 0x9465FBB7, 0xF9CCC827 };

protected:
    ~IDeviceList() = default;
};

// Adds making and removing devices.
class IDeviceList2 : public IDeviceList
{
public:
    virtual IDevice2* createDevice(const FUID& classId, int32_t index, int32_t keepFlag) = 0;
    virtual IDevice2* createDevice(const char* category, const char* className, int32_t index, int32_t keepFlag) = 0;
    // 0 removed, 1 failed, 2 not a device or a fixed one.
    virtual int32_t removeDevice(FUnknown* device) = 0;

    static constexpr FUID iid { 0xA2370BD2, 0xDF0D4030, 0x90A65AA5, 0x7A3F3172 };

protected:
    ~IDeviceList2() = default;
};

// What a device detector answers of itself: three texts, the first its group.
struct PDetectorInfo
{
    const char* group = nullptr;
    const char* name = nullptr;
    const char* kind = nullptr;
};

// A component of the category "Device Detection" that looks for devices.
class IDeviceDetector : public FUnknown
{
public:
    virtual int32_t detect() = 0;
    virtual int32_t getInfo(PDetectorInfo& info) = 0;

    static constexpr FUID iid { 0xCD115F16, 0xAD8243A5, 0xA355A7CB, 0xAFBD5D0C };

protected:
    ~IDeviceDetector() = default;
};

// The kept state of a stored device that is not present: attributes, or the
// bytes of its binary record. A device of the same node name added later
// takes it.
class PMissingDeviceData : public CmObject
{
    CM_DECLARE_CLASS(PMissingDeviceData, CmObject)
public:
    PMissingDeviceData() = default;
    // Holds a reference of the attributes.
    PMissingDeviceData(const char* name, FAttributes* attributes);
    // Copies the bytes.
    PMissingDeviceData(const char* name, const void* bytes, int32_t size);
    PMissingDeviceData(const PMissingDeviceData& other);
    ~PMissingDeviceData() override;

    // False for another node name; otherwise the device loads the state.
    bool restoreInto(PDevice* device);
    // Nothing for attributes; else the name and the bytes.
    bool write(FArchive& archive) const;
    bool hasAttributes() const { return attributes != nullptr; }
    FAttributes* getAttributes() const { return attributes; }
    const FString& getName() const { return name; }
    const FMemoryStream& getState() const { return state; }

private:
    FString name;
    FMemoryStream state;
    FAttributes* attributes = nullptr;
};

// One device of the stored device list: its category and class name.
class PStudioSetupItem : public CmObject
{
    CM_DECLARE_CLASS(PStudioSetupItem, CmObject)
public:
    PStudioSetupItem() = default;
    PStudioSetupItem(const char* category, const char* name);
    PStudioSetupItem(const PStudioSetupItem& other) = default;

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    FString category;
    FString name;
};

// The stored device list.
class PStudioSetup : public CmObject
{
    CM_DECLARE_CLASS(PStudioSetup, CmObject)
public:
    PStudioSetup();
    PStudioSetup(const PStudioSetup& other);

    void add(PDevice* device);
    bool remove(PStudioSetupItem* item);
    int32_t countItems() const { return items.getCount(); }
    PStudioSetupItem* getItem(int32_t index) const { return static_cast<PStudioSetupItem*>(items.at(index)); }

    // One "Devices" sub-list per item.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    // The older binary form: a list of class names.
    bool load(FArchive& archive) override;

private:
    CmArray items { 0, 10 };
};

// The device panels and their strip belong to the player's device views; the
// studio asks them through this.
class IStudioPanels
{
public:
    virtual void togglePanel(int32_t index) = 0;
    virtual void togglePanel(const char* name) = 0;
    virtual void showPanelStrip() = 0;
    // Closes the strip's window when it is open.
    virtual void closePanelStrip() = 0;
    virtual void removeAllPanels() = 0;

protected:
    ~IStudioPanels() = default;
};

// The set of the player's devices: the children of its device tree's root.
// It names, activates, detects, stores and removes them. One studio, reached
// through gStudio. Main thread only.
class PStudio : public GModel
{
    CM_DECLARE_IDENTITY(PStudio, GModel)
public:
    enum : uint32_t {
        kActive = 0x4,
        kStarted = 0x8,
    };
    enum : int32_t {
        kDevicesChanged = 102,
        kPanelsChanged = 103,
    };
    static constexpr const char* kSettingsGroup = "Studio";

    PStudio();
    PStudio(const PStudio&) = delete;
    PStudio& operator=(const PStudio&) = delete;
    ~PStudio() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    IDeviceList2* getDeviceListFace() { return &face; }
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool isModified() const override;
    void clearModified() override;

    int32_t countDevices() const;
    IDevice2* getDeviceFace(int32_t index) const;
    int32_t countDevicesOfClass(const char* className) const;
    IDevice2* getDeviceOfClass(const char* className, int32_t index) const;
    IDevice2* createDevice(const FUID& classId, int32_t index, int32_t keepFlag);
    IDevice2* createDevice(const char* category, const char* className, int32_t index, int32_t keepFlag);
    int32_t removeDeviceFace(FUnknown* device);

    // Takes over the caller's reference when it answers true.
    bool addDevice(PDevice* device, int32_t flags);
    bool addDeviceInstance(PDevice* device, int32_t index, int32_t keepFlag);
    bool removeDevice(PDevice* device);
    bool removeAllDevices();
    bool activateDevices();
    bool deactivateDevices();
    void resetDevices();
    void startDevices();
    void stopDevices();
    void refreshDevices();
    void forwardMessage(FMessage* message);
    void runDeviceDetectors(const char* group, const char* kind);

    PDevice* getDeviceAt(int32_t index) const;
    PDevice* findDevice(const char* name) const;
    PDevice* findDeviceByTitle(const char* title) const;
    PDevice* findDeviceOfClass(const char* className) const;
    PDeviceNode* findDeviceNode(const char* path) const;
    PDeviceNode* findNodeInDevices(const char* name) const;
    void setUniqueTitle(PDevice* device, const char* title);
    bool isInStudio(const FNode* node) const;
    void addDeviceCategory(const char* name);
    // Items tagged category | class << 8; the caller releases the menu.
    UMenu* buildDeviceMenu();
    PDevice* createDeviceFromMenu(int32_t tag);

    bool storeDeviceList();
    bool restoreDeviceList();
    bool storeDeviceStates(FAttributes& list);
    bool loadDeviceStates(FAttributes& list);
    bool writeDeviceStates(FArchive& archive);
    bool readDeviceStates(FArchive& archive);
    void resetStoredDevices();
    int32_t countMissingDevices() const { return missingDevices.getCount(); }

    bool setSettingObject(const char* group, const char* key, CmObject* object);
    bool setSettingInt(const char* group, const char* key, int32_t value);
    CmObject* getSettingObject(const char* group, const char* key);
    bool getSettingInt(const char* group, const char* key, int32_t& value);

    void setPanels(IStudioPanels* p) { panels = p; }
    IStudioPanels* getPanels() const { return panels; }
    PDeviceTree* getDeviceTree() const { return deviceTree; }
    uint32_t getState() const { return state; }
    bool isActive() const { return state & kActive; }

private:
    class Face : public IDeviceList2
    {
    public:
        explicit Face(PStudio& owner)
            : studio(owner)
        {
        }
        int32_t queryInterface(const FUID& id, void** obj) override { return studio.queryInterface(id, obj); }
        int32_t addRef() override { return 1; }
        int32_t release() override { return 1; }
        int32_t getDeviceCount() override { return studio.countDevices(); }
        IDevice2* getDevice(int32_t index) override { return studio.getDeviceFace(index); }
        int32_t countDevicesOfClass(const char* className) override { return studio.countDevicesOfClass(className); }
        IDevice2* getDeviceOfClass(const char* className, int32_t index) override
        {
            return studio.getDeviceOfClass(className, index);
        }
        IDevice2* createDevice(const FUID& classId, int32_t index, int32_t keepFlag) override
        {
            return studio.createDevice(classId, index, keepFlag);
        }
        IDevice2* createDevice(const char* category, const char* className, int32_t index, int32_t keepFlag) override
        {
            return studio.createDevice(category, className, index, keepFlag);
        }
        int32_t removeDevice(FUnknown* device) override { return studio.removeDeviceFace(device); }

    private:
        PStudio& studio;
    };

    FNode* root() const;
    IDevice2* adopt(CmObject* object, int32_t index, int32_t keepFlag);
    void devicesChanged();
    void postDetection();

    Face face { *this };
    PDeviceTree* deviceTree;
    CmLinkedList missingDevices;
    CmLinkedList deviceCategories;
    IStudioPanels* panels = nullptr;
    uint32_t state = 0;
};

// The one studio, set by its constructor and cleared by its destructor.
extern PStudio* gStudio;
