/*
 * Holds the process's single windowing backend and makes it the first time it is asked for, X11 or
 * headless according to the environment and a preference flag. One mutex guards the backend slot
 * and the flag, so creation and replacement cannot overlap. The flag is read only while a backend
 * is being made, so it has to be set before the first use. The rest keeps no state: lookups
 * between keysym numbers and names over a constant table, and the event tests that define what a
 * match is.
 */
#include "platform/ui/headless.h"
#include "platform/ui/x11.h"
#include "platform/ui/ui.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::ui {

namespace {

// A function-local static is built on the first call, so code running during another unit's static
// initialisation can use it already.
std::mutex& uiBackendLock()
{
    static std::mutex lock;
    return lock;
}

// Touched only with uiBackendLock held; empty means that the next backend() call makes one.
std::unique_ptr<Backend>& uiBackendSlot()
{
    static std::unique_ptr<Backend> slot;
    return slot;
}

bool& uiPrefersDisplay()
{
    static bool prefers = false;
    return prefers;
}

std::unique_ptr<Backend> uiMakeBackend()
{
    // Set but empty, as a session's "BRISEL_UI=" leaves it, is no choice.
    const char* choice = std::getenv("BRISEL_UI");
    // The comparison is exact: "x11" asks for X11, while any other non-empty value, "X11"
    // included, gives headless and overrides the preference.
    const bool wantsX11 = choice && *choice ? std::strcmp(choice, "x11") == 0 : uiPrefersDisplay();
    // Without a display the program still runs, on the headless backend; with
    // none named the X library is not even opened.
    const char* display = std::getenv("DISPLAY");
    // A null result from createX11Backend falls through to the headless backend, so the caller
    // never gets an empty pointer.
    if (wantsX11 && display && *display)
        if (auto x11 = createX11Backend(display))
            return x11;
    return std::make_unique<HeadlessBackend>();
}

struct UiKeysymName
{
    uint32_t keysym;
    const char* name;
};

// The keys the toolkit maps, with X's names; printable Latin-1 keys whose
// name is their character are handled apart.
constexpr UiKeysymName kUiKeysymNames[] = {
    { 0xff08, "BackSpace" }, { 0xff09, "Tab" },         { 0xfe20, "ISO_Left_Tab" }, { 0xff0b, "Clear" },
    { 0xff0d, "Return" },    { 0xff13, "Pause" },       { 0xff14, "Scroll_Lock" },  { 0xff1b, "Escape" },
    { 0xff50, "Home" },      { 0xff51, "Left" },        { 0xff52, "Up" },           { 0xff53, "Right" },
    { 0xff54, "Down" },      { 0xff55, "Prior" },       { 0xff56, "Next" },         { 0xff57, "End" },
    { 0xff60, "Select" },    { 0xff61, "Print" },       { 0xff63, "Insert" },       { 0xff67, "Menu" },
    { 0xff6a, "Help" },      { 0xff7f, "Num_Lock" },    { 0xff8d, "KP_Enter" },     { 0xff95, "KP_Home" },
    { 0xff96, "KP_Left" },   { 0xff97, "KP_Up" },       { 0xff98, "KP_Right" },     { 0xff99, "KP_Down" },
    { 0xff9a, "KP_Prior" },  { 0xff9b, "KP_Next" },     { 0xff9c, "KP_End" },       { 0xff9d, "KP_Begin" },
    { 0xff9e, "KP_Insert" }, { 0xff9f, "KP_Delete" },   { 0xffaa, "KP_Multiply" },  { 0xffab, "KP_Add" },
    { 0xffac, "KP_Separator" }, { 0xffad, "KP_Subtract" }, { 0xffae, "KP_Decimal" }, { 0xffaf, "KP_Divide" },
    { 0xffb0, "KP_0" },      { 0xffb1, "KP_1" },        { 0xffb2, "KP_2" },         { 0xffb3, "KP_3" },
    { 0xffb4, "KP_4" },      { 0xffb5, "KP_5" },        { 0xffb6, "KP_6" },         { 0xffb7, "KP_7" },
    { 0xffb8, "KP_8" },      { 0xffb9, "KP_9" },        { 0xffbd, "KP_Equal" },     { 0xffbe, "F1" },
    { 0xffbf, "F2" },        { 0xffc0, "F3" },          { 0xffc1, "F4" },           { 0xffc2, "F5" },
    { 0xffc3, "F6" },        { 0xffc4, "F7" },          { 0xffc5, "F8" },           { 0xffc6, "F9" },
    { 0xffc7, "F10" },       { 0xffc8, "F11" },         { 0xffc9, "F12" },          { 0xffca, "F13" },
    { 0xffcb, "F14" },       { 0xffcc, "F15" },         { 0xffe1, "Shift_L" },      { 0xffe2, "Shift_R" },
    { 0xffe3, "Control_L" }, { 0xffe4, "Control_R" },   { 0xffe5, "Caps_Lock" },    { 0xffe7, "Meta_L" },
    { 0xffe8, "Meta_R" },    { 0xffe9, "Alt_L" },       { 0xffea, "Alt_R" },        { 0xffeb, "Super_L" },
    { 0xffec, "Super_R" },   { 0xffff, "Delete" },      { 0x20, "space" },          { 0x21, "exclam" },
    { 0x22, "quotedbl" },    { 0x23, "numbersign" },    { 0x24, "dollar" },         { 0x25, "percent" },
    { 0x26, "ampersand" },   { 0x27, "apostrophe" },    { 0x28, "parenleft" },      { 0x29, "parenright" },
    { 0x2a, "asterisk" },    { 0x2b, "plus" },          { 0x2c, "comma" },          { 0x2d, "minus" },
    { 0x2e, "period" },      { 0x2f, "slash" },         { 0x3a, "colon" },          { 0x3b, "semicolon" },
    { 0x3c, "less" },        { 0x3d, "equal" },         { 0x3e, "greater" },        { 0x3f, "question" },
    { 0x40, "at" },          { 0x5b, "bracketleft" },   { 0x5c, "backslash" },      { 0x5d, "bracketright" },
    { 0x5e, "asciicircum" }, { 0x5f, "underscore" },    { 0x60, "grave" },          { 0x7b, "braceleft" },
    { 0x7c, "bar" },         { 0x7d, "braceright" },    { 0x7e, "asciitilde" },
};

// For ASCII digits and letters the keysym equals the character code, so 0x61 is "a" both ways and
// needs no table entry.
bool uiIsNamedByItself(uint32_t keysym)
{
    return (keysym >= '0' && keysym <= '9') || (keysym >= 'A' && keysym <= 'Z') || (keysym >= 'a' && keysym <= 'z');
}

} // namespace

