#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmuid.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "player/devices/fnode.h"

#include <cstdint>
#include <vector>

class FArchive;
class IValue2;
class PDevice;
class PDeviceNode;
class PPresetBank;
class PSnapshotFilter;

// The text-based view of a device node that components get.
class IDevice2 : public FUnknown
{
public:
    virtual const char* getClassNameText() = 0;
    virtual const char* getTitleText() = 0;
    virtual int32_t countParameters() = 0;
    virtual int32_t getParameterTag(int32_t index) = 0;
    virtual const char* getParameterTitleText(int32_t tag) = 0;
    virtual IValue2* getValueInterface(const char* name) = 0;
    virtual IValue2* getValueInterfaceByTag(int32_t tag) = 0;
    virtual int32_t countSubNodes() = 0;
    virtual IDevice2* getSubNode(int32_t index) = 0;
    virtual const char* getPathText() = 0;
    virtual const char* getParameterAltTitleText(int32_t tag) = 0;

    static constexpr FUID iid { 0x6E1F0A93, 0xB2844C57, 0x8D19F3E2, 0x05A7C46B };
    // The older id of the same face.
    static constexpr FUID iidDevice { 0x1D94C3B8, 0x60E24A1F, 0xA73B5C0E, 0x9F28D471 };

protected:
    ~IDevice2() = default;
};

// What records the automation of device nodes; the host side supplies it,
// nothing in the player makes one.
class IAutomationReceiver : public FUnknown
{
public:
    virtual bool recordChange(int64_t time, PDeviceNode* node, UValue* value) = 0;
    virtual void subNodeRemoved(PDeviceNode* node) = 0;
    virtual void subNodeAdded(PDeviceNode* node) = 0;
    virtual void writeEnableChanged(bool on) = 0;
    virtual void readEnableChanged(bool on) = 0;

    static constexpr FUID iid { 0x93C58E20, 0x4F1B47A6, 0xB0D2E871, 0x3C64A9F5 };

protected:
    ~IAutomationReceiver() = default;
};

// One parameter of a device class: its tag, its value in the node, its name,
// optional titles (translatable) and two options. A class keeps a static table.
struct PParameterRow
{
    int32_t tag;
    UValue* (*value)(PDeviceNode* node);
    const char* name;
    const char* title;
    const char* altTitle;
    uint8_t automatable;
    uint8_t option2;
};

// The answer of a parameter query: a number, a text or a value by kind.
struct PParameterAnswer
{
    int32_t number = 0;
    const char* text = nullptr;
    UValue* value = nullptr;
};

// A node of the studio's device tree: a title the user sees, a class name and
// class ids, flags, automation switches and parameters found by tag, by name
// or by a bracketed address. Its values reach the GUI through IController and
// components through IDevice2. Main thread.
class PDeviceNode : public FNode, public IController
{
    CM_DECLARE_CLASS_ABSTRACT(PDeviceNode, FNode)
public:
    enum : int32_t {
        kAutomationUnit = 0x8,
        kFreezeLock = 0x40,
        kNotRemovable = 0x80,
        kKeepsState = 0x100,
        kNotStored = 0x200,
        kActivationFailed = 0x400,
        kCountedModified = 0x800,
    };
    enum : int32_t {
        kTitleTag = 1024,
        kWriteEnableTag = 4013,
        kReadEnableTag = 4014,
        // Deferred change messages.
        kFreezeLockChanged = 1024,
        kEnableChanged = 1025,
    };
    // The kinds of queryParameter.
    enum : int32_t {
        kCount = 0,
        kTagAt = 1,
        kNameOf = 2,
        kTitleOf = 3,
        kAltTitleOf = 4,
        kValueOf = 5,
        kValueNamed = 6,
        kAutomatableOf = 7,
        kOption2Of = 8,
    };
    // The value flags the rows set.
    static constexpr uint32_t kAutomatableFlag = UValue::kEditBracket;
    static constexpr uint32_t kOption2Flag = UValue::kOption2;

    PDeviceNode(const char* name = nullptr, const char* title = nullptr, FNode* parent = nullptr);
    PDeviceNode(const PDeviceNode& other);
    ~PDeviceNode() override;
    PDeviceNode* clone() const override { return new PDeviceNode(*this); }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    FNode* findChild(const char* text) const override;
    bool addChild(FNode* node) override;
    bool insertChild(FNode* node, int32_t index) override;
    bool removeChild(FNode* node) override;

