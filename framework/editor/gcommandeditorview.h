#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <string>

class GCommand;
class GCommandManager;
class UKeyCodeEdit;
class ULabel;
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
