#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmtcontainer.h"
#include "framework/base/fstring.h"
#include "framework/files/ffiletype.h"
#include "framework/gui/app/uapplication.h"

#include <cstdint>

class CmContainer;
class FNPath;
class FPath;
class GAction;
class GActionProcessor;
class GActionProcessorBase;
class GDocument;
class GRecentDocumentPaths;
class UValue;

// The editor application: binds the File and Edit menus to commands, answers
// the File and Edit commands, keeps the open documents and the recent ones,
// owns the global action processor and follows the current one with the
// Undo and Redo titles, runs the start-up action and counts command usage.
// A program's application derives from it and supplies new documents, the
// active document and the document file types. Main thread.
class GApplication : public UApplication
{
    CM_DECLARE_IDENTITY(GApplication, UApplication)
public:
    // Bits of addGeneralPreferences.
    enum : int32_t {
        kPrefKnobMode = 0x001,
        kPrefShowTips = 0x002,
        kPrefMaximumUndo = 0x004,
        kPrefAutoSave = 0x008,
        kPrefBackupFiles = 0x010,
        kPrefStartup = 0x020,
        kPrefDragDelay = 0x040,
        kPrefSliderMode = 0x080,
        kPrefUsageProfile = 0x100,
    };

    GApplication(int32_t mode, const char* name, bool flag = false);
    ~GApplication() override;
    GApplication* clone() const override { return nullptr; }

    int32_t receiveMessage(FMessage* message) override;
    // Reads the settings, runs the base's start, fills the recent menus and
    // performs the start-up action.
    void onStartup() override;
    UMenuBar* createMenuBar() override;
    void menuDestroyed(CmObject* menu) override;
    // A file the system hands us: opened when it is one of our documents.
    bool openDocument(const std::string& path, bool flag) override;
    bool canOpenDocument(const std::string& path) override;
    bool canOpenFile(FPath* path);
    UMenuItem* addCommandItem(UMenu* menu, const char* category, const char* name, int32_t flags,
                              int32_t index) override;

    // Usage profile.
    void recordUsage(const char* source, const char* name, int32_t count) override;
    void setUsageProfileEnabled(bool state) override { setUsageProfiling(state); }
    bool isUsageProfileEnabled() const override { return isUsageProfiling(); }
    CmObject* getUsageProfile() override { return &usageProfiles; }
    virtual void setUsageProfiling(bool state) { usageProfiling = state; }
    virtual bool isUsageProfiling() const { return usageProfiling; }
    void loadUsageProfile();
    void saveUsageProfile();
    void sendUsageProfile();
    CmLinkedList& getUsageProfiles() { return usageProfiles; }
    // The maker's address of the profiles and its page about them.
    static const char* getUsageProfileAddress();
    static const char* getUsageProfilePage();

    virtual CmObject* getHostObject() const { return hostObject; }
    void setHostObject(CmObject* object);

    virtual void knobModeChanged(int32_t /*mode*/) {}
    // The base makes none.
    virtual GDocument* newDocument(CmObject* /*argument*/) { return nullptr; }
    // Null path: the Open dialog. The caller does not own the answer.
    virtual GDocument* openDocument(FPath* path, bool reload);
    // Null path: the document's own.
    virtual bool saveDocument(GDocument* document, FPath* path);
    virtual GDocument* getActiveDocument() { return nullptr; }
    // Adds the document types (not owned) to the list; true.
    virtual bool getDocumentFileTypes(bool forOpening, CmTContainer<FFileType*>& list);
    virtual const FFileType& getDocumentFileType();
    virtual UMenuItem* insertCommandItem(UMenu* menu, const char* category, const char* name, const char* title,
                                         int32_t index);
    virtual void bindMenuItem(UMenuItem* item, const char* category, const char* name, const char* title);
    virtual UMenuItem* bindMenuItemByTag(UMenu* menu, int32_t tag, const char* category, const char* name);

    // Recent documents.
    virtual UMenu* addRecentDocumentsMenu(const char* title);
    virtual void addRecentDocument(FPath* path);
    virtual void updateRecentDocumentsMenus(UMenu* menu);
    static CmLinkedList& getRecentDocuments();
    static GRecentDocumentPaths& getRecentDocumentPaths();
    void showOpenOptions();
    const CmLinkedList& getRecentDocumentMenus() const { return recentMenus; }

    static void addDefaultKeyCommands();
    void addGeneralPreferences(int32_t flags);
    static void preferenceChanged(UValue* value, bool apply);

    bool addDocument(GDocument* document);
    bool removeDocument(GDocument* document);
    const CmLinkedList& getDocuments() const { return documents; }

    void setAutoSave(bool state);
    bool getAutoSave() const { return autoSave; }
    int32_t getAutoSaveInterval() const { return autoSaveInterval; }
    void setAutoSaveInterval(int32_t ms) { autoSaveInterval = ms; }
    int32_t getAutoSaveFiles() const { return autoSaveFiles; }
    void setAutoSaveFiles(int32_t count) { autoSaveFiles = count; }
    int32_t getStartupAction() const { return startupAction; }
    void setStartupAction(int32_t index) { startupAction = index; }

    GActionProcessor* getDefaultActionProcessor() const;
    GActionProcessor* getActionProcessor() const { return currentProcessor; }
    void setActionProcessor(GActionProcessor* processor);
    void setFocusActionProcessor(GActionProcessor* processor);
    void updateEditMenus();
    void updateUndoRedoItems(UMenuBar* bar, GActionProcessor* processor);

    // The hook that opens the key-command editor; without one the built-in
    // key-command editor opens.
    using EditorOpener = void (*)();
    static void setKeyCommandEditorOpener(EditorOpener opener);

    // The start-up initializer and the defaults-save hook.
    static bool registerDefaults();
    static void storeDefaults();

private:
    int32_t interpret(FMessage* message, GAction* action, bool checkOnly);
    int32_t handleStartupAction(FMessage* message);
    int32_t saveCommand(bool newVersion);
    int32_t saveAsCommand();
    void revertCommand();
    bool runSaveDialog(GDocument* document, FNPath& path);
    void performStartupAction(int32_t index);

    CmLinkedList documents;
    CmLinkedList recentMenus;
    GActionProcessor* currentProcessor = nullptr;
    GActionProcessor* focusProcessor = nullptr;
    bool autoSave = false;
    int32_t autoSaveInterval = 600000;
    int32_t autoSaveFiles = 1;
    int32_t startupAction = 0;
    CmLinkedList usageProfiles;
    bool usageProfiling = false;
    CmObject* hostObject = nullptr;
};

// The global application as an editor application, or null.
GApplication* getGApplication();
