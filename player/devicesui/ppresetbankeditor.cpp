/*
 * Runs the patch bank editor window: a tree of the device's banks on the left and the editor of
 * the selected preset on the right. The informer behind the tree is the source of the selection,
 * and each update from it rebuilds the command menu and replaces the preset editor. The "Enable
 * Edit" value gates changes: followEnableEdit() passes it on to the menu, the tree and the open
 * editor, and receiveMessage() checks it again before a menu command runs. Values report to
 * update(), so they are detached from the controller before it goes away.
 */
#include "player/devicesui/ppresetbankeditor.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/useparatorview.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"
#include "player/devicesui/ppresetinformer.h"

#include <string>

PPresetBankEditController::PPresetBankEditController(PDeviceNode* d)
    : device(d)
{
}

PPresetBankEditController::~PPresetBankEditController()
{
    // The preset editor goes first, while the rest of the controller is still intact.
    if (presetEditor) {
        presetEditor->close();
        presetEditor->detach();
        presetEditor = nullptr;
    }
    if (informer) {
        // Stops notifications before the reference is dropped, because the informer may outlive
        // this object through the tree view.
        informer->removeDependent(this);
        informer->release();
    }
    if (enableEdit) {
        // The check box was given this value too and may still hold it. Clearing the target keeps
        // a later change from reaching a destroyed controller; the same goes for the undo value
        // below.
        enableEdit->setTarget(nullptr, 0);
        enableEdit->release();
    }
    if (undoValue) {
        undoValue->setTarget(nullptr, 0);
        undoValue->release();
    }
}

bool PPresetBankEditController::getWindowName(FString& text)
{
    text.assign(translateLiteral("Patch Bank Editor"));
    return true;
}

UView* PPresetBankEditController::createTreeView(const FTypes::Rect& rect)
{
    // There is one informer per controller. A second call returns null, and createMainView() then
    // leaves the tree out.
    if (informer)
        return nullptr;
    informer = new PDeviceBankInformer(device);
    informer->addDependent(this);
    return new GTreeView(rect, informer, 22, 19, 16);
}

// Null when nothing or more than one entry is selected, so commands never have to choose among
// several targets. A result that is not null also means the informer exists, which newFolder() and
// newPreset() rely on.
GTreeEntry* PPresetBankEditController::singleSelection()
{
    if (!informer)
        return nullptr;
    CmLinkedList selection;
    informer->collectSelection(selection, false, nullptr);
    if (selection.getCount() != 1)
        return nullptr;
    return cmCast<GTreeEntry>(selection.at(0));
}

bool PPresetBankEditController::isBankSelected()
{
    GTreeEntry* entry = singleSelection();
    return entry && informer->findBank(entry) != nullptr;
}

// The caller owns the returned menu and releases it after handing it to the option menu.
UMenu* PPresetBankEditController::buildCommandsMenu()
{
    auto* menu = new UMenu(translateLiteral("Commands"));
    menu->addItem(translateLiteral("Create Bank"), kCreateBankTag, this);
    menu->addItem("~-~");
    // Enabled states are fixed when the menu is built. That is why update() builds a new menu
    // whenever the informer reports a change.
    bool selected = isBankSelected();
    const std::pair<const char*, int32_t> items[] = { { "New Folder", kNewFolderTag },
                                                        { "New Preset", kNewPresetTag },
                                                        { "Add Multiple Presets", kAddMultipleTag } };
    for (const auto& item : items)
        if (UMenuItem* added = menu->addItem(translateLiteral(item.first), item.second, this))
            added->setEnabled(selected);
    return menu;
}

namespace {

// A pane's header: 24 pixels along its top, filled with the scheme's
// "presetBankHeader" (its colour 7 when the skin names none).
UView* newPaneHeader(int32_t width)
{
    auto* header = new UView(FTypes::Rect(0, 0, width, 24));
    header->setAttachment(int16_t(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight));
    auto* fill = new UFrame(FTypes::Rect(0, 0, width, 24), UFrame::kSolidRect, nullptr);
    UColor color;
    // The fill keeps its default background if no colour is found.
    if (UScheme::getColorOrStandard(UScheme::getCurrent(), "presetBankHeader", 7, color))
        fill->setBackground(UBrush(color));
    fill->setAttachment(int16_t(UView::kAttachMask));
    header->addView(fill);
    return header;
}

} // namespace

