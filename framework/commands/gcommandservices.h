#pragma once
#include "framework/gui/draw/ukeycode.h"

#include <cstdint>
#include <functional>

class CmObject;

// What the command system asks of the application shell, which lives above
// it: the responders a command is offered to, the idle pass, the clock, the
// alerts, and the menus whose items show key equivalents. The shell installs
// its own; until then the defaults answer as a program without windows or
// menus would. Main thread.
class GCommandServices
{
public:
    virtual ~GCommandServices() = default;

    // The installed services, or the defaults.
    static GCommandServices& get();
    // Null puts the defaults back. Not owned.
    static void set(GCommandServices* services);

    // The responders in the order commands are offered to them; null when
    // there is none.
    virtual CmObject* getFrontModalWindow() { return nullptr; }
    virtual CmObject* getFrontPanel() { return nullptr; }
    virtual CmObject* getFrontDocumentWindow() { return nullptr; }
    virtual CmObject* getApplication() { return nullptr; }

    // Whether the controller is sending "Idle" to its receivers just now.
    virtual bool isInIdlePass() { return false; }
    // One idle pass of the controller.
    virtual void runIdlePass() {}
    // Answers the previous state.
    virtual bool setMouseTracking(bool /*state*/) { return false; }
    virtual bool isMainThread();
    // Milliseconds of the clock that undo steps are timed with.
    virtual uint32_t getMilliseconds();
    // A command reports its use to the application: "GCommandFire-" and its
    // category as source, its name.
    virtual void reportUsage(const char* /*source*/, const char* /*name*/, int32_t /*count*/) {}
    // A note alert with one button.
    virtual void showAlert(const char* text);

    // Menus. Calls the visitor with the target of every item of the
    // application's and the windows' menu bars, submenus included; when it
    // answers true the item's key equivalent becomes the key.
    using MenuItemVisitor = std::function<bool(CmObject* target, UKeyCode& key)>;
    virtual void visitMenuItems(const MenuItemVisitor& /*visitor*/) {}
    // A new empty menu with the caller's reference, or null without menus.
    virtual CmObject* newMenu(const char* /*title*/, int32_t /*flags*/) { return nullptr; }
    virtual void removeMenuItems(CmObject* /*menu*/) {}
    virtual void addMenuItem(CmObject* /*menu*/, const char* /*title*/, int32_t /*tag*/, CmObject* /*target*/,
                             const UKeyCode& /*key*/)
    {
    }
};
