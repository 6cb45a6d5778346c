#pragma once
#include <cstdint>

// The settings keys of the MIDI ports, which the MIDI device and the setup view share.
namespace midisetupview {
inline const char* const kInputDeviceKey = "InputDevice";

inline const char* const kInputPortKey = "InputPort";

inline const char* const kOutputDeviceKey = "OutputDevice";

inline const char* const kOutputPortKey = "OutputPort";

} // namespace midisetupview
