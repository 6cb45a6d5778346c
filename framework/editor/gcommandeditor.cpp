/*
 * Puts the built-in key command dialog together and decides whether it or the skin's template
 * version opens. The dialog frames a GCommandEditorView, which does the editing, and sets a row of
 * buttons below it whose tagged values come back to update(). A search result is passed on to the
 * view as a message, while the macro panel is made on first use and then attached and detached as
 * needed. On closing, the selected command is copied to the global gLastCommand, from which the
 * next dialog restores its selection.
 */
#include "framework/editor/gcommandeditor.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gkeycommandimport.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/gcommandeditorshared.h"
#include "framework/editor/ukeylistdialogs.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool commandEditorRunSearch(std::string& category, std::string& title)
{
    auto* dialog = new UCommandSearchDialog;
    dialog->runModal();
    // The selection must be read before release(), which may destroy the dialog.
    bool selected = dialog->getSelection(category, title);
    dialog->release();
    return selected;
}

GCommandEditor::SearchRunner gCommandEditorSearch = &commandEditorRunSearch;

} // namespace

namespace commandeditor {

int32_t commandEditorMetric(UScheme* scheme, int32_t index, int32_t fallback)
{
    // Zero and negative metrics count as unset, so a scheme without the entry gets the same
    // fallback as no scheme at all.
    int32_t v = scheme ? scheme->getMetric(index) : 0;
    return v > 0 ? v : fallback;
}

UScheme* commandEditorScheme()
{
    UScheme* scheme = UScheme::getDialogScheme();
    return scheme ? scheme : UScheme::getCurrent();
}

UValue* commandEditorTagged(CmObject* target, int32_t tag)
{
    auto* v = new UValue;
    v->setTarget(target, tag);
    return v;
}

UView* commandEditorButton(const FTypes::Rect& r, CmObject* target, int32_t tag, const char* title)
{
    UScheme* scheme = commandEditorScheme();
    UValue* value = commandEditorTagged(target, tag);
    UView* button = scheme ? scheme->createControl(0, r, 0, value, title) : nullptr;
    // Our own reference goes on both paths; without a scheme no control was made, and this keeps
    // the value from leaking.
    value->release();
    return button;
}

} // namespace commandeditor

// The dialog.

GCommandEditor::GCommandEditor(GCommandManager* manager)
    : UModalDialog(FTypes::Rect(0, 0, 540, 330), 0x3001, translateLiteral("Key Commands"))
{
    UScheme* scheme = getScheme();
    // With the fallbacks 8 and 26 and an area of 540 by 330, the frame is 296 high, the view in it
    // spans 8 to 288 and the buttons stand at 296 to 322.
    const int32_t m = commandeditor::commandEditorMetric(scheme, 0, 8);
    const int32_t bh = commandeditor::commandEditorMetric(scheme, 1, 26);
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    auto* frame = new UFrame(FTypes::Rect(0, 0, w, h - bh - m), 2, nullptr);
    frame->setAttachment(int16_t(kAttachMask));
    addView(frame);
    editorFrame = frame;
    view = new GCommandEditorView(FTypes::Rect(m, m, w - m, h - bh - 2 * m), manager);
    view->setAttachment(int16_t(kAttachMask));
    frame->addView(view);
    // The view compares displayed texts, so the category goes in translated, while command titles
    // are listed as they are.
    view->selectByTitles(translateLiteral(gLastCommand.getCategory()), gLastCommand.getTitle());

    struct Button
    {
        int32_t tag;
        const char* title;
    };
    const Button buttons[] = { { kOk, "OK" }, { kResetAll, "Reset All" }, { kShowMacros, "Show Macros" },
                               { kSearch, "Search" } };
    // Buttons are placed from right to left, so OK ends up outermost. With a margin of 8 and a
    // width of 82 it takes 450 to 532, and the next one ends at 442. A button that could not be
    // made leaves no gap.
    int32_t right = w - m;
    const int32_t top = h - bh - m;
    for (const Button& b : buttons) {
        UView* button = commandeditor::commandEditorButton(FTypes::Rect(right - 10, top, right, top + bh), this, b.tag,
                                            translateLiteral(b.title));
        if (!button)
            continue;
        button->sizeToFit(0, 0);
        FTypes::Rect r = button->getFrame();
        int32_t width = std::max(r.getWidth(), commandeditor::commandEditorMetric(scheme, 2, 82));
        button->setFrame(FTypes::Rect(right - width, top, right, top + bh), false);
        button->setAttachment(int16_t(kAttachRight | kAttachBottom));
        addView(button);
        if (b.tag == kOk)
            if (auto* control = cmCast<UControl>(button))
                setDefaultControl(control);
        if (b.tag == kShowMacros)
            showMacrosButton = button;
        right -= width + m;
    }
    addHelpButton("keycommands");
    setSizeLimits(FTypes::Rect(540, 330, 10000, 10000));
    moveOnScreen();
}

