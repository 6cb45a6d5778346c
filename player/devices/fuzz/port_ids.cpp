// The port-ID texts over any bytes, as settings files and the MIDI system
// hand them over: each line is taken apart, built again and matched by a
// descriptor, which must agree with what the parts say.
#include "player/devices/pportid.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A port of the descriptor's type in either direction.
class FuzzMidiPort : public PPort
{
public:
    FuzzMidiPort(const char* name, bool input)
        : PPort(nullptr, name)
    {
        setFlag(kInput, input);
    }
    const char* getType() const override { return "midi"; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        const char* text = line.c_str();

        FString device, port, rebuilt;
        bool hasDevice = splitPortDeviceName(text, device);
        bool hasPort = splitPortAliasName(text, port);
        if (hasDevice != hasPort)
            abort();
        bool valid = isValidPortID(text);
        if (isInputID(text) && !valid)
            abort();
        if (valid && hasDevice && makePortID(rebuilt, device, port, isInputID(text))) {
            // Only a text without a NUL inside rebuilds to itself.
            if (line.find('\0') == std::string::npos && rebuilt.compare(text, 1) != 0)
                abort();
            if (!isValidPortID(rebuilt) || isInputID(rebuilt) != isInputID(text))
                abort();
        }

        PPortDescriptor descriptor;
        descriptor.id = text;
        descriptor.type = "midi";
        FuzzMidiPort output(port, false);
        FuzzMidiPort input(port, true);
        // A descriptor never matches a port of the other direction.
        if (descriptor.matches(&output) && !isInputID(text))
            abort();
        if (descriptor.matches(&input) && isInputID(text))
            abort();
    }
    return 0;
}