// The lock is released on return and does not cover use of the reference, which dangles once
// setBackend replaces the object. Construction runs under the lock, which is not recursive, so a
// backend's constructor must not call back into here.
Backend& backend()
{
    std::lock_guard<std::mutex> guard(uiBackendLock());
    auto& slot = uiBackendSlot();
    if (!slot)
        slot = uiMakeBackend();
    return *slot;
}

void preferDisplayBackend()
{
    std::lock_guard<std::mutex> guard(uiBackendLock());
    uiPrefersDisplay() = true;
}

void setBackend(std::unique_ptr<Backend> replacement)
{
    // Declared outside the locked block so that the old backend is destroyed after the mutex is
    // released; its destructor may then call backend() without deadlocking.
    std::unique_ptr<Backend> old;
    {
        std::lock_guard<std::mutex> guard(uiBackendLock());
        old = std::move(uiBackendSlot());
        uiBackendSlot() = std::move(replacement);
    }
}

// An unknown keysym gives an empty string.
std::string keysymName(uint32_t keysym)
{
    if (uiIsNamedByItself(keysym))
        return std::string(1, static_cast<char>(keysym));
    for (const auto& entry : kUiKeysymNames)
        if (entry.keysym == keysym)
            return entry.name;
    return {};
}

uint32_t keysymFromName(const std::string& name)
{
    // The cast to unsigned char keeps a byte above 0x7F from turning negative and widening into a
    // huge keysym. A lone "+" is not accepted here or below, since its name is "plus".
    if (name.size() == 1 && uiIsNamedByItself(static_cast<unsigned char>(name[0])))
        return static_cast<unsigned char>(name[0]);
    for (const auto& entry : kUiKeysymNames)
        if (name == entry.name)
            return entry.keysym;
    return 0;
}

bool Backend::waitForEvents(uint32_t types, int32_t /*timeoutUs*/)
{
    // Bit n stands for the event type numbered n, so 0x40 asks only for keyDown (6). Keysym 0 and
    // modifiers -1 match any key state, and the null pointer leaves the event queued.
    for (uint32_t type = 0; type < 32; ++type)
        if ((types & (1u << type)) && peekEvent(EventType(type), 0, -1, nullptr))
            return true;
    return false;
}

// Modifiers are compared whole: an event with Shift and Command (1 + 4 = 5) does not match a
// request for 4.
bool matchesEvent(const Event& event, EventType type, uint32_t keysym, int32_t modifiers)
{
    return event.type == type && (keysym == 0 || event.keysym == keysym)
           && (modifiers == -1 || event.modifiers == modifiers);
}

// Shared edges count as inside: in an area at x 10 of width 100, a rectangle at x 20 may be 90
// wide (both end at 110) but not 91.
bool exposeWithin(const Event& event, uint64_t window, const Rect& area)
{
    const Rect& r = event.rect;
    return event.type == EventType::expose && event.window == window && r.x >= area.x && r.y >= area.y
           && r.x + r.width <= area.x + area.width && r.y + r.height <= area.y + area.height;
}

} // namespace platform::ui
