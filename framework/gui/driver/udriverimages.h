#pragma once
#include <string>
#include <vector>

class UDriverLog;

// The event scripts' animations, on the virtual clock:
//
//   animate strip FRAMES FLAGS INTERVAL   a film strip of that many 10 x 10 frames
//   animate blend | animate rotate        the built-in effects over an animated bitmap
//
// Every redraw the animation asks for goes to the log ("animation frame N",
// "animation alpha N", "animation turn N"), and so does its end ("animation done").
namespace UDriverImages {

bool startAnimation(const std::vector<std::string>& arguments, UDriverLog& log, std::string& error);
// Stops and lets go of the script's animations.
void endAnimations();

} // namespace UDriverImages
