#pragma once
#include "framework/editor/gtreeinformer.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/app/udialog.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>
#include <string>
#include <vector>

class FAttributes;
class GCommand;
class GCommandEditController;
class GCommandManager;
class GMacroCommand;
class GTreeEntry;
class GTreeView;
class GTreeViewer;
class UKeyCodeEdit;
class UPresetController;
class UStringList;

// The command tree of the key-command editor: the manager's categories with
// their commands, the keys of each command and, while shown, the "Store"
// column whose marks pick what a stored set or preset holds.
class GCommandInformer : public GTreeInformer
{
    CM_DECLARE_CLASS_UNREGISTERED(GCommandInformer, GTreeInformer)
public:
    enum : int32_t {
        kKeysColumn = 1,
        kStoreColumn = 2,
    };

    GCommandInformer() = default;
    GCommandInformer(GTree* tree, GCommandManager* manager, uint32_t flags);
    GCommandInformer(const GCommandInformer& other) = default;

    bool getObjectName(CmObject* object, FString& name) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t row) override;
    // Without an object: "Commands", "Keys" and, unless hidden, "Store".
    bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder) override;
    // A click in the "Store" column toggles the mark of the entry and of
    // everything below it; with a modifier key held, of the whole tree.
    bool editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer, int32_t kind) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    bool canRename(CmObject*) override { return false; }

    bool isStoreHidden() const { return storeHidden; }
    void setStoreHidden(bool state) { storeHidden = state; }
    // The entry's mark and that of every entry below it.
    void markBelow(GTreeEntry* start, bool on);
    GCommandManager* getManager() const { return manager; }

private:
    GCommandManager* manager = nullptr;
    bool storeHidden = true;
};

// The macro tree: the macros of the category "Macro" and the commands each
// one runs. Renaming a macro in place sets its name and title.
class GMacroCommandInformer : public GTreeInformer
{
    CM_DECLARE_CLASS_UNREGISTERED(GMacroCommandInformer, GTreeInformer)
public:
    GMacroCommandInformer() = default;
    GMacroCommandInformer(GTree* tree, GCommandManager* manager, GCommandEditController* controller,
                          uint32_t flags);
    GMacroCommandInformer(const GMacroCommandInformer& other) = default;

    bool getObjectName(CmObject* object, FString& name) override;
    bool renameObject(CmObject* object, const char* newName) override;
    int32_t getObjectIcon(CmObject*, bool, UBitmap*& icon) override
    {
        icon = nullptr;
        return -1;
    }
    bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    bool canRename(CmObject* object) override;

    void setController(GCommandEditController* c) { controller = c; }

private:
    GCommandManager* manager = nullptr;
    GCommandEditController* controller = nullptr;
};

// The controller of the key-command dialog a skin template "KeyCommands"
// describes: the template's buttons and fields bind to its values by name,
// it makes the views "commandTree", "keyList", "keyInput", "macroView" and
// "altKeySetList" and hands out the preset controller "Preset". Every edit
// goes to the command manager at once; "ok" writes the user's file.
class GCommandEditController : public UDialogController, public IPresetStorage
{
    CM_DECLARE_IDENTITY(GCommandEditController, UDialogController)
public:
    static constexpr const char* kTemplateName = "KeyCommands";
    static constexpr const char* kAlternateFolder = "Alt_Keycommands";
    static constexpr const char* kPresetList = "KeyCommands";
    static constexpr const char* kNewMacroName = "New Command";

    enum : int32_t {
        kOk = 1,
        kKeyListTag = 1002,
        kNewMacro = 5000,
        kDeleteMacro = 5001,
        kAddToMacro = 5002,
        kResetAll = 10000,
        kShowMacros = 10001,
        kExpandAll = 10002,
        kCollapseAll = 10003,
        kAssignedCommand = 10004,
        kFindCommandFromKey = 10005,
        kRemoveKeyCommand = 10006,
        kAssignKeyCommand = 10007,
        kResetCurrent = 10008,
        kSearchText = 10009,
        kSearch = 10010,
        kStorageFilter = 10011,
        kImportKeyFile = 10012,
        kStoreAlternateSet = 10013,
        kDeleteAlternateSet = 10014,
        kLoadAlternateSet = 10015,
    };

