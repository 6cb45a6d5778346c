#pragma once
#include <cstdint>

class CmObject;
class UControl;
class UValue;
class UView;

// What the help button and the help switch share.
namespace helpbutton {
inline constexpr const char* kHelpControlTitle = "Help";

const char* helpControlTitle(const char* title);

// The control hears its value as the target of user edits only: as a
// dependent as well it would hear each click twice, and every other change.
void helpControlListen(UControl* control, UValue* value);

// A value shared with a copy must not keep a dead target.
void helpControlForget(UControl* control, UValue* value);

bool helpControlClicked(UValue* value, CmObject* sender, int32_t message);

void helpControlShow(const char* topic);

} // namespace helpbutton