GCommandEditor::~GCommandEditor()
{
    // Drops the reference the dialog has held since it made the panel, which it keeps even while
    // the panel is hidden.
    if (macroPanel)
        macroPanel->release();
}

void GCommandEditor::setSearchRunner(SearchRunner runner)
{
    gCommandEditorSearch = runner ? runner : &commandEditorRunSearch;
}

void GCommandEditor::update(CmObject* sender, int32_t message)
{
    // The cast below relies on this check: only a UValue carries one of the tags.
    if (!sender || !sender->isKindOf("UValue")) {
        UModalDialog::update(sender, message);
        return;
    }
    switch (static_cast<UValue*>(sender)->getTag()) {
    case kResetAll:
        view->resetAll(true);
        break;
    case kShowMacros:
        showMacroPanel(!isMacroPanelShown());
        break;
    case kSearch: {
        std::string category, title;
        if (gCommandEditorSearch(category, title)) {
            FMessage select("SelectCommand");
            select.setString("Category", category.c_str());
            select.setString("Title", title.c_str());
            view->receiveMessage(&select);
        }
        break;
    }
    case kOk:
        // The view has already put the edits into the manager; of the tags handled here, only this
        // one goes on to save them.
        requestClose();
        saveKeyCommands();
        break;
    default:
        UModalDialog::update(sender, message);
        break;
    }
}

void GCommandEditor::close()
{
    // Taken as a copy, so the remembered selection does not depend on the command object staying
    // alive.
    if (GCommand* command = view ? view->getSelectedCommand() : nullptr)
        gLastCommand.copyFrom(*command);
    showMacroPanel(false);
    UModalDialog::close();
}

void GCommandEditor::showMacroPanel(bool show)
{
    // Calling this twice with the same value must do nothing, or the height would be added or
    // taken off again.
    if (show == isMacroPanelShown())
        return;
    UScheme* scheme = getScheme();
    const int32_t m = commandeditor::commandEditorMetric(scheme, 0, 8);
    FTypes::Rect limits;
    getSizeLimits(limits);
    const int16_t attachment = editorFrame->getAttachment();
    // Unpinned while the dialog changes height; otherwise the editor frame would stretch or shrink
    // along with it instead of leaving that room to the panel.
    editorFrame->setAttachment(0);
    const FTypes::Rect ef = editorFrame->getFrame();
    if (!show) {
        const int32_t grow = macroPanel->getHeight() + m;
        if (removeView(macroPanel))
            macroPanel->release();
        // The minimum height drops before the frame shrinks, and on showing it rises after the
        // frame has grown, so the dialog is not below its own minimum in between. A panel 200 high
        // with a margin of 8 moves the minimum between 330 and 538.
        limits.top -= grow;
        setSizeLimits(limits);
        FTypes::Rect f = getFrame();
        f.bottom -= grow;
        setFrame(f, true);
        if (showMacrosButton)
            showMacrosButton->setName(translateLiteral("Show Macros"));
    } else {
        if (showMacrosButton)
            showMacrosButton->setName(translateLiteral("Hide Macros"));
        if (!macroPanel) {
            auto* panel = new UFrame(FTypes::Rect(ef.left, ef.bottom + m, ef.right, ef.bottom + m + 200), 2, nullptr);
            macroView = new GMacroCommandView(FTypes::Rect(m, m, ef.getWidth() - m, 200 - m), view);
            macroView->setAttachment(int16_t(kAttachMask));
            panel->addView(macroView);
            panel->sizeToFit(m, m);
            panel->setAttachment(int16_t(kAttachLeft | kAttachRight | kAttachBottom));
            macroPanel = panel;
        } else {
            if (macroView)
                macroView->updateButtons();
            // The dialog may have been resized while the panel was hidden, so the panel is lined
            // up with the editor frame again and keeps only its height.
            FTypes::Rect pf = macroPanel->getFrame();
            macroPanel->setFrame(
                FTypes::Rect(ef.left, ef.bottom + m, ef.right, ef.bottom + m + pf.getHeight()), false);
        }
        const int32_t grow = macroPanel->getHeight() + m;
        FTypes::Rect f = getFrame();
        f.bottom += grow;
        setFrame(f, true);
        limits.top += grow;
        setSizeLimits(limits);
        // The dialog holds a reference of its own while the panel shows.
        macroPanel->incRef();
        addView(macroPanel);
    }
    editorFrame->setAttachment(attachment);
}

int32_t openKeyCommandEditor(GCommandManager* manager, bool flag)
{
    if (!manager || flag)
        return 0;
    UTemplateBuilder* builder = UTemplateBuilder::get();
    // The contents of info are not used; only whether the template was found matters.
    UTemplateInfo info;
    if (builder && builder->getTemplateInfo(GCommandEditController::kTemplateName, info)) {
        auto* controller = new GCommandEditController(manager);
        controller->createDialog(0x3001, translateLiteral("Key Commands"));
        controller->release();
        return 0;
    }
    auto* editor = new GCommandEditor(manager);
    editor->runModal();
    editor->release();
    return 0;
}
