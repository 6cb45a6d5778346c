/*
 * Declares the built-in modal dialog for key commands: an editor view in a frame, a row of buttons
 * and a macro panel that unfolds below. The buttons reach update() by tag, and showMacroPanel()
 * changes the dialog's height together with its size limits.
 */
#pragma once
#include "framework/editor/gcommandeditorview.h"
#include "framework/editor/gmacrocommanddef.h"
#include "framework/editor/gmacrocommandlistdef.h"
#include "framework/editor/gmacrocommandview.h"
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

// The key-command editor a skin without the template "KeyCommands" gets.
class GCommandEditor : public UModalDialog
{
    CM_DECLARE_IDENTITY(GCommandEditor, UModalDialog)
public:
    // These tags are separate from those of GCommandEditController: kSearch is 10002 here and
    // 10010 there.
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
    // A hidden panel still exists, so having a parent is what tells shown from hidden.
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
    // Null until first shown; from then on the dialog holds a reference until its destructor.
    UView* macroPanel = nullptr;
    GMacroCommandView* macroView = nullptr;
    // Stays null when no such button could be made.
    UView* showMacrosButton = nullptr;
};