    virtual PDevice* getDevice();
    virtual void setTitle(const char* text);
    virtual const FTypes::String& getTitle() const { return title.getString(); }
    virtual int32_t countClassIds() const { return classIds.getCount(); }
    virtual CmUID* getClassId(int32_t index) const { return static_cast<CmUID*>(classIds.at(index)); }
    virtual int32_t countParameters();
    virtual int32_t getParameterTag(int32_t index);
    virtual bool getParameterTitle(int32_t tag, FTypes::String& out);
    virtual bool getParameterTitleAt(int32_t index, FTypes::String& out);
    virtual bool getParameterAltTitle(int32_t tag, FTypes::String& out);
    virtual bool isParameterAutomatable(int32_t tag);
    virtual bool getAutomatableParameterTag(int32_t index, int32_t& tag);
    virtual UValue* getParameterValue(int32_t tag);
    virtual void setParameterValue(int32_t tag, int32_t value);
    virtual int32_t getParameterInt(int32_t tag);
    virtual const char* getStandardParameterName(int32_t tag) const;
    virtual bool isStandardParameter(const char* name, int32_t tag) const;
    virtual void onActivated() {}
    // "[Tag:n]", a bracket path, "readEnable", "writeEnable", "preset",
    // "deviceName", else a parameter by name.
    UValue* findValue(const char* name) override;
    CmObject* getObject() override { return this; }
    virtual bool recordParameterChange(UValue* value, int64_t time);
    virtual bool onParameterChange(UValue*, int64_t) { return true; }
    virtual void setParameterNormalizedQuietly(int32_t tag, float x);
    virtual void setWriteEnable(bool on, bool respectUnits);
    virtual bool isWriteEnabled() const { return writeEnable.getValue() > 0; }
    virtual UValue* getWriteEnableValue();
    virtual void setReadEnable(bool on, bool respectUnits);
    virtual bool isReadEnabled() const { return readEnable.getValue() > 0; }
    virtual UValue* getReadEnableValue();
    // Holds one reference; without a receiver the switches go off.
    virtual void setAutomationReceiver(IAutomationReceiver* receiver);
    virtual int32_t countPresetBanks() { return 0; }
    virtual PPresetBank* getPresetBank(int32_t) { return nullptr; }
    virtual CmObject* getPresetChoiceValue() { return presetChoice; }
    virtual void refresh() {}
    virtual CmObject* createView(int32_t kind);
    bool checkCondition(const char* term) override;
    virtual void setFreezeLock(bool on);

    // The stored forms: attributes (the studio's settings), a binary record
    // (the studio's device states) and the parameter snapshot presets keep.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;
    // Reads past one binary record without applying it.
    static bool skipRecord(FArchive& archive);
    // True when a parameter or a sub-node was stored; an empty subtree leaves
    // nothing in its parent's snapshot.
    virtual bool storeSnapshot(FAttributes& list, PSnapshotFilter* filter);
    virtual bool loadSnapshot(FAttributes& list);
    // The preset code makes preset choices (node, bank, current preset);
    // without it a stored choice cannot be restored.
    using PresetChoiceFactory = CmObject* (*)(PDeviceNode* node, PPresetBank* bank, int32_t value);
    static void setPresetChoiceFactory(PresetChoiceFactory factory);
    // Replaces the node's choice by a new one over the bank; false without a factory.
    bool makePresetChoice(PPresetBank* bank, int32_t value);
    virtual const char* getClassNameText() const { return className.text(); }
    virtual const char* getTitleText() const { return getTitle().text(); }
    virtual const char* getParameterTitleText(int32_t tag);
    virtual IValue2* getValueInterface(const char* name);
    virtual IValue2* getValueInterfaceByTag(int32_t tag);
    virtual int32_t countSubNodes() const { return countChildren(); }
    virtual IDevice2* getSubNode(int32_t index);
    virtual const char* getPathText() const;
    virtual const char* getParameterAltTitleText(int32_t tag);
    // No rows in the base class: every query answers nothing.
    virtual PParameterAnswer queryParameter(int32_t kind, int32_t indexOrTag, const char* name);

    void addClassId(const FUID& id);
    bool hasClassId(const FUID& id) const;
    const FString& getClassNameString() const { return className; }
    void setClassName(const char* text) { className = text; }
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t f) { flags = f; }
    void setMark() { mark = 1; }
    void clearMarks();
    bool isMarkedInSubtree() const;
    void prepareParameterValues();
    int32_t countParametersInSubtree();
    bool findParameterInSubtree(int32_t index, PDeviceNode*& node, int32_t& tag);
    // The node addressed by a bracket path; the path advances past what was read.
    PDeviceNode* resolveValuePath(const char*& path, FUID& id);
    static bool getPathToNode(const PDeviceNode* base, const PDeviceNode* node, FTypes::String& out);
    void getPathTitle(FTypes::String& out) const;
    static void getMenuLabel(PDeviceNode* node, FTypes::String& out);
    static void addTitleSubstitution(const char* text, const char* substitute);
    static void clearTitleSubstitutions();
    IDevice2* getDeviceFace() { return &face; }
    IAutomationReceiver* getAutomationReceiver() const { return automationReceiver; }

    // The two ids every node carries, most general last.
    static const FUID kNodeClassId;
    static const FUID kBaseClassId;

