#pragma once
#include <string>
#include <vector>

class UDriverLog;
class UWindow;

// Text fields of the event scripts, whose values log what they are told.
//
//   field WINDOW KIND NAME L T R B [MAX]
//        KIND int (an integer value 0..1000 with edit messages), text (a
//        string value), password (a password field over a string value) or
//        display (a text display over an integer value); MAX the longest
//        text a typed key may make. Values log "value NAME V at MS" (int),
//        "text NAME T" (text) or "password NAME changed" (never its text);
//        edit messages log "message NAME BeginEdit".
//   fieldstate NAME     logs "field NAME text T editing 0|1" (a password's
//                       text as stars)
//   fieldfocus NAME     gives the field the keyboard focus
namespace UDriverText {

bool isCommand(const std::string& command);
bool runCommand(const std::string& command, const std::vector<std::string>& arguments, UWindow* window,
                UDriverLog& log, std::string& error);
// Lets go of the script's fields.
void end();

} // namespace UDriverText
