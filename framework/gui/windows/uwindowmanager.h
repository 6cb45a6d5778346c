#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>
#include <vector>

class FArchive;
class FAttributes;
class UMenu;
class UWindow;
class UWindowFactory;
class UWindowLayout;

// Layouts that a list owns: each element holds one reference.
using UWindowLayoutList = std::vector<UWindowLayout*>;

// Keeps named arrangements of the program's windows and switches between
// them: the global layouts (kept in the settings file "Window Layouts"), the
// project's layouts and the project's workspaces, one of them active. It is
// also the registry of window factories. One per process, made on first use;
// its commands, menus and settings file work only after enable. Main thread.
class UWindowManager : public CmObject
{
    CM_DECLARE_CLASS(UWindowManager, CmObject)
public:
    enum : uint16_t {
        kRestoring = 0x1,
        kModified = 0x2,
        kWorkspaceCapture = 0x4,
        kCommandsEnabled = 0x8,
        kUseLayoutIDs = 0x10,
        kUseProjectLayouts = 0x20,
        kAutoInstantiate = 0x40,
        kOptions = 0x70,
    };
    // Menu tags.
    enum : int32_t {
        kTagNewLayout = 2,
        kTagOrganizeLayouts = 3,
        kTagFirstLayout = 4,
        kTagLastLayout = 1003,
        kTagRecapture = 1024,
        kTagNewWorkspace = 1025,
        kTagFirstWorkspace = 1026,
        kTagLastWorkspace = 2025,
        kTagOrganize = 2046,
        kTagLock = 2048,
    };
    static constexpr int32_t kMenuWorkspaces = 9;
    static constexpr int32_t kVersion = 1;

    UWindowManager();
    // Copies the flags and the lists (each element with a reference of its own).
    UWindowManager(const UWindowManager& other);
    ~UWindowManager() override;

    // The process-wide manager, made on first use.
    static UWindowManager* instance();
    // The manager when one exists, else null.
    static UWindowManager* existing();
    // Deletes the process-wide manager (shut-down).
    static void destroyInstance();
    static void enable();
    // Adds the manager to the global command manager's handlers and its key
    // commands to the bindings; enable does it when a command manager exists.
    static void registerCommands();
    static bool isEnabled();
    void enableCommands();
    void disableCommands();
    void openPanel();

    uint16_t getFlags() const { return flags; }
    bool isRestoring() const { return flags & kRestoring; }
    void setRestoring(bool on) { setFlag(kRestoring, on); }
    bool isModified() const { return flags & kModified; }
    void setModified() { flags |= kModified; }
    void clearModified() { flags &= ~kModified; }
    void markWorkspaceCapture() { flags |= kWorkspaceCapture; }
    bool isWorkspaceCapture() const { return flags & kWorkspaceCapture; }
    void setUseLayoutIDs(bool on);
    void setUseProjectLayouts(bool on);
    void setAutoInstantiate(bool on) { setFlag(kAutoInstantiate, on); }
    bool usesLayoutIDs() const { return flags & kUseLayoutIDs; }
    bool usesProjectLayouts() const { return flags & kUseProjectLayouts; }
    bool autoInstantiates() const { return flags & kAutoInstantiate; }
    CmObject* getCaptureContext() const { return captureContext; }

    // Factories.
    bool addFactory(UWindowFactory* factory);
    bool removeFactory(UWindowFactory* factory);
    UWindowFactory* findFactory(const char* id) const;
    UWindowFactory* findFactoryForWindow(UWindow* window) const;
    int32_t countFactories() const { return int32_t(factories.size()); }
    UWindowFactory* getFactoryAt(int32_t index) const
    {
        return index >= 0 && index < countFactories() ? factories[size_t(index)] : nullptr;
    }

    // Menus.
    UMenu* createWorkspacesMenu();
    void removeMenu(CmObject* menu);
    void buildWorkspacesMenu(UMenu* menu);
    void updateMenus();
    int32_t countWorkspaceMenus() const { return int32_t(workspaceMenus.size()); }
    // The title the "Window" menu gets.
    FString getWindowMenuTitle() const;

