#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The names under which the ReWire side knows the player, and its channels:
// the ".rwdef" file beside the program in the bundle, root
// "ReWireDeviceDescription". One process-wide instance; main thread.
struct ReWireChannelDesc
{
    char name[256] = {};
    uint8_t stereo = 0; // 1: the first channel of a pair
};

class ReWireDeviceDesc
{
public:
    static constexpr int32_t kTextSize = 256;
    static constexpr size_t kMaxFileBytes = 1 << 20;

    ReWireDeviceDesc() = default;
    ~ReWireDeviceDesc();
    ReWireDeviceDesc(const ReWireDeviceDesc&) = delete;
    ReWireDeviceDesc& operator=(const ReWireDeviceDesc&) = delete;

    // Zeroes every field; with a name, the device and file names become it
    // and the IPC name the name with "IPC"; with a signature, the signature.
    void init(const char* name = nullptr, const char* signature = nullptr);
    // 0 frees the channels; any other count makes that many empty ones.
    void setChannelCount(int32_t count);
    // Stores the counts and builds the channel names with the prefix.
    bool setOutputs(int32_t stereo, int32_t mono, int32_t surround51, const char* prefix);
    // The record, or an empty shared one outside 0..numChannels - 1.
    const ReWireChannelDesc& getChannel(int32_t index) const;
    bool setChannel(int32_t index, const char* name, bool stereo);

    // The file at most kMaxFileBytes long, a regular file opened without
    // blocking; false when it cannot be read or parsed. Fields read before
    // a failure keep their values.
    bool readFile(const std::string& path);
    // The bytes themselves (what readFile parses).
    bool parse(const char* text, size_t length);
    // Written through a temporary file beside it and a rename.
    bool writeFile(const std::string& path) const;
    // The canonical text.
    std::string write() const;

    char deviceName[kTextSize] = {};
    char deviceDLLName[kTextSize] = {};
    char deviceIPCName[kTextSize] = {};
    char deviceSignature[kTextSize] = {};
    int32_t numMidiChannels = 0;
    char midiChannelPrefix[kTextSize] = {};
    int32_t numStereoOutputs = 0;
    int32_t numMonoOutputs = 0;
    int32_t num51Outputs = 0;
    int32_t numChannels = 0;
    ReWireChannelDesc* channels = nullptr;
    bool loaded = false;

    // Channel counts above this are refused by the reader (the bridge serves 256).
    static constexpr int32_t kMaxChannels = 256;
};

// The process-wide description, read by the ReWire engine.
ReWireDeviceDesc& getReWireDeviceDesc();
// <Contents>/<bundle's name without extension>ReWire.rwdef
std::string getReWireDeviceDescriptionPath();
bool readReWireDeviceDescription();
// Copies at most 255 characters and ends the text.
void copyReWireText(char (&field)[ReWireDeviceDesc::kTextSize], const char* text);
