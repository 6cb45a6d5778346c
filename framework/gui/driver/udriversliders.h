#pragma once
#include <string>
#include <vector>

class UDriverLog;
class UWindow;

// Continuous controls of the event scripts: sliders, knobs and up/down boxes
// in a script's window whose values log what they are told, on the virtual
// clock; the pop-up slider they open runs in its own window.
//
//   slider WINDOW NAME L T R B WORDS MAX [VALUE]
//        WORDS the style words joined by "+" ("horizontal-small+ramp"; "-"
//        none): vertical, vertical-small, vertical-small-reversed,
//        horizontal, horizontal-small, horizontal-small-reversed, no-reverse,
//        jump, touch, ramp, border, popup, volume, mousetransparent.
//        Values run from 0 to MAX and log "value NAME V at MS".
//   knob WINDOW NAME L T R B WORDS MAX [VALUE]     (popup-slider, alphaDial)
//   updown WINDOW NAME L T R B WORDS MAX [VALUE]   (updown, leftright, up,
//        down, left, right, transparent, repeat)
//   slidermode N / knobmode N    the user's click and drag modes
//   pointer                      logs "pointer X Y" (where the pointer is)
//   popupstate                   logs "popup open X Y W H" or "popup none"
namespace UDriverSliders {

bool isCommand(const std::string& command);
bool runCommand(const std::string& command, const std::vector<std::string>& arguments, UWindow* window,
                UDriverLog& log, std::string& error);
// Lets go of the script's controls.
void end();

} // namespace UDriverSliders
