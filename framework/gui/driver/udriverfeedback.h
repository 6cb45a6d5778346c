#pragma once
#include <string>
#include <vector>

class UDriverLog;
class UWindow;

// The event scripts' feedback views, driven by the script's mouse and clock:
//
//   feedback separator WINDOW STYLE   two panes of the window split at its middle by a separator
//   feedback panes WINDOW             logs "panes WINDOW FIRSTEND BARTOP BARBOTTOM SECONDSTART"
//   feedback ticker WINDOW CHARS [MODE]   a 150 x 20 scroll display at the window's top left whose
//                                         text is CHARS x 10 pixels wide
//   feedback tickerpos WINDOW         logs "ticker WINDOW POSITION running|stopped"
//   feedback band WINDOW MODE         a view over the window that drags a rubber band of that
//                                     mode from each press and logs "band L T R B" on release
namespace UDriverFeedback {

bool run(const std::vector<std::string>& arguments, UWindow* window, UDriverLog& log, std::string& error);

} // namespace UDriverFeedback
