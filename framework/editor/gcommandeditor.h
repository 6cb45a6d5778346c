#pragma once
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <string>

class GCommand;
class GCommandCategory;
class GCommandManager;
class GMacroCommand;
class UKeyCodeEdit;
class ULabel;
class UMatrixView;
class UStringList;
class UStringListWithTranslation;
class UView;

// The built-in key-command editor's view: categories, the executable
// commands of the selected one, the keys of the selected command, the key
// input field and the buttons Assign, Remove, Reset, Import, Export and
// Show List. Unlike the skin-built editor it brings a command's menu
// shortcut up to date whenever it changes that command's keys.
class GCommandEditorView : public UView
{
    CM_DECLARE_IDENTITY(GCommandEditorView, UView)
public:
    enum : int32_t {
        kCommandList = 1000,
        kCategoryList = 1001,
        kKeyList = 1002,
        kAssign = 1003,
        kRemove = 1004,
        kReset = 1005,
        kImport = 1006,
        kExport = 1007,
        kShowList = 1008,
    };

    GCommandEditorView(const FTypes::Rect& frame, GCommandManager* manager);
    GCommandEditorView(const GCommandEditorView& other) = delete;
    GCommandEditorView& operator=(const GCommandEditorView&) = delete;
    ~GCommandEditorView() override;
    GCommandEditorView* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    // "SelectCommand" with the texts "Category" and "Title".
    int32_t receiveMessage(FMessage* message) override;

    bool selectByTitles(const char* category, const char* title);
    void importAndRefresh();
    void fillCategories();
    void fillCommands();
    void showCommandKeys();
    GCommand* commandAt(int32_t row) const;
    // Asks before a key another command holds is taken from it; false on Cancel.
    bool confirmReassign(const UKeyCode& key);
    void assignKey();
    void removeSelectedKey();
    void resetCommand();
    void resetAll(bool ask);
    void showKeyList();

    GCommandManager* getManager() const { return manager; }
    GCommand* getSelectedCommand() const { return command; }
    const char* getSelectedCategoryName() const;
    UStringListWithTranslation* getCategoryList() const { return categoryList; }
    UStringListWithTranslation* getCommandList() const { return commandList; }
    UStringList* getKeyList() const { return keyList; }
    UKeyCodeEdit* getKeyInput() const { return keyInput; }
    ULabel* getAssignedLabel() const { return assignedLabel; }
    int32_t getCategoryRow() const { return categoryRow; }
    int32_t getCommandRow() const { return commandRow; }
    int32_t getKeyRow() const { return keyRow; }

private:
    void setAssignedText(const char* text);
    void clearKeyInput();

    GCommandManager* manager = nullptr;
    int32_t categoryRow = 0;
    int32_t commandRow = -1;
    GCommand* command = nullptr;
    int32_t keyRow = -1;
    UStringListWithTranslation* categoryList = nullptr;
    UStringListWithTranslation* commandList = nullptr;
    UStringList* keyList = nullptr;
    UKeyCodeEdit* keyInput = nullptr;
    ULabel* assignedLabel = nullptr;
};

// The rows of the macro panel's macro list: the macros of the category "Macro".
class GMacroCommandListDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(GMacroCommandListDef, UMatrixDef)
public:
    GMacroCommandListDef(GCommandManager* manager, UView* dependentView);
    GMacroCommandListDef(const GMacroCommandListDef& other) = default;
    ~GMacroCommandListDef() override;
    GMacroCommandListDef* clone() const override { return new GMacroCommandListDef(*this); }

    void viewAttached() override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // A double click on a row names its macro in place.
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    // The in-place text: the focused macro takes it as title and name.
    void update(CmObject* sender, int32_t message) override;
    const char* getRowText(int32_t row) override;

    GMacroCommand* macroAt(int32_t row) const;
    int32_t countMacros() const;
    // Opens the in-place name field on the row; false without a macro there.
    bool activateCell(int32_t row);
    GCommandCategory* getMacros() const { return macros; }
    void setMacros(GCommandCategory* category) { macros = category; }

private:
    GCommandManager* manager = nullptr;
    UView* dependentView = nullptr;
    GCommandCategory* macros = nullptr;
};

// The rows of the commands of the macro selected in the macro list.
class GMacroCommandDef : public UMatrixDef
{
public:
    explicit GMacroCommandDef(GMacroCommandListDef* macroList);
    GMacroCommandDef(const GMacroCommandDef& other) = default;
    UMatrixDef* clone() const override { return UMatrixDef::clone(); }

    void viewAttached() override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // The macro list's view changed its selection.
    void update(CmObject* sender, int32_t message) override;
    GMacroCommand* getSelectedMacro() const;

private:
    GMacroCommandListDef* macroList = nullptr;
};

// The macro panel of the built-in editor: macros, the commands of the
// selected one, and New Macro, Delete Macro, Add Command, Remove Command.
class GMacroCommandView : public UView
{
    CM_DECLARE_IDENTITY(GMacroCommandView, UView)
public:
    enum : int32_t {
        kNewMacro = 5000,
        kDeleteMacro = 5001,
        kAddCommand = 5002,
        kRemoveCommand = 5003,
    };

    GMacroCommandView(const FTypes::Rect& frame, GCommandEditorView* owner);
    GMacroCommandView(const GMacroCommandView& other) = delete;
    GMacroCommandView& operator=(const GMacroCommandView&) = delete;
    ~GMacroCommandView() override;
    GMacroCommandView* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;

    UMatrixView* getMacroList() const { return macroList; }
    UMatrixView* getCommandList() const { return commandList; }
    GMacroCommandListDef* getMacroDef() const { return macroDef; }

private:
    GCommandEditorView* owner = nullptr;
    GCommandManager* manager = nullptr;
    UMatrixView* macroList = nullptr;
    UMatrixView* commandList = nullptr;
    GMacroCommandListDef* macroDef = nullptr;
    GMacroCommandDef* commandDef = nullptr;
};

// The key-command editor a skin without the template "KeyCommands" gets.
class GCommandEditor : public UModalDialog
{
    CM_DECLARE_IDENTITY(GCommandEditor, UModalDialog)
public:
    enum : int32_t {
        kOk = 1,
        kResetAll = 10000,
        kShowMacros = 10001,
        kSearch = 10002,
    };

    explicit GCommandEditor(GCommandManager* manager);
    GCommandEditor(const GCommandEditor& other) = delete;
    GCommandEditor& operator=(const GCommandEditor&) = delete;
    ~GCommandEditor() override;
    GCommandEditor* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    void close() override;
    void showMacroPanel(bool show);
    bool isMacroPanelShown() const { return macroPanel && macroPanel->getParent(); }

    GCommandEditorView* getEditorView() const { return view; }
    GMacroCommandView* getMacroView() const { return macroView; }
    UView* getShowMacrosButton() const { return showMacrosButton; }

    // What "Search" runs; tests put their own in. Null puts the dialog back.
    using SearchRunner = bool (*)(std::string& category, std::string& title);
    static void setSearchRunner(SearchRunner runner);

private:
    GCommandEditorView* view = nullptr;
    UView* editorFrame = nullptr;
    UView* macroPanel = nullptr;
    GMacroCommandView* macroView = nullptr;
    UView* showMacrosButton = nullptr;
};
