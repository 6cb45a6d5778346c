#pragma once
#include "framework/commands/gcommandservices.h"

// What the command system asks of the shell: the desktop's front windows and
// the application as responders, the controller's idle pass, clock and mouse
// tracking, alerts, and the menus of the application's and the windows' menu
// bars. Installed while the controller lives. Main thread.
class UCommandServices : public GCommandServices
{
public:
    static void install();
    static void remove();

    CmObject* getFrontModalWindow() override;
    CmObject* getFrontPanel() override;
    CmObject* getFrontDocumentWindow() override;
    CmObject* getApplication() override;
    bool isInIdlePass() override;
    void runIdlePass() override;
    bool setMouseTracking(bool state) override;
    bool isMainThread() override;
    uint32_t getMilliseconds() override;
    void reportUsage(const char* source, const char* name, int32_t count) override;
    void showAlert(const char* text) override;
    void visitMenuItems(const MenuItemVisitor& visitor) override;
    CmObject* newMenu(const char* title, int32_t flags) override;
    void removeMenuItems(CmObject* menu) override;
    void addMenuItem(CmObject* menu, const char* title, int32_t tag, CmObject* target, const UKeyCode& key) override;
};
