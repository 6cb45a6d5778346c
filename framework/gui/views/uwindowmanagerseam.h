#pragma once

class CmObject;

// What the window and shell code below the window manager ask of it. The
// window manager's layer fills the hooks when it loads; unset hooks answer as
// if there were no manager. Main thread.
struct UWindowManagerSeam
{
    // Whether a layout is restoring windows now (shown windows are then not selected).
    static inline bool (*isRestoring)() = nullptr;
    // Whether the manager is switched on (its menus and settings work).
    static inline bool (*isEnabled)() = nullptr;
    // An object goes away: the manager drops it from its lists (a workspaces menu it refills).
    static inline void (*forgetObject)(CmObject* object) = nullptr;
    // Deletes the manager at shut-down, when there is one.
    static inline void (*destroyManager)() = nullptr;
    // A new "Workspaces" menu that the manager keeps filled; the caller owns it.
    static inline CmObject* (*createWorkspacesMenu)() = nullptr;
    // Opens the windows browser (the window menu's "Windows..." item).
    static inline void (*openWindowsBrowser)() = nullptr;

    static bool restoring() { return isRestoring && isRestoring(); }
    static bool enabled() { return isEnabled && isEnabled(); }
};
