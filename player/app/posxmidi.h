#pragma once
#include "platform/midi/midipackets.h"
#include "platform/midi/midisystem.h"
#include "player/app/pmidiinterface.h"

#include <cstdint>
#include <memory>

// One source of the MIDI system as an output port of "MIDI System". Its name
// is the endpoint's unique id in decimal. The system's receive thread parses
// what it delivers into events (one table for every backend) and sends them
// to the socket's connections; only that thread touches the parser and the
// pending system-exclusive message while the socket is open.
class POSXMidiInSocket : public PMidiInSocket, private platform::midi::MessageSink
{
    CM_DECLARE_CLASS(POSXMidiInSocket, PMidiInSocket)
public:
    POSXMidiInSocket() = default;
    POSXMidiInSocket(FNode* owner, const char* name, platform::midi::EndpointRef endpoint, const char* displayName);
    POSXMidiInSocket(const POSXMidiInSocket& other);
    // Lets go of the source, so no delivery can reach a socket that is gone.
    ~POSXMidiInSocket() override;

    // The name printed with 32 digits, read as hexadecimal.
    bool getUID(FUID& uid) const override;
    const FString& getSystemName() const override { return displayName; }
    bool open() override;
    bool close() override;

    // On the receive thread.
    void parsePackets(const platform::midi::PacketList& list);
    platform::midi::EndpointRef getEndpoint() const { return endpoint; }
    void setDisplayName(const char* text) { displayName = text; }

private:
    void shortMessage(int64_t time, uint8_t status, uint8_t data1, uint8_t data2) override;
    void sysexStart(int64_t time) override;
    void sysexByte(uint8_t byte) override;
    void sysexEnd() override;
    void deliver(PMidiEvent* event);

    platform::midi::EndpointRef endpoint = 0;
    FString displayName;
    platform::midi::MessageParser parser;
};

// One destination of the MIDI system as an input port of "MIDI System".
class POSXMidiOutSocket : public PMidiOutSocket
{
    CM_DECLARE_CLASS(POSXMidiOutSocket, PMidiOutSocket)
public:
    POSXMidiOutSocket() = default;
    POSXMidiOutSocket(FNode* owner, const char* name, platform::midi::EndpointRef endpoint, const char* displayName);
    POSXMidiOutSocket(const POSXMidiOutSocket& other);

    bool getUID(FUID& uid) const override;
    const FString& getSystemName() const override { return displayName; }
    bool open() override;
    bool close() override;
    // Short messages as one packet, system-exclusive ones in slices of 230
    // bytes, each slice sent as a list of its own; a time above 0 becomes the
    // packets' time stamp, else they go at once.
    void transmit(PMidiEvent* event) override;

    platform::midi::EndpointRef getEndpoint() const { return endpoint; }
    void setDisplayName(const char* text) { displayName = text; }

private:
    bool fillSysexSlice(PMidiEvent* event, platform::midi::PacketList& list, int64_t time);

    platform::midi::EndpointRef endpoint = 0;
    uint32_t sysexSent = 0;
    FString displayName;
};

// The device "MIDI System": the sources and destinations of the process's
// MIDI system (platform::midi::currentMidiSystem) as sockets. Endpoint
// changes arrive on any thread and are applied on the main thread through a
// posted message. One per process.
class POSXMidi : public PMidiInterface, private platform::midi::PacketReceiver, private platform::midi::SetupListener
{
    CM_DECLARE_CLASS(POSXMidi, PMidiInterface)
public:
    static constexpr const char* kName = "MIDI System";

    POSXMidi();
    POSXMidi(const POSXMidi& other);
    ~POSXMidi() override;

    // Opens the client and its two ports, makes the sockets, activates them.
    bool activatePorts() override;
    bool deactivatePorts() override;
    bool resetPorts() override { return true; }
    int32_t receiveMessage(FMessage* message) override;

    // Brings the sockets in line with the system's endpoints.
    void syncEndpoints();
    bool isAvailable() const { return available; }
    bool isOpened() const { return opened; }
    platform::midi::InputPort* getInputPort() const { return inputPort.get(); }
    platform::midi::OutputPort* getOutputPort() const { return outputPort.get(); }
    PPort* findSocket(platform::midi::EndpointRef endpoint, int32_t uniqueID, bool source) const;

    static POSXMidi* getInstance() { return instance; }

private:
    void receivePackets(const platform::midi::PacketList& list, void* refCon) override;
    void setupChanged() override;
    PPort* createSocket(const platform::midi::EndpointEntry& entry, bool source);

    bool available = true;
    bool opened = false;
    std::unique_ptr<platform::midi::Client> client;
    std::unique_ptr<platform::midi::InputPort> inputPort;
    std::unique_ptr<platform::midi::OutputPort> outputPort;

    static POSXMidi* instance;
};
