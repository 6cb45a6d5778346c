#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ukeycode.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class FGUIThread;
class UController;
class UMenu;
class UMenuBar;
class UMenuItem;
class UWindow;

// The application object: one per process, the first toolkit object and the
// last to go. It names the application, stands for the main thread, owns the
// controller, runs the start-up hooks, builds the File and Edit menus, loads
// the skin and answers the application's own menu commands. Main thread.
class UApplication : public CmObject
{
    CM_DECLARE_IDENTITY(UApplication, CmObject)
public:
    // Null name: "Application". Makes the controller with the mode.
    UApplication(int32_t mode, const char* name, bool flag = false);
    ~UApplication() override;
    UApplication(const UApplication&) = delete;
    UApplication& operator=(const UApplication&) = delete;
    UApplication* clone() const override { return nullptr; }

    int32_t receiveMessage(FMessage* message) override;
    virtual void run();
    virtual void onStartup();
    virtual bool initialize();
    virtual bool setActive(bool state) { return active = state; }
    virtual bool isActive() const { return active; }
    // The caller takes the bar's reference.
    virtual UMenuBar* createMenuBar();
    virtual UMenuItem* findMenuItem(int32_t tag);
    virtual UMenu* getFileMenu() const { return fileMenu; }
    virtual UMenu* getEditMenu() const { return editMenu; }
    virtual bool acceptsLoadedSkin() { return true; }
    virtual bool canQuit() { return true; }
    virtual const char* getName() const { return name.c_str(); }
    virtual void setName(const char* text);
    virtual const char* getVersion() const { return version.c_str(); }
    virtual const char* getVersionDetail() const { return versionDetail.c_str(); }
    virtual void setVersion(const char* text, const char* detail);
    virtual int32_t setOption(int32_t value) { return option = value; }
    virtual int32_t getOption() const { return option; }
    virtual uint32_t getTypeCode() const { return 0x3F3F3F3F; }
    virtual void showAbout(bool atStartup);
    virtual void closeAbout();
    // The start-up step shown in the about box ("Initializing: " and the text).
    virtual void setStartupStatus(const char* text);
    // In a plug-in, the host's idle that the toolkit's tracking steps pass
    // on; nothing in a program.
    virtual void hostIdle() {}
    UWindow* getAboutWindow() const { return aboutWindow; }
    // Shows an about box as the about window (taking over the reference); null clears.
    void setAboutWindow(UWindow* window);
    // A command item of the command in the menu at the index (-1 appends);
    // the editor application makes them, the plain one none.
    virtual UMenuItem* addCommandItem(UMenu* /*menu*/, const char* /*category*/, const char* /*name*/,
                                      int32_t /*flags*/, int32_t /*index*/)
    {
        return nullptr;
    }
    virtual bool openDocument(const std::string& path, bool flag);
    virtual bool openDocuments(const std::vector<std::string>& paths);
    virtual bool canOpenDocument(const std::string& /*path*/) { return false; }
    virtual bool openFile(const char* text);
    virtual bool onKeyDown(const UKeyCode& key, bool flag);
    // A menu is being destroyed; whoever keeps it lets go here.
    virtual void menuDestroyed(CmObject* menu) { forgetObject(menu); }
    // An object goes away: the window manager, when there is one, drops it
    // from its lists. Subclasses first drop it from their own.
    virtual void forgetObject(CmObject* object);
    // Usage reports of the command system and component notices: nothing here.
    virtual void recordUsage(const char* /*category*/, const char* /*name*/, int32_t /*count*/) {}
    virtual void setUsageProfileEnabled(bool /*state*/) {}
    virtual bool isUsageProfileEnabled() const { return false; }
    virtual CmObject* getUsageProfile() { return nullptr; }
    virtual void onComponentAdded(CmObject* /*description*/) {}
    // The skin builder asks last for a control node nobody else made.
    virtual class UView* createControl(class FViewNode* /*node*/, class IController* /*controller*/) { return nullptr; }

    bool isFailed() const { return failed; }
    bool getFlag() const { return flag; }
    int32_t getSkinLoadState() const { return skinLoadState.load(); }
    void setSkinLoadState(int32_t state) { skinLoadState.store(state); }
    // One scheme in the application, dialog, added-window and current roles.
    virtual bool createSchemes();
    // The mover that lets windows be dragged by their content and resized from their edges.
    virtual class UWindowMover* createWindowMover();
    bool prepareSchemes();
    // On a screen the dialogs layer's alerts and file dialogs become the
    // toolkit's windows; a headless backend keeps the scripted answers.
    // True when they were installed.
    static bool useToolkitDialogsOnScreen();
    bool loadSkin(const std::string& path, bool showErrors);
    bool loadLastSkin(bool showErrors);
    void startSkinLoadThread();
    static void setStartupWindowTime(int32_t ms) { startupWindowTime = ms; }
    static int32_t getStartupWindowTime() { return startupWindowTime; }
    uint32_t newUniqueStamp();
    const std::string& getPath() const { return path; }
    void setPath(const std::string& text) { path = text; }
    const char* getPreferencesName() const { return getName(); }

    // Documents asked for before the application was ready (command-line
    // arguments); the start-up hook or the loop opens them.
    static void addPendingDocument(const std::string& file);
    // The program's arguments that are no options ("-..."), after argv[0], become pending documents.
    static void addCommandLineDocuments(int argc, const char* const* argv);
    void openPendingDocuments();

protected:
    UWindow* aboutWindow = nullptr;

private:
    bool active = true;
    bool failed = false;
    bool registrationsRan = false;
    bool flag;
    // Written by the background skin load, polled by the main thread.
    std::atomic<int32_t> skinLoadState { -2 };
    class FThread* skinLoadThread = nullptr;
    std::string path;
    std::string name;
    std::string version = "Uninitialized";
    std::string versionDetail;
    int32_t option = -1;
    uint32_t lastStamp = 0;
    UMenu* fileMenu = nullptr;
    UMenu* editMenu = nullptr;
    FGUIThread* guiThread;
    UController* controller = nullptr;

    static inline int32_t startupWindowTime = 8000;
};

extern UApplication* gApplication;