    // Layouts in use: the project's when UseProjectLayouts, else the global ones.
    UWindowLayoutList& getLayouts() { return usesProjectLayouts() ? projectLayouts : layouts; }
    UWindowLayoutList& getGlobalLayouts() { return layouts; }
    UWindowLayoutList& getProjectLayouts() { return projectLayouts; }
    int32_t getLayoutCount() { return int32_t(getLayouts().size()); }
    UWindowLayout* getLayout(int32_t index);
    int32_t indexOfLayout(UWindowLayout* layout);
    const char* getLayoutName(int32_t index);
    int32_t getLayoutID(int32_t index);
    void setLayoutID(int32_t index, int32_t id);
    bool renameLayout(int32_t index, const char* text);
    bool toggleLayoutLock(int32_t index);
    bool removeLayout(int32_t index);
    bool layoutToWorkspace(int32_t index);
    int32_t newLayout(bool ask);
    // A new layout captured with the screen size; the caller owns it.
    UWindowLayout* captureLayout(CmObject* context);
    bool recaptureLayout();
    bool applyLayout(int32_t index);
    bool applyLayoutObject(CmObject* context, CmObject* object);
    bool openWindowFromLayout(UWindow* window, CmObject* context, CmObject* object);
    int32_t getCurrentLayoutIndex();
    bool isCurrentLayout(int32_t index);
    void setCurrentLayout(UWindowLayout* layout);
    UWindowLayout* getCurrentLayout() const { return currentLayout; }
    int32_t indexOfID(int32_t id, bool inWorkspaces);

    // Workspaces.
    UWindowLayoutList& getWorkspaces() { return workspaces; }
    int32_t getWorkspaceCount() const { return int32_t(workspaces.size()); }
    UWindowLayout* getWorkspace(int32_t index) const;
    const char* getWorkspaceName(int32_t index) const;
    int32_t getWorkspaceID(int32_t index) const;
    void setWorkspaceID(int32_t index, int32_t id);
    bool renameWorkspace(int32_t index, const char* text);
    int32_t getActiveWorkspaceIndex() const;
    UWindowLayout* getActiveWorkspace() const { return activeWorkspace; }
    bool removeWorkspace(int32_t index);
    bool toggleWorkspaceLock(int32_t index);
    bool workspaceToLayout(int32_t index);
    int32_t newWorkspace(bool ask);
    bool activateWorkspace(int32_t index);
    // Takes over the list's references; null or empty starts afresh.
    void resetWorkspaces(UWindowLayoutList* list);

    // Storage: the settings file, projects and the binary form.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    bool storeWorkspaces(FAttributes& list) const;
    bool loadWorkspaces(FAttributes& list);
    static bool storeLayouts(FAttributes& list, const UWindowLayoutList& layouts);
    static bool loadLayouts(FAttributes& list, UWindowLayoutList& layouts);
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;
    static bool storeLayoutList(FArchive& archive, const UWindowLayoutList& layouts);
    static bool loadLayoutList(FArchive& archive, UWindowLayoutList& layouts);
    // A layout with a reference for the caller, or null.
    static UWindowLayout* readLayout(FArchive& archive);

    int32_t receiveMessage(FMessage* message) override;

    // The name of the settings file and its root.
    static constexpr const char* kSettingsName = "Window Layouts";
    static constexpr const char* kSettingsRoot = "Layouts";

private:
    void setFlag(uint16_t bit, bool on) { flags = on ? uint16_t(flags | bit) : uint16_t(flags & ~bit); }
    void forgetCurrentLayout();
    static void clearList(UWindowLayoutList& list);
    // Runs the naming dialog on the layout; false when cancelled.
    bool askName(UWindowLayout* layout, const char* title);

    uint16_t flags = kAutoInstantiate;
    int16_t reserved = -1;
    UWindowLayoutList layouts;
    UWindowLayoutList workspaces;
    UWindowLayoutList projectLayouts;
    UWindowLayout* activeWorkspace = nullptr;
    UWindowLayout* currentLayout = nullptr;
    std::vector<UWindowFactory*> factories;
    std::vector<UMenu*> workspaceMenus;
    CmObject* captureContext = nullptr;
};