UView* PPresetBankEditController::createMainView(const FTypes::Rect& r)
{
    // The left pane gets a third of the width and the right one the remainder, so rounding loses
    // no pixel: a width of 100 gives 33 and 67.
    int32_t w = r.getWidth();
    int32_t h = r.getHeight();
    auto* frame = new UView(r);
    auto* left = new UView(FTypes::Rect(0, 0, w / 3, h));
    UView* header = newPaneHeader(w / 3);
    UMenu* menu = buildCommandsMenu();
    commandsMenu = new UOptionMenu(FTypes::Rect(5, 4, 105, 20), 0, menu, translateLiteral("Commands"), 0, true);
    menu->release();
    header->addView(commandsMenu);
    enableEdit = new UIntValue(0, 1);
    enableEdit->setTarget(this, 0);
    auto* box = new UCheckBox(FTypes::Rect(110, 4, 210, 20), enableEdit, translateLiteral("Enable Edit"));
    header->addView(box);
    left->addView(header);
    // The tree starts at 24, right below the header.
    if (UView* tree = createTreeView(FTypes::Rect(0, 24, w / 3, h))) {
        tree->setAttachment(int16_t(UView::kAttachMask));
        left->addView(tree);
    }
    frame->addView(left);

    auto* right = new UView(FTypes::Rect(w / 3, 0, w, h));
    UView* rightHeader = newPaneHeader(w - w / 3);
    undoValue = new UIntValue(0, 1);
    undoValue->setTarget(this, 0);
    auto* undo = new UTextButton(FTypes::Rect(0, 2, 80, 22), 0, undoValue, translateLiteral("Undo"));
    undo->enable(false);
    rightHeader->addView(undo);
    right->addView(rightHeader);
    presetArea = new UView(FTypes::Rect(0, 24, w - w / 3, h));
    presetArea->setAttachment(int16_t(UView::kAttachMask));
    right->addView(presetArea);
    frame->addView(right);
    // The user moves the border between the panes.
    frame->addView(new USeparatorView(left, right, 0));
    // Runs once the menu and the tree exist. The value starts at 0, so the window opens with the
    // commands disabled and the tree not editable.
    followEnableEdit();
    return frame;
}

// Each part is checked for null because this also runs when no preset editor is open.
void PPresetBankEditController::followEnableEdit()
{
    bool on = enableEdit && enableEdit->getValue() != 0;
    if (commandsMenu)
        commandsMenu->enable(on);
    if (presetEditor)
        presetEditor->setEditing(on);
    if (informer)
        informer->setEditable(on);
}

// Returns true only if a folder was made. No single selected entry in a bank, a cancelled dialog,
// an empty name or a refusal by the bank all end in false, with the tree left as it was.
bool PPresetBankEditController::newFolder()
{
    GTreeEntry* entry = singleSelection();
    PPresetBank* bank = entry ? informer->findBank(entry) : nullptr;
    if (!bank)
        return false;
    std::string name;
    if (!UCommonDialog::askText(translateLiteral("Enter Folder Name"), translateLiteral("Name"), "", name, false)
        || name.empty())
        return false;
    if (!bank->createSubBank(name.c_str()))
        return false;
    // Refreshes the bank's entry only after the bank accepted the folder.
    informer->updateEntry(bank, true, true);
    return true;
}

bool PPresetBankEditController::newPreset()
{
    GTreeEntry* entry = singleSelection();
    PPresetBank* bank = entry ? informer->findBank(entry) : nullptr;
    // Storing needs both the bank and the device node that belong to the selected entry; if either
    // is missing, nothing is stored.
    PDeviceNode* node = entry ? informer->findDeviceNode(entry) : nullptr;
    if (!bank || !node || !bank->storePreset(node, nullptr))
        return false;
    informer->updateEntry(bank, true, true);
    return true;
}