protected:
    // The answer of a static row table, for subclasses with parameters.
    PParameterAnswer answerFromRows(const PParameterRow* rows, int32_t count, int32_t kind, int32_t indexOrTag,
                                    const char* name);
    // This node's receiver, else the nearest ancestor node's.
    IAutomationReceiver* findReceiver();
    PDeviceNode* findUnitRoot();

private:
    class Face : public IDevice2
    {
    public:
        explicit Face(PDeviceNode& owner)
            : node(owner)
        {
        }
        int32_t queryInterface(const FUID& id, void** obj) override { return node.queryInterface(id, obj); }
        int32_t addRef() override { return node.addRef(); }
        int32_t release() override { return node.release(); }
        const char* getClassNameText() override { return node.getClassNameText(); }
        const char* getTitleText() override { return node.getTitleText(); }
        int32_t countParameters() override { return node.countParameters(); }
        int32_t getParameterTag(int32_t index) override { return node.getParameterTag(index); }
        const char* getParameterTitleText(int32_t tag) override { return node.getParameterTitleText(tag); }
        IValue2* getValueInterface(const char* name) override { return node.getValueInterface(name); }
        IValue2* getValueInterfaceByTag(int32_t tag) override { return node.getValueInterfaceByTag(tag); }
        int32_t countSubNodes() override { return node.countSubNodes(); }
        IDevice2* getSubNode(int32_t index) override { return node.getSubNode(index); }
        const char* getPathText() override { return node.getPathText(); }
        const char* getParameterAltTitleText(int32_t tag) override { return node.getParameterAltTitleText(tag); }

    private:
        PDeviceNode& node;
    };

    Face face { *this };
    UStringValue title;
    FString className;
    IAutomationReceiver* automationReceiver = nullptr;
    UValue writeEnable;
    UValue readEnable;
    int32_t flags = 0;
    // The preset choice of a node with preset banks; made by the preset code.
    CmObject* presetChoice = nullptr;
    CmLinkedList classIds;
    uint8_t mark = 0;
};

// A parameter state that a snapshot filter hands out: a tag and, when
// hasValue is set, the normalized value to store instead of the current one.
class ParameterTagState : public CmObject
{
    CM_DECLARE_CLASS(ParameterTagState, CmObject)
public:
    ParameterTagState() = default;
    ParameterTagState(int32_t tag, float value, bool hasValue)
        : tag(tag)
        , value(value)
        , hasValue(hasValue)
    {
    }
    ParameterTagState(const ParameterTagState& other) = default;

    int32_t tag = -1;
    float value = 0.0f;
    bool hasValue = false;
};

// Chooses what a snapshot keeps of each node.
class PSnapshotFilter
{
public:
    virtual bool acceptsNode(PDeviceNode* node) = 0;
    virtual int32_t countTagStates(PDeviceNode* node) = 0;
    // Appends the node's ParameterTagState objects (the container takes them).
    virtual void getTagStates(PDeviceNode* node, CmContainer& states) = 0;

protected:
    ~PSnapshotFilter() = default;
};

// Brackets a change of many values (a preset recalled, say): it collects the
// normalized values of every automated parameter of a subtree, and when it
// goes, each receiver records the old and the new value at the same time.
class PAutomationParamCollector
{
public:
    // A positive limit empties a collection that grew past it.
    PAutomationParamCollector(PDeviceNode* root, int64_t time, int32_t limit = 0);
    PAutomationParamCollector(const PAutomationParamCollector&) = delete;
    PAutomationParamCollector& operator=(const PAutomationParamCollector&) = delete;
    ~PAutomationParamCollector();

    bool hasStates() const { return !states.empty(); }
    int32_t countStates() const { return int32_t(states.size()); }

    struct State
    {
        PDeviceNode* holder;
        UValue* value;
        float normalized;
    };

private:
    int64_t time;
    std::vector<State> states;
};

// The studio's tree of devices; its root is a plain node "Device Root".
class PDeviceTree : public FTree
{
    CM_DECLARE_CLASS(PDeviceTree, FTree)
public:
    PDeviceTree();
    // A copy has a root of its own, without the devices.
    PDeviceTree(const PDeviceTree& other);
    ~PDeviceTree() override;

    FNode* getRoot() const override { return root; }
    bool addDevice(PDeviceNode* device) { return root->addChild(device); }
    bool removeDevice(PDeviceNode* device) { return root->removeChild(device); }

private:
    PDeviceNode* root;
    FString name { "Devices" };
};
