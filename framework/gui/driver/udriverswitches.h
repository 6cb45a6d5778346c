#pragma once
#include <string>
#include <vector>

class UDriverLog;
class UWindow;

// Controls of the event scripts: switches, boxes and buttons in a script's
// window whose values log what they are told, on the virtual clock.
//
//   control WINDOW KIND NAME L T R B [MODE] [MAX]
//        KIND switch (a film strip of 6 frames of 20 pixels, clear in its
//        first two columns), blink (blinks
//        while on; "controlset NAME-blink 1" stops it), checkbox, radio,
//        pushbox (a check box in push mode) or button (text button); MODE
//        the skin's words joined by "+" ("onoff+rollover+action"; "-" none);
//        MAX the value's maximum (1). Values log "value NAME V at MS"; script
//        events log "event NAME onSwitchon"; "action" runs "Driver NAME".
//   controlset NAME V            sets the value from code
//   controlstate NAME            logs "state NAME value V pressed P frame F"
//   controlfocus NAME            gives the control the keyboard focus
//   controlenable NAME 0|1       enables or disables the value
namespace UDriverSwitches {

bool isCommand(const std::string& command);
bool runCommand(const std::string& command, const std::vector<std::string>& arguments, UWindow* window,
                UDriverLog& log, std::string& error);
// Lets go of the script's controls.
void end();

} // namespace UDriverSwitches