int32_t PPresetBankEditController::receiveMessage(FMessage* message)
{
    if (!message)
        return false;
    if (message->isName("ContextMenu")) {
        if (!informer)
            return GEditUnitController::receiveMessage(message);
        // While editing is off the context menu gets no commands from here.
        if (enableEdit && enableEdit->getValue() == 0)
            return false;
        GTreeEntry* entry = singleSelection();
        if (!entry)
            return false;
        auto* menu = cmCast<UMenu>(message->getObject("Menu"));
        PPresetBank* bank = informer->findBank(entry);
        if (!bank || !menu)
            return true;
        bool separated = false;
        // "New Preset" is offered only on a bank entry itself. On a preset inside a bank,
        // findBank() still yields the bank, so "New Folder" can appear there without it.
        if (cmCast<PPresetBank>(entry->getObject())) {
            // The separator sets the commands apart from items already in the menu; an empty menu
            // needs none.
            if (menu->countItems() > 0) {
                menu->addItem("~-~");
                separated = true;
            }
            menu->addItem(translateLiteral("New Preset"), kNewPresetTag, this);
        }
        (void)separated;
        if (bank->canCreateSubBank())
            menu->addItem(translateLiteral("New Folder"), kNewFolderTag, this);
        return true;
    }
    if (message->isName("MenuSelect")) {
        // Refuses commands while editing is off, whichever menu they were chosen from.
        if (enableEdit && enableEdit->getValue() == 0)
            return false;
        int64_t tag = 0;
        message->getInt("Tag", tag);
        if (tag == kNewFolderTag)
            newFolder();
        else if (tag == kNewPresetTag)
            newPreset();
        else if (tag == kCreateBankTag && commandsMenu) {
            UMenu* menu = buildCommandsMenu();
            commandsMenu->setMenu(menu);
            menu->release();
        }
        return true;
    }
    return GEditUnitController::receiveMessage(message);
}

// Replaces the editor on the right with one for the selected preset. The area stays empty when the
// selection is not exactly one preset or its bank supplies no fitting editor.
void PPresetBankEditController::showPresetEditor()
{
    if (!presetArea)
        return;
    if (presetEditor) {
        // The old editor is closed and detached before its views are removed from the area and
        // before a new one is made.
        presetEditor->close();
        presetEditor->detach();
        presetEditor = nullptr;
    }
    presetArea->removeAllViews();
    GTreeEntry* entry = singleSelection();
    auto* preset = entry ? cmCast<PBrowsePreset>(entry->getObject()) : nullptr;
    if (preset && preset->bank)
        presetEditor = cmCast<PPresetEditController>(preset->bank->createPresetEditor(preset->index));
    if (presetEditor) {
        if (UValue* state = presetEditor->getStateValue())
            state->setTarget(this, 0);
        // followEnableEdit() reaches only the editor open at the time, so a new one has to be
        // given the current state here.
        presetEditor->setEditing(enableEdit && enableEdit->getValue() != 0);
        if (UView* view = presetEditor->createView(presetArea->getClientRect())) {
            view->setAttachment(int16_t(UView::kAttachMask));
            presetArea->addView(view);
        }
    }
}

void PPresetBankEditController::update(CmObject* sender, int32_t message)
{
    if (sender && sender == informer) {
        // Commands depend on the selection, so the menu is renewed together with the preset
        // editor.
        if (commandsMenu) {
            UMenu* menu = buildCommandsMenu();
            commandsMenu->setMenu(menu);
            menu->release();
        }
        showPresetEditor();
        return;
    }
    if (sender && sender == enableEdit) {
        followEnableEdit();
        return;
    }
    // Unlike the two cases above this one does not return, so the base class gets the undo value's
    // change as well.
    if (sender && undoValue && sender == undoValue) {
        if (presetEditor)
            presetEditor->undo();
    }
    GEditUnitController::update(sender, message);
}