    explicit GCommandEditController(GCommandManager* manager, const char* templateName = kTemplateName);
    GCommandEditController(const GCommandEditController& other);
    ~GCommandEditController() override;
    GCommandEditController* clone() const override { return new GCommandEditController(*this); }


    void update(CmObject* sender, int32_t message) override;
    using UDialogController::findValue;
    CmObject* findValue(const char* name, int32_t flags) override;
    int32_t notify(FMessage* message) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    UView* viewCreated(UView* view, FViewNode* node) override;
    void templateBuilt(UView* view, FViewNode* templateNode) override;
    // "Preset": the preset controller, made on first use.
    IController* getController(const char* name) override;
    // "macroCommands": whether the manager's macros are enabled.
    bool checkCondition(const char* term) override;

    // IPresetStorage: the stored subset of the key commands, and loading one.
    CmObject* makePreset(void* context) override;
    int32_t applyPreset(void* context, CmObject* preset) override;

    // Key bindings.
    GCommand* getSelectedCommand() const;
    void fillKeyList();
    void bindingsChanged(bool rebuild);
    void assignKey();
    void removeSelectedKey();
    void resetCurrentCommand();
    void findCommandFromKey();
    void searchNext();
    bool selectCommand(const char* category, const char* name);
    void showMacroControls(bool show);

    // Trees and macros.
    void rebuildTrees();
    void newMacro();
    void addToMacro();
    void deleteFromMacro();
    void setStorageFilter(bool show);

    // Alternate sets and presets.
    bool collectStoredKeyCommands(FAttributes& list);
    void fillAlternateSetList();
    void storeAlternateSet();
    void deleteAlternateSet();
    void loadAlternateSet();
    // What "Toggle Alternate Key Commands" runs: false when there is no set.
    static bool loadNextAlternateSet();
    // At start: the bundle's sets go to a user who has no folder of them.
    static bool installAlternateSets();
    // The set files in set order (byte order of their names) and the folder.
    static std::vector<std::string> listAlternateSets();
    static std::string getAlternateFolder();
    // Where the next cycling step starts.
    static int32_t getAlternateSetIndex();
    static void setAlternateSetIndex(int32_t index);

    // Asks for a set name; false on Cancel. Tests install their own.
    using NameAsker = bool (*)(const char* title, const char* prompt, std::string& text);
    static void setNameAsker(NameAsker asker);
    // Shows a passing notice; tests install their own.
    using NoticeShower = void (*)(const char* text, int32_t ms);
    static void setNoticeShower(NoticeShower shower);

    GCommandManager* getManager() const { return manager; }
    UValueContainer& getValues() { return values; }
    GTreeView* getCommandTree() const { return commandTree; }
    GTreeView* getMacroView() const { return macroView; }
    GTreeViewer* getCommandViewer() const;
    GTreeViewer* getMacroViewer() const;
    GCommandInformer* getCommandInformer() const { return commandInformer; }
    GMacroCommandInformer* getMacroInformer() const { return macroInformer; }
    UStringList* getKeyList() const { return keyList; }
    UStringList* getAlternateSetList() const { return alternateSetList; }
    UKeyCodeEdit* getKeyInput() const { return keyInput; }
    UView* getMacroControls() const { return macroControls; }
    bool isModified() const { return modified; }
    const char* getAssignedCommandText();

private:
    void addValues();
    void dispatchValue(UValue* value);
    std::string keyInputText() const;
    std::string commandDisplayName(const char* category, const char* name) const;
    bool loadSetFile(const std::string& path);
    void forgetViews();

    UPresetController* presetController = nullptr;
    UView* showMacrosView = nullptr;
    UView* macroControls = nullptr;
    UView* macroControlsParent = nullptr;
    UStringList* keyList = nullptr;
    UStringList* alternateSetList = nullptr;
    UKeyCodeEdit* keyInput = nullptr;
    UValueContainer values;
    GMacroCommandInformer* macroInformer = nullptr;
    GCommandManager* manager = nullptr;
    GCommandInformer* commandInformer = nullptr;
    GTreeView* commandTree = nullptr;
    GTreeView* macroView = nullptr;
    bool modified = false;
    std::string assignedText;
};

// Opens the key-command editor over the manager: the skin's template
// "KeyCommands" when there is one, else the built-in dialog. Runs modally;
// with the flag set it does nothing. Answers 0.
int32_t openKeyCommandEditor(GCommandManager* manager, bool flag = false);
