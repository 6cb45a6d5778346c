#pragma once
#include "framework/editor/gcommandinformer.h"
#include "framework/editor/gmacrocommandinformer.h"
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
