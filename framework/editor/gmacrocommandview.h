#pragma once
#include "framework/editor/gcommandeditorview.h"
#include "framework/editor/gmacrocommanddef.h"
#include "framework/editor/gmacrocommandlistdef.h"
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <string>

class GCommandManager;
class UControl;
class UMatrixView;
class UView;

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
    // The four buttons answer only while the manager's macros are enabled;
    // while they are off the buttons show as disabled.
    void updateButtons();
    UControl* getButton(int32_t tag) const;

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
    UControl* buttons[4] = {};
};
