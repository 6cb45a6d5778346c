#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "player/devices/pport.h"

#include <cstdint>

class PDeviceNode;

// Port IDs are texts from settings, stored state and the MIDI system; these
// functions read any text without trusting it.

// "I|device|port" for an output of the model (flag set), "O|device|port"
// otherwise. False, and the text emptied, when either name is null or empty.
bool makePortID(FTypes::String& id, const char* deviceName, const char* portName, bool outputLetter);
// Not empty, I or O, then "|".
bool isValidPortID(const char* text);
bool isInputID(const char* text);
// The text after the last "|" when that lies after the first one.
bool splitPortAliasName(const char* text, FTypes::String& out);
// The text between the first and the last "|" when they differ.
bool splitPortDeviceName(const char* text, FTypes::String& out);

// The role a port may tell about itself; no port of the player offers it.
class IPortRole : public FUnknown
{
public:
    virtual const char* getRoleText() = 0;

    static constexpr FUID iid { 0x2A6B9E54, 0x7C1F4D08, 0x9E3A58C1, 0xD40B27F6 };

protected:
    ~IPortRole() = default;
};

// What is known of a port, so that it can be found again or stood in for.
class PPortDescriptor : public CmObject
{
    CM_DECLARE_CLASS(PPortDescriptor, CmObject)
public:
    PPortDescriptor() = default;
    PPortDescriptor(const PPortDescriptor& other) = default;

    // "ID" always, the other keys when not empty; false for an invalid ID.
    bool storeAttributes(FAttributes& list) const override;
    // False without "ID".
    bool loadAttributes(FAttributes& list) override;

    void fillFromPort(const PPort* port);
    bool matches(const PPort* port) const;

    PPortID id;
    FString type;
    FString subtype;
    FString sysName;
    FString userName;
    FString role;
};

// Descriptors, owned (mode 1).
class PPortDescriptorList : public CmArray
{
    CM_DECLARE_CLASS_UNREGISTERED(PPortDescriptorList, CmArray)
public:
    PPortDescriptorList();
    PPortDescriptorList(const PPortDescriptorList& other) = default;

    PPortDescriptor* getDescriptor(int32_t index) const { return static_cast<PPortDescriptor*>(at(index)); }
    // The first descriptor with that ID (global case rule).
    PPortDescriptor* findDescriptor(const char* id) const;
};

// A selection of ports: direction, visibility, connection, type, subtypes,
// owning device and ports left out.
struct PPortQuery
{
    enum : int16_t {
        kOutputs = 0,
        kInputs = 1,
        kAnyDirection = 2,
        kVisible = 0,
        kHidden = 1,
        kAnyVisibility = 2,
        kConnected = 0,
        kUnconnected = 1,
        kAnyConnection = 3,
    };

    PPortQuery(int16_t direction, const char* type);
    PPortQuery(const PPortQuery& other);
    PPortQuery& operator=(const PPortQuery&) = delete;

    void acceptSubtype(const char* text);
    void excludeSubtype(const char* text);
    void addPort(PPort* port) { excludedPorts.add(port); }
    void setDevice(PDeviceNode* node) { device = node; }
    bool matches(const PPort* port) const;

    int16_t direction;
    int16_t visibility = kVisible;
    int16_t connection = kAnyConnection;
    FString type;
    FString acceptedSubtypes;
    FString excludedSubtypes;
    PDeviceNode* device = nullptr;
    CmArray excludedPorts { 0, 10 };
};

// A connection named by texts: a name, a name and a number, or a device name
// and a port name. It may hold a reference to the port it names.
struct PPortAddress
{
    enum : int16_t {
        kName = 0,
        kNameAndNumber = 1,
        kEmpty = 2,
        kDeviceAndPort = 3,
    };

    PPortAddress() = default;
    explicit PPortAddress(const char* text);
    PPortAddress(const char* text, int32_t n);
    PPortAddress(const char* deviceName, const char* portName);
    PPortAddress(const PPortAddress& other);
    PPortAddress& operator=(const PPortAddress& other);
    ~PPortAddress();

    // Equal kinds other than empty and equal texts.
    bool operator==(const PPortAddress& other) const;
    void setPort(PPort* p);

    int16_t kind = kEmpty;
    FString first;
    FString second;
    int32_t number = 0;
    int32_t reserved = 0;
    PPort* port = nullptr;
};
