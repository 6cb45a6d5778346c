/*
 * Runs the dialog for editing key commands: it builds the trees and lists, turns button values
 * into edits of the command manager's bindings and macros, and reads and writes whole sets of
 * bindings as XML files. Buttons and text fields are values told apart by tags; their changes
 * arrive in update, which hands them to dispatchValue and deals with the command viewer, the key
 * input and changed macros itself. Edits go to the manager first, then bindingsChanged or
 * rebuildTrees bring the views in line and raise the modified flag, on which the destructor
 * refreshes the menus. Views are picked up by name while the template is built and given up in
 * forgetViews. The position in the cycle of alternate sets belongs to the module, because the
 * cycling step is static and needs no dialog.
 */
#include "framework/editor/gcommandeditcontroller.h"

#include "framework/base/cmregularexpression.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gkeycommandimport.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/editor/fpreset.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/gcommandeditcontrollershared.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ukeycodeedit.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/views/upopupwindow.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"
#include "framework/xml/fxmlarchive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Index of the set the next loadNextAlternateSet call will read, not of the set loaded last. It
// counts into the sorted result of listAlternateSets, so adding or deleting files can make it mean
// another set or lie past the end.
int32_t gAlternateSetIndex = 0;

bool keyEditAskName(const char* title, const char* prompt, std::string& text)
{
    return UCommonDialog::askText(title, prompt, "", text, false);
}

// Called through a pointer so that setNameAsker can put another asker in place of the dialog.
// storeAlternateSet gives up when the asker returns false and otherwise uses the text it filled
// in.
GCommandEditController::NameAsker gKeyEditNameAsker = &keyEditAskName;

// The cycling step of "Toggle Alternate Key Commands" and the sets that ship
// with the program, both installed when the module loads.
const bool gKeyEditLoaderInstalled
    = (GCommandManager::setAlternateSetLoader(&GCommandEditController::loadNextAlternateSet), true);
const FInitializer gKeyEditInitializer(&GCommandEditController::installAlternateSets, "GCommandEditController");

// A text with "*" before and after unless it has them already.
std::string keyEditWildcard(const char* text)
{
    std::string pattern(text ? text : "");
    if (pattern.empty() || pattern.front() != '*')
        pattern.insert(pattern.begin(), '*');
    // The size test keeps a lone star from serving as both ends. An empty text and "*" both become
    // "**", "copy" becomes "*copy*", and "*copy" gains just the last star.
    if (pattern.size() < 2 || pattern.back() != '*')
        pattern += '*';
    return pattern;
}

GTreeViewer* keyEditViewerOf(GTreeView* view)
{
    return view ? view->getTreeViewer() : nullptr;
}

bool keyEditIsXmlName(const fs::path& path)
{
    std::string ext = path.extension().string();
    // The extension is compared without regard to case, so "Mix.XML" counts as well. The lambda
    // takes an unsigned char because std::tolower is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".xml";
}

// Native path of the alternate-set folder below the given well-known folder. An empty result means
// the path could not be resolved, and callers test for that before they touch the disk.
std::string keyEditFolderOf(int32_t wellKnown, bool create)
{
    FNPath path(GCommandEditController::kAlternateFolder, wellKnown, FPath::kFolder, nullptr, create);
    if (path.getFolder().isEmpty())
        return {};
    FTypes::String text = path.getNativePath();
    return text.text() ? text.text() : "";
}

// Reads a set file into the manager; false when it is no key-command tree.
bool keyEditReadSet(GCommandManager* manager, const std::string& file)
{
    if (!manager || !gFileSystem)
        return false;
    // The path is reference counted; this function's reference is dropped as soon as the open has
    // been tried, whether it worked or not.
    auto* path = new FNPath(file.c_str(), FPath::kFile);
    FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
    path->decRef();
    if (!stream)
        return false;
    // The size is tested first, so a file above the limit is not parsed at all. The stream is
    // closed below on both outcomes.
    bool ok = gFileSystem->getStreamSize(stream) <= kMaxSettingsFileSize
              && readSettingsStream(stream, "KeyCommands", manager);
    gFileSystem->closeStream(stream);
    return ok;
}

void keyEditShowNotice(const char* text, int32_t ms)
{
    UPopupWindow::showMessage(text, ms);
}

// Replaceable through setNoticeShower, which puts this default back when it is given null.
GCommandEditController::NoticeShower gKeyEditNotice = &keyEditShowNotice;

} // namespace

namespace commandeditcontroller {

// Formats with true, the same flag removeSelectedKey passes to parse, so a text from the key list
// can be turned back into its key. Stored sets are written with false instead, so the two forms
// must not be mixed.
std::string keyEditKeyText(const UKeyCode& key)
{
    FString text;
    key.toString(text, true);
    return text.text() ? text.text() : "";
}

// Gives the translated title, for display and for matching a search. Lookups in the manager need
// the untranslated category name.
std::string keyEditCategoryTitle(const char* category)
{
    return translateLiteral(category ? category : "");
}

} // namespace commandeditcontroller

// The controller.

GCommandEditController::GCommandEditController(GCommandManager* m, const char* name)
    : UDialogController(name)
    , manager(m)
{
    addValues();
}

// Takes over the manager and the modified flag but none of the view pointers, so two controllers
// do not release the same references in forgetViews. addValues runs again because it registers
// this object as the target.
GCommandEditController::GCommandEditController(const GCommandEditController& other)
    : UDialogController(other)
    , IPresetStorage(other)
    , manager(other.manager)
    , modified(other.modified)
{
    addValues();
}

GCommandEditController::~GCommandEditController()
{
    // Usually the "Before Close" notice has done this already; a second run finds null pointers
    // and changes nothing.
    forgetViews();
    // Menus are brought up to date once, here, rather than after each edit; the edits just set the
    // flag.
    if (modified && manager) {
        manager->updateMenuShortcuts();
        manager->refreshMacroMenus();
    }
    if (presetController)
        presetController->decRef();
}

// The order matters: the first half still asks the views for their viewers and trees, so it has to
// detach everything before the second half drops the references that keep those views alive.
void GCommandEditController::forgetViews()
{
    if (GTreeViewer* viewer = getCommandViewer())
        viewer->removeDependent(this);
    // A name still being typed ends with the dialog.
    for (GTreeViewer* viewer : { getCommandViewer(), getMacroViewer() }) {
        if (viewer && viewer->getEditControl())
            viewer->setEditControl(nullptr);
        // Notices still waiting would reach views that are gone.
        if (viewer && gDependencies) {
            gDependencies->cancelDeferred(viewer);
            gDependencies->cancelDeferred(viewer->getTree());
        }
    }
    if (keyInput)
        keyInput->removeDependent(this);
    // The informer was given a pointer to this controller when it was created. It is cleared so
    // that an informer that lives longer cannot call back into a deleted controller.
    if (macroInformer)
        macroInformer->setController(nullptr);
    // The controller holds one reference to each view it keeps, so the views
    // it asks about never outlive their pointers here.
    auto drop = [](auto*& view) {
        if (view)
            view->release();
        view = nullptr;
    };
    drop(commandTree);
    drop(macroView);
    drop(keyList);
    drop(alternateSetList);
    drop(keyInput);
    drop(macroControls);
    drop(showMacrosView);
    // These three are plain pointers without a reference of their own. They rely on the views
    // released above, so they are cleared together with them.
    macroControlsParent = nullptr;
    commandInformer = nullptr;
    macroInformer = nullptr;
}

// Ties each value's name, by which findValue looks it up, to the tag dispatchValue switches on. A
// new button therefore needs a row in this table and a case there.
void GCommandEditController::addValues()
{
    static constexpr struct
    {
        const char* name;
        int32_t tag;
    } buttons[] = { { "ok", kOk },
                    { "resetAll", kResetAll },
                    { "resetCurrent", kResetCurrent },
                    { "showMacros", kShowMacros },
                    { "newMacro", kNewMacro },
                    { "deleteMacro", kDeleteMacro },
                    { "addToMacro", kAddToMacro },
                    { "expandAll", kExpandAll },
                    { "collapseAll", kCollapseAll },
                    { "removeKeyCommand", kRemoveKeyCommand },
                    { "assignKeyCommand", kAssignKeyCommand },
                    { "findCommandFromKey", kFindCommandFromKey },
                    { "search", kSearch },
                    { "storageFilter", kStorageFilter },
                    { "importKeyFile", kImportKeyFile },
                    { "storeAlternateSet", kStoreAlternateSet },
                    { "deleteAlternateSet", kDeleteAlternateSet },
                    { "loadAlternateSet", kLoadAlternateSet } };
    for (const auto& b : buttons)
        values.addIntValue(0, 1, this, b.tag, b.name);
    values.addStringValue(this, kSearchText, "searchText");
    values.addStringValue(this, kAssignedCommand, "assignedCommand");
}

CmObject* GCommandEditController::findValue(const char* name, int32_t)
{
    return values.findValue(name);
}

GTreeViewer* GCommandEditController::getCommandViewer() const
{
    return keyEditViewerOf(commandTree);
}

GTreeViewer* GCommandEditController::getMacroViewer() const
{
    return keyEditViewerOf(macroView);
}

const char* GCommandEditController::getAssignedCommandText()
{
    FTypes::String text;
    values.toStringOf(kAssignedCommand, text);
    // The text is kept in a member because the returned pointer has to outlive the local string.
    // It stays valid until the next call or the end of the controller.
    assignedText = text.text() ? text.text() : "";
    return assignedText.c_str();
}

// Empty when there is no key input; callers also take an empty text to mean that no key has been
// entered.
std::string GCommandEditController::keyInputText() const
{
    if (!keyInput)
        return {};
    return commandeditcontroller::keyEditKeyText(keyInput->getKey());
}

// Joins the translated category and the command's title. A command the manager does not know falls
// back to its raw name, so an unknown "Foo" in "File" reads as the translated "File" followed by "
// - Foo".
std::string GCommandEditController::commandDisplayName(const char* category, const char* name) const
{
    GCommand* command = manager ? manager->findCommand(category, name) : nullptr;
    return commandeditcontroller::keyEditCategoryTitle(category) + " - " + (command ? command->getTitle() : (name ? name : ""));
}

void GCommandEditController::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    // This test is what makes the static_cast to UValue at the end valid; senders of other kinds
    // are handled here and do not reach dispatchValue.
    if (!sender->isKindOf("UValue")) {
        if (sender == getCommandViewer()) {
            fillKeyList();
        } else if (keyInput && sender == keyInput) {
            std::string text = keyInputText();
            GKeyCommand* binding = !text.empty() && manager ? manager->findKeyCommand(keyInput->getKey()) : nullptr;
            // A binding can name a command the manager cannot find. The key then counts as
            // unassigned and the text is cleared, just as for a key without a binding.
            if (binding && manager->findCommand(binding->getCategory(), binding->getCommandName()))
                values.fromStringOf(kAssignedCommand,
                                    commandDisplayName(binding->getCategory(), binding->getCommandName()).c_str());
            else
                values.fromStringOf(kAssignedCommand, "");
        } else if (auto* macro = cmCast<GMacroCommand>(sender)) {
            // Macros are listed in the command tree as well as in the macro tree, so the command
            // tree's entry is refreshed when a macro reports a change.
            if (commandInformer)
                commandInformer->updateEntry(macro, true, false);
        }
        return;
    }
    (void)message;
    dispatchValue(static_cast<UValue*>(sender));
}

void GCommandEditController::dispatchValue(UValue* value)
{
    // A value also reports its change back to zero. The cases that test pressed ignore that second
    // report, so one click acts once.
    const bool pressed = value->getValue() != 0;
    switch (value->getTag()) {
    case kOk:
        closeDialog(value);
        saveKeyCommands();
        break;
    case kResetAll:
        // The dialog returns 1 for its first button, the confirming one. Any other answer leaves
        // the bindings as they are.
        if (pressed
            && UAlert::ask(translateLiteral("Do you want to reset all key commands?"), translateLiteral("Reset All"),
                           translateLiteral("Cancel"))
                   == 1) {
            manager->resetKeyCommands();
            bindingsChanged(true);
        }
        break;
    case kResetCurrent:
        if (pressed)
            resetCurrentCommand();
        break;
    case kShowMacros:
        // The new state comes from whether the controls have a parent now, not from the button's
        // value, so the two cannot drift apart. Hidden controls have no parent, which gives true
        // and shows them; without controls the call returns at once.
        showMacroControls(macroControls && !macroControls->getParent());
        break;
    case kNewMacro:
        if (pressed)
            newMacro();
        break;
    case kDeleteMacro:
        if (pressed)
            deleteFromMacro();
        break;
    case kAddToMacro:
        if (pressed)
            addToMacro();
        break;
    case kExpandAll:
    case kCollapseAll:
        // One branch serves both buttons: comparing the tag yields true for expanding and false
        // for collapsing. The viewer is measured again before it is redrawn because the number of
        // open rows has changed.
        if (pressed && commandInformer && commandInformer->getTree()) {
            commandInformer->getTree()->expandAll(value->getTag() == kExpandAll);
            if (GTreeViewer* viewer = getCommandViewer()) {
                FTypes::Rect content;
                viewer->computeContentSize(content);
                viewer->redraw();
            }
        }
        break;
    case kRemoveKeyCommand:
        if (pressed)
            removeSelectedKey();
        break;
    case kAssignKeyCommand:
        if (pressed)
            assignKey();
        break;
    case kFindCommandFromKey:
        if (pressed && keyInput)
            findCommandFromKey();
        break;
    case kSearch:
    case kSearchText:
        // A change of the search text is not a button press, so its tag alone is enough to start
        // the search. An empty text is turned away inside searchNext.
        if (pressed || value->getTag() == kSearchText)
            searchNext();
        break;
    case kStorageFilter:
        setStorageFilter(value->getValue() > 0);
        break;
    case kImportKeyFile:
        // The order of the tests matters: the import needs a manager, and the views are rebuilt
        // just when the import reports success.
        if (pressed && manager && importKeyCommandFile(*manager))
            bindingsChanged(true);
        break;
    case kStoreAlternateSet:
        if (pressed)
            storeAlternateSet();
        break;
    case kDeleteAlternateSet:
        if (pressed)
            deleteAlternateSet();
        break;
    case kLoadAlternateSet:
        if (pressed)
            loadAlternateSet();
        break;
    default:
        break;
    }
}

int32_t GCommandEditController::notify(FMessage* message)
{
    if (!message)
        return 0;
    // The whole tree is loaded before the selection is restored. gLastCommand holds the command
    // that had the focus when the dialog was last closed.
    if (message->isName("Before Open")) {
        fillAlternateSetList();
        if (commandInformer && commandInformer->getTree())
            commandInformer->getTree()->loadAll();
        selectCommand(gLastCommand.getCategory(), gLastCommand.getName());
        return 0;
    }
    if (message->isName("Before Close")) {
        // Has to be read before forgetViews, since the selection is found through the command
        // viewer. The command is copied rather than pointed to, so it can be looked up again by
        // category and name.
        if (GCommand* command = getSelectedCommand())
            gLastCommand.copyFrom(*command);
        forgetViews();
        return 1;
    }
    if (message->isName("MsgWindowSized")) {
        auto* window = cmCast<UWindow>(message->getObject("Window"));
        CmObject* oldSize = message->getObject("OldSize");
        auto* old = dynamic_cast<URect*>(oldSize);
        // Hidden macro controls have no parent that could lay them out, so their frame is adjusted
        // here by hand. Otherwise they would come back with the position and size from before the
        // window was resized.
        if (window && old && macroControls && !macroControls->getParent()) {
            const auto* subviews = window->getSubviews();
            UView* first = subviews && !subviews->empty() ? subviews->front() : nullptr;
            // If the window's first subview has no attachment it does not follow the window, and
            // the hidden controls then keep their frame too.
            if (first && first->getAttachment()) {
                const FTypes::Rect& before = *old;
                int32_t dw = window->getWidth() - before.getWidth();
                int32_t dh = window->getHeight() - before.getHeight();
                int16_t a = macroControls->getAttachment();
                URect f = macroControls->getFrame();
                // With the window growing from 400 to 450, dw is 50. Controls attached to the
                // right alone move both edges by 50; attached to both sides, just the right edge
                // moves and they become 50 wider. Bottom and top work the same way with dh.
                if (a & UView::kAttachRight) {
                    f.right += dw;
                    if (!(a & UView::kAttachLeft))
                        f.left += dw;
                }
                if (a & UView::kAttachBottom) {
                    f.bottom += dh;
                    if (!(a & UView::kAttachTop))
                        f.top += dh;
                }
                if (f != macroControls->getFrame())
                    macroControls->setFrame(f, false);
            }
        }
        return 1;
    }
    if (message->isName("Interpret")) {
        // The action that names this dialog, "Key Commands" in "File", closes it when it arrives
        // while the dialog is open. Other actions are left alone with 0.
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (action && commandNamesEqual(action->getCategory(), "File")
            && commandNamesEqual(action->getName(), "Key Commands")) {
            closeDialog(nullptr);
            return 1;
        }
    }
    return 0;
}

// Makes the views that the template names but does not build itself; an unknown name gives null.
// Each view gets one extra reference for the controller, which forgetViews releases, while the
// creating reference goes to the caller.
UView* GCommandEditController::createControl(FViewNode* node, CmObject*)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    const char* name = builder ? builder->getNodeName(node) : nullptr;
    if (!name || !manager)
        return nullptr;
    const FTypes::Rect frame = node->getRect();
    if (!strcmp(name, "commandTree")) {
        auto* tree = new GTree(nullptr, manager, GTree::kSortsEntries | GTree::kRetainsObjects);
        auto* informer = new GCommandInformer(tree, manager, GTreeInformer::kNoRename | GTreeInformer::kNoMove);
        // The store column starts hidden. In that state collectStoredKeyCommands saves everything
        // instead of just the checked commands.
        informer->setStoreHidden(true);
        auto* view = new GTreeView(frame, informer,
                                   GTreeViewerBase::kShowLeaves | GTreeViewerBase::kHideRoot
                                       | GTreeViewerBase::kHeader,
                                   0x13, 16);
        commandInformer = informer;
        commandTree = view;
        view->incRef();
        if (GTreeViewer* viewer = view->getTreeViewer())
            viewer->addDependent(this);
        tree->getRoot()->setFlags(GTreeEntry::kExpanded, false);
        tree->expandEntry(tree->getRoot(), true);
        // The view now holds the informer and the informer the tree, so the creating references
        // end here. commandInformer remains a plain pointer, good for as long as the view lives.
        informer->decRef();
        tree->decRef();
        return view;
    }
    if (!strcmp(name, "keyList")) {
        keyList = new UStringList(frame, 0x180012, 0, translateLiteral("Keys"));
        keyList->setTarget(this, kKeyListTag);
        keyList->incRef();
        return keyList;
    }
    if (!strcmp(name, "keyInput")) {
        keyInput = new UKeyCodeEdit(frame, 1);
        keyInput->setFocusable(true);
        keyInput->addDependent(this);
        keyInput->incRef();
        return keyInput;
    }
    if (!strcmp(name, "macroView")) {
        // Unlike the command tree, this one is not sorted. addToMacro and deleteFromMacro count
        // sibling entries to find a step's position, so the entries must stand in the order of the
        // macro's steps.
        auto* tree = new GTree(nullptr, manager, GTree::kRetainsObjects);
        auto* informer = new GMacroCommandInformer(tree, manager, this, GTreeInformer::kNoMove);
        auto* view = new GTreeView(frame, informer, GTreeViewerBase::kShowLeaves | GTreeViewerBase::kHideRoot, 0x13,
                                   16);
        view->setName(translateLiteral("Macros"));
        macroInformer = informer;
        macroView = view;
        view->incRef();
        tree->expandEntry(tree->getRoot(), true);
        informer->decRef();
        tree->decRef();
        return view;
    }
    if (!strcmp(name, "altKeySetList")) {
        alternateSetList = new UStringList(frame, 0x180012, 0, translateLiteral("Alternative Key Sets"));
        alternateSetList->incRef();
        return alternateSetList;
    }
    return nullptr;
}

// Catches the two views that the template builds itself. The controller keeps a reference to each,
// so the macro controls survive while they are hidden and have no parent.
UView* GCommandEditController::viewCreated(UView* view, FViewNode* node)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    const char* name = builder ? builder->getNodeName(node) : nullptr;
    UView** slot = nullptr;
    if (name && !strcmp(name, "showMacros"))
        slot = &showMacrosView;
    else if (name && !strcmp(name, "macroControls"))
        slot = &macroControls;
    // If the same view is reported twice no second reference is taken; a different view replaces
    // the old one, whose reference is released first.
    if (slot && *slot != view) {
        if (*slot)
            (*slot)->release();
        *slot = view;
        view->incRef();
    }
    return view;
}

void GCommandEditController::templateBuilt(UView*, FViewNode*)
{
    if (macroControls && macroControls->getParent()) {
        // The parent has to be noted before the controls are hidden, because afterwards they no
        // longer know it and could not be put back. The dialog thus starts with the macro controls
        // hidden.
        macroControlsParent = macroControls->getParent();
        showMacroControls(false);
    }
}

IController* GCommandEditController::getController(const char* name)
{
    if (!name || strcmp(name, "Preset") != 0)
        return nullptr;
    // Created on the first request and kept until the destructor drops it, so later requests get
    // the same object. The list's reference is released once the value has been built on it.
    if (!presetController) {
        FPresetList* list = getPresetPool()->findList(kPresetList, 2);
        auto* value = new UPresetListValue(manager, list, this);
        list->releaseList();
        presetController = new UPresetController(value);
    }
    return presetController;
}

bool GCommandEditController::checkCondition(const char* term)
{
    return term && !strcmp(term, "macroCommands") && manager && manager->areMacrosEnabled();
}

// Returns a new list whose reference passes to the caller, or null when there is nothing to store,
// for example when the store column is shown and no command is checked.
CmObject* GCommandEditController::makePreset(void*)
{
    auto* list = new FAttributes;
    if (!collectStoredKeyCommands(*list)) {
        list->decRef();
        return nullptr;
    }
    return list;
}

int32_t GCommandEditController::applyPreset(void*, CmObject* preset)
{
    if (auto* list = cmCast<FAttributes>(preset)) {
        // The trees are rebuilt as well, because the loaded attributes can bring macros in
        // addition to bindings. Objects of another kind are ignored.
        manager->loadAttributes(*list);
        bindingsChanged(true);
    }
    return 0;
}

// Key bindings.

GCommand* GCommandEditController::getSelectedCommand() const
{
    // Null without a viewer, without a focus, and also when the focus is on a category, whose
    // object is no command. Callers rely on this null to do nothing.
    GTreeViewer* viewer = getCommandViewer();
    GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr;
    return focus ? cmCast<GCommand>(focus->getObject()) : nullptr;
}

void GCommandEditController::fillKeyList()
{
    if (!keyList)
        return;
    // Emptied first, so the list stays blank when no command is selected. The rows hold the
    // display text of the keys, which assignKey compares with and removeSelectedKey parses.
    keyList->removeAllStrings();
    if (GCommand* command = getSelectedCommand()) {
        CmLinkedList bindings;
        manager->getKeyCommands(command->getCategory(), command->getName(), bindings);
        for (int32_t i = 0; i < bindings.getCount(); i++)
            keyList->addString(commandeditcontroller::keyEditKeyText(static_cast<GKeyCommand*>(bindings.at(i))->getKey()).c_str());
        bindings.removeAll();
    }
    keyList->makeCellVisible(0, 0);
}

// Brings all views in line after the manager has changed. Pass true when commands or macros may
// have changed too, as after a reset, an import or a loaded set; a single binding needs no new
// trees. The key input is treated as if it had changed, so the text naming the assigned command is
// looked up again.
void GCommandEditController::bindingsChanged(bool rebuild)
{
    if (rebuild)
        rebuildTrees();
    modified = true;
    if (GTreeViewer* viewer = getCommandViewer())
        viewer->redraw();
    fillKeyList();
    if (keyInput)
        update(keyInput, 0);
}

void GCommandEditController::assignKey()
{
    GCommand* command = getSelectedCommand();
    if (!keyList || !keyInput || !command)
        return;
    std::string text = keyInputText();
    if (text.empty())
        return;
    // The selected command already has this key, so there is nothing to do and no question to ask.
    for (int32_t row = 0; row < keyList->getCount(); row++)
        if (text == keyList->getString(row))
            return;
    UKeyCode key = keyInput->getKey();
    // A key belongs to one command at a time, so an existing binding is removed before the new one
    // is added. The user is asked just when the owner is a command the manager can find; a binding
    // to an unknown command is replaced silently.
    if (GKeyCommand* binding = manager->findKeyCommand(key)) {
        GCommand* other = manager->findCommand(binding->getCategory(), binding->getCommandName());
        if (other) {
            std::string format = translateLiteral(
                "\"%s\" is already used as key command by \"%s->%s\".\nDo you want to reassign this existing key command?");
            std::string category = commandeditcontroller::keyEditCategoryTitle(other->getCategory());
            // The three placeholders count in format.size(), so the buffer has six characters more
            // than the finished text and its terminator need. A translation must keep the three %s
            // in this order: key, category, title.
            std::vector<char> message(format.size() + text.size() + category.size() + strlen(other->getTitle()) + 1);
            snprintf(message.data(), message.size(), format.c_str(), text.c_str(), category.c_str(), other->getTitle());
            if (UAlert::show(message.data(), translateLiteral("Assign"), translateLiteral("Cancel")) != 1)
                return;
        }
        manager->removeKeyCommand(key);
    }
    manager->addKeyCommand(command->getCategory(), command->getName(), key);
    bindingsChanged(false);
}

void GCommandEditController::removeSelectedKey()
{
    int32_t row = keyList ? keyList->getSelectedIndex() : -1;
    if (row < 0)
        return;
    // Copied, because the row is removed below while the text is still needed for the comparison
    // with the key input.
    std::string text = keyList->getString(row) ? keyList->getString(row) : "";
    std::string format = translateLiteral("Do you want to remove this key command\n\"%s\" ?");
    std::vector<char> message(format.size() + text.size() + 1);
    snprintf(message.data(), message.size(), format.c_str(), text.c_str());
    if (UAlert::ask(message.data(), translateLiteral("Remove"), translateLiteral("Cancel")) != 1)
        return;
    UKeyCode key;
    key.parse(text.c_str(), true);
    // If the manager does not remove the binding, the row stays, so the list keeps matching the
    // manager.
    if (!manager->removeKeyCommand(key))
        return;
    keyList->removeString(row);
    modified = true;
    if (GTreeViewer* viewer = getCommandViewer())
        viewer->redraw();
    // When the key input still shows the removed key it is emptied too. Its change notice comes
    // back through update, which clears the text naming the assigned command.
    if (keyInput && keyInputText() == text) {
        keyInput->setKey(UKeyCode());
        keyInput->getValue()->fromString("");
        keyInput->changed(kChanged);
    }
}

void GCommandEditController::resetCurrentCommand()
{
    GCommand* command = getSelectedCommand();
    if (!command)
        return;
    // Drops all bindings of the command, then adds the keys the command itself carries. A command
    // that carries none ends up without a key.
    manager->removeKeyCommands(command->getCategory(), command->getName());
    for (int32_t i = 0; i < command->getKeyCount(); i++) {
        UKeyCode key = command->getKey(i);
        // One of these keys may belong to another command by now. It is taken away there without
        // asking, since a key may have just one owner.
        manager->removeKeyCommand(key);
        manager->addKeyCommand(command->getCategory(), command->getName(), key);
    }
    bindingsChanged(false);
}

void GCommandEditController::findCommandFromKey()
{
    if (!keyInput || keyInputText().empty())
        return;
    if (GKeyCommand* binding = manager->findKeyCommand(keyInput->getKey()))
        selectCommand(binding->getCategory(), binding->getCommandName());
}

// Moves the focus to the command and shows its keys. Returns false, with the focus unchanged, when
// the command is unknown, the views do not exist or no entry can be found.
bool GCommandEditController::selectCommand(const char* category, const char* name)
{
    GCommand* command = manager ? manager->findCommand(category, name) : nullptr;
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    GTreeViewer* viewer = getCommandViewer();
    if (!command || !tree || !viewer)
        return false;
    GTreeEntry* entry = tree->findEntryByObject(command);
    if (!entry) {
        // Not loaded yet: the category's entry loads its commands.
        if (GTreeEntry* parent = tree->findEntryByObject(manager->findCategory(category))) {
            tree->loadChildren(parent);
            entry = tree->findEntryByObject(command);
        }
    }
    if (!entry)
        return false;
    viewer->setFocusEntry(entry, true, true);
    fillKeyList();
    return true;
}

void GCommandEditController::searchNext()
{
    FTypes::String text;
    values.toStringOf(kSearchText, text);
    if (!text.text() || !*text.text())
        return;
    CmRegularExpression pattern(keyEditWildcard(text.text()).c_str());
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    if (!tree)
        return;
    // The iterator walks the entries that exist, so categories that were not opened yet have to be
    // loaded or their commands would be missed.
    tree->loadAll();
    GCommand* start = getSelectedCommand();
    GCommand* found = nullptr;
    // The first pass tests what follows the selected command, the second starts again at the top.
    // With A, B, C, D and C selected the order is D, A, B, C, so the selected command itself is
    // tested last.
    for (int32_t pass = 0; pass < 2 && !found; pass++) {
        bool passedStart = pass == 1 || !start;
        const char* previousCategory = nullptr;
        GTreeIterator it(tree, 9);
        while (GTreeEntry* e = it.current()) {
            // Advanced before the entry is looked at, so that each continue below still moves on.
            it.next();
            auto* command = cmCast<GCommand>(e->getObject());
            if (!command)
                continue;
            if (!passedStart) {
                if (command == start)
                    passedStart = true;
                continue;
            }
            bool match = pattern.match(command->getTitle());
            // The category title is tested for the first command looked at in a pass and wherever
            // the category changes, not for each command in a row. A search for a category's name
            // can thus land on a command whose own title does not match.
            if (!previousCategory || !commandNamesEqual(previousCategory, command->getCategory()))
                match = match || pattern.match(commandeditcontroller::keyEditCategoryTitle(command->getCategory()).c_str());
            previousCategory = command->getCategory();
            if (match) {
                found = command;
                break;
            }
        }
        // Without a selection the first pass has covered the whole tree, and a second would repeat
        // it.
        if (!start)
            break;
    }
    if (found)
        selectCommand(found->getCategory(), found->getName());
}

void GCommandEditController::showMacroControls(bool show)
{
    if (!macroControls)
        return;
    bool shown = macroControls->getParent() != nullptr;
    if (shown != show && macroControlsParent) {
        UScheme* scheme = UScheme::getDialogScheme();
        int32_t gap = scheme ? scheme->getMetric(0) : 8;
        // Controls 120 high with a gap of 8 take 128 units: the views grow by 128 on showing and
        // shrink by 128 on hiding. If the removal fails room becomes 0, so nothing is resized.
        int32_t room = macroControls->getHeight() + gap;
        // The parent holds a reference of its own while they are shown.
        if (show) {
            macroControls->incRef();
            macroControlsParent->addViewPushing(macroControls, gap, UView::kPushDown);
        } else if (macroControlsParent->removeViewClosingGap(macroControls, gap, UView::kPushDown)) {
            macroControls->release();
        } else {
            room = 0;
        }
        // The dialog and the template's view grow or shrink by the controls'
        // room; the views inside stay where the push left them.
        // While the template is being built it has no dialog yet.
        UView* top = macroControlsParent->getParent();
        // The resizing applies when the parent sits directly in the dialog or, before there is a
        // dialog, when the parent has no parent itself. With deeper nesting the frames are left
        // alone.
        if (room && (dialog ? top == dialog : !top)) {
            int32_t d = show ? room : -room;
            for (UView* v : { top, macroControlsParent }) {
                if (!v)
                    continue;
                v->setNoChildLayout(true);
                FTypes::Rect f = v->getFrame();
                f.bottom += d;
                v->setFrame(f, v == dialog);
                v->setNoChildLayout(false);
            }
        }
    }
    // Done even when the visibility did not change, so the button's title matches the requested
    // state after each call.
    if (showMacrosView) {
        // A button shows its name as its title.
        showMacrosView->setName(translateLiteral(show ? "Hide Macros" : "Show Macros"));
        showMacrosView->invalidate();
    }
}

// Trees and macros.

void GCommandEditController::rebuildTrees()
{
    modified = true;
    UWindow* window = dialog;
    // Updates are held back while both trees change. The earlier state is put back at the end, so
    // a caller that had already deferred them finds them still deferred.
    bool wasDeferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    if (macroInformer && macroInformer->getTree())
        macroInformer->updateEntry(macroInformer->getTree()->getRoot(), false, true);
    if (commandInformer && commandInformer->getTree()) {
        GTree* tree = commandInformer->getTree();
        GCommandCategory* macros = manager->findCategory("Macro");
        GTreeEntry* entry = macros ? tree->findEntryByObject(macros) : nullptr;
        // If the tree has an entry for the "Macro" category just that branch is updated. Without
        // one, for instance when the category does not exist, the update starts from the root.
        commandInformer->updateEntry(entry ? entry : tree->getRoot(), false, true);
    }
    for (GTreeViewer* viewer : { getCommandViewer(), getMacroViewer() })
        if (viewer) {
            FTypes::Rect content;
            viewer->computeContentSize(content);
            viewer->invalidate();
        }
    if (window) {
        window->setUpdateDeferred(wasDeferred);
        window->invalidate();
    }
}

void GCommandEditController::newMacro()
{
    // A macro without steps blocks the creation of another, so repeated presses do not pile up
    // empty macros.
    if (GCommandCategory* category = manager->findCategory("Macro"))
        for (int32_t i = 0; i < category->getCount(); i++)
            if (auto* macro = cmCast<GMacroCommand>(category->at(i)); macro && macro->countSteps() == 0)
                return;
    GMacroCommand* macro = manager->createMacro(kNewMacroName, nullptr);
    if (!macro)
        return;
    // The new macro has no entry until the trees are rebuilt, so this must come before the search
    // for it. Its name is then opened for editing at once.
    rebuildTrees();
    GTreeViewer* viewer = getMacroViewer();
    GTree* tree = macroInformer ? macroInformer->getTree() : nullptr;
    if (viewer && tree)
        if (GTreeEntry* entry = tree->findEntryByObject(macro)) {
            viewer->setFocusEntry(entry, false, true);
            viewer->editFocus();
        }
}

void GCommandEditController::addToMacro()
{
    GTreeViewer* viewer = getMacroViewer();
    GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr;
    if (!focus || !focus->getObject())
        return;
    GMacroCommand* target = cmCast<GMacroCommand>(focus->getObject());
    // Stays -1 to append to the focused macro. If a step has the focus, it becomes that step's
    // index and the new step goes in before it.
    int32_t insertAt = -1;
    GTreeEntry* parent = focus->getParentEntry();
    // The tree's root stands for the manager, so a macro whose parent is something else is not a
    // top-level entry.
    if (target && parent && parent->getObject() != manager) {
        // A macro among another macro's steps counts as a step.
        target = nullptr;
    }
    if (!target) {
        auto* parentMacro = parent ? cmCast<GMacroCommand>(parent->getObject()) : nullptr;
        if (!cmCast<GCommand>(focus->getObject()) || !parentMacro)
            return;
        target = parentMacro;
        insertAt = 0;
        // Counts the entries before the focused one: with the third step focused the index is 2.
        for (GTreeEntry* e = parent->firstChild(); e && e != focus; e = e->nextSibling())
            insertAt++;
    }
    GCommand* source = getSelectedCommand();
    // Without a selected command there is nothing to add, and a macro is not added to itself.
    if (!source || source == target)
        return;
    if (!GMacroCommand::isAllowedInMacro(source->getCategory(), source->getName())) {
        UAlert::show(translateLiteral("This command is not allowed to be used in a macro!"));
        return;
    }
    modified = true;
    if (insertAt < 0)
        target->addStep(source);
    else
        target->insertStep(insertAt, source);
    GTree* tree = macroInformer->getTree();
    GTreeEntry* macroEntry = tree->findEntryByObject(target);
    // A macro can also appear as a step of another macro, and the search by object may return that
    // entry. The one needed is the entry directly below the root, which the loop then looks for.
    if (macroEntry && macroEntry->getParentEntry() != tree->getRoot())
        macroEntry = nullptr;
    if (!macroEntry)
        for (GTreeEntry* e = tree->getRoot()->firstChild(); e; e = e->nextSibling())
            if (e->getObject() == target)
                macroEntry = e;
    if (!macroEntry)
        return;
    macroInformer->updateEntry(macroEntry, true, true);
    // An appended step is made visible by opening the macro, while an inserted one gets the focus.
    // Inserting A at X and then B therefore gives B, A, X, because the second insertion starts
    // from A.
    if (insertAt < 0) {
        if (!macroEntry->hasFlag(GTreeEntry::kExpanded)) {
            tree->expandEntry(macroEntry, true);
            FTypes::Rect content;
            viewer->computeContentSize(content);
            viewer->redraw();
        }
    } else if (GTreeEntry* inserted = macroEntry->childAt(insertAt)) {
        viewer->setFocusEntry(inserted, false, true);
    }
}

void GCommandEditController::deleteFromMacro()
{
    GTreeViewer* viewer = getMacroViewer();
    GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr;
    GTreeEntry* parent = focus ? focus->getParentEntry() : nullptr;
    if (!focus || !focus->getObject() || !parent)
        return;
    GTree* tree = macroInformer->getTree();
    // The focus goes to the next entry, else to the previous one, else to the macro the step
    // belongs to. For the last remaining top-level macro it becomes null. It is moved before the
    // removal so that the viewer does not keep an entry that is gone.
    GTreeEntry* next = focus->nextSibling();
    if (!next)
        next = focus->previousSibling();
    if (!next && parent != tree->getRoot())
        next = parent;
    viewer->setFocusEntry(next, false, true);
    auto* parentMacro = cmCast<GMacroCommand>(parent->getObject());
    auto* command = cmCast<GCommand>(focus->getObject());
    // An entry below a macro is a step, even if it is a macro itself: it is taken out of the
    // parent and the command lives on. Just a top-level macro is removed from the manager.
    if (command && parentMacro) {
        // The position must be counted while the entry is still among its siblings, since
        // removeStepAt needs the index from before the removal.
        int32_t position = 0;
        for (GTreeEntry* e = parent->firstChild(); e && e != focus; e = e->nextSibling())
            position++;
        tree->removeEntry(focus);
        tree->deferChanged(1);
        parentMacro->removeStepAt(position);
        modified = true;
    } else if (auto* macro = cmCast<GMacroCommand>(focus->getObject())) {
        // Copied because the macro owns the string and may be destroyed during the call that is
        // given the name.
        std::string name = macro->getName();
        manager->removeCommand("Macro", name.c_str());
        rebuildTrees();
    }
}

void GCommandEditController::setStorageFilter(bool show)
{
    if (!commandTree || !commandInformer)
        return;
    UWindow* window = dialog;
    bool wasDeferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    // Set before the columns are described, so that the description matches the new state. The
    // view then receives the new columns and the local reference is dropped.
    commandInformer->setStoreHidden(!show);
    auto* columns = new UColumnList(3);
    commandInformer->describeColumns(nullptr, *columns, false);
    if (GTreeViewer* viewer = getCommandViewer())
        viewer->setStyleBits(GTreeViewerBase::kColumnLines | GTreeViewerBase::kRowLines, show);
    commandTree->setColumns(columns);
    columns->decRef();
    if (window) {
        window->setUpdateDeferred(wasDeferred);
        window->invalidate();
    }
}

// Alternate sets and presets.

bool GCommandEditController::collectStoredKeyCommands(FAttributes& list)
{
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    // With the store column hidden the user cannot choose, so the manager writes everything. With
    // the column shown, the code below collects just the checked commands.
    if (!tree || commandInformer->isStoreHidden())
        return manager->storeAttributes(list);
    FAttributes* category = nullptr;
    std::string categoryName;
    std::vector<GMacroCommand*> macros;
    bool wrote = false;
    GTreeIterator it(tree, 9);
    while (GTreeEntry* e = it.current()) {
        it.next();
        auto* command = cmCast<GCommand>(e->getObject());
        if (!command || !e->hasFlag(GTreeEntry::kChecked))
            continue;
        // Starts a new group whenever the category differs from the last one, which relies on the
        // tree listing a category's commands together. The finished group is appended at that
        // moment; the last one has no successor and is appended after the loop.
        if (!category || !commandNamesEqual(categoryName.c_str(), command->getCategory())) {
            if (category)
                list.appendSubAttributes("Categories", category);
            category = new FAttributes;
            categoryName = command->getCategory();
            category->setString("Name", command->getCategory(), true);
        }
        auto* entry = new FAttributes;
        entry->setString("Name", command->getName(), true);
        CmLinkedList bindings;
        manager->getKeyCommands(command->getCategory(), command->getName(), bindings);
        std::vector<std::string> keys;
        for (int32_t i = 0; i < bindings.getCount(); i++) {
            FString text;
            static_cast<GKeyCommand*>(bindings.at(i))->getKey().toString(text, false);
            keys.push_back(text.text() ? text.text() : "");
        }
        bindings.removeAll();
        // One key is stored as a plain string, two or more as a list under the same name, and a
        // command without keys gets no "Key" at all.
        if (keys.size() == 1)
            entry->setString("Key", keys[0].c_str(), true);
        else
            for (const std::string& k : keys)
                entry->appendString("Key", k.c_str(), true);
        category->appendSubAttributes("Commands", entry);
        if (auto* macro = cmCast<GMacroCommand>(command))
            macros.push_back(macro);
        wrote = true;
    }
    // Nothing was checked, so there is no category to append either; callers discard the list on
    // false.
    if (!wrote)
        return false;
    list.appendSubAttributes("Categories", category);
    // A checked macro is written a second time with its steps, each as a category and name in
    // playing order, because its name alone would not say what it does. With macros disabled this
    // part is left out.
    if (!macros.empty() && manager->areMacrosEnabled()) {
        for (GMacroCommand* macro : macros) {
            auto* entry = new FAttributes;
            entry->setString("Name", macro->getName(), true);
            for (int32_t i = 0; i < macro->countSteps(); i++) {
                GCommand* step = macro->getStep(i);
                auto* s = new FAttributes;
                s->setString("Category", step->getCategory(), true);
                s->setString("Name", step->getName(), true);
                entry->appendSubAttributes("Commands", s);
            }
            list.appendSubAttributes("Macros", entry);
        }
    }
    return true;
}

std::string GCommandEditController::getAlternateFolder()
{
    return keyEditFolderOf(FNPath::kPreferencesFolder, false);
}

std::vector<std::string> GCommandEditController::listAlternateSets()
{
    std::vector<std::string> files;
    std::string folder = getAlternateFolder();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return files;
    for (const auto& item : fs::directory_iterator(folder, error))
        if (item.is_regular_file(error) && keyEditIsXmlName(item.path()))
            files.push_back(item.path().string());
    // The order in which a directory is read is unspecified. The rows of the set list and the
    // cycling index both count into this result, so it must come out the same each time for the
    // same files.
    std::sort(files.begin(), files.end());
    return files;
}

int32_t GCommandEditController::getAlternateSetIndex()
{
    return gAlternateSetIndex;
}

// Takes any value: loadNextAlternateSet goes back to 0 from an index past the end and returns
// false for a negative one.
void GCommandEditController::setAlternateSetIndex(int32_t index)
{
    gAlternateSetIndex = index;
}

void GCommandEditController::setNameAsker(NameAsker asker)
{
    gKeyEditNameAsker = asker ? asker : &keyEditAskName;
}

void GCommandEditController::setNoticeShower(NoticeShower shower)
{
    gKeyEditNotice = shower ? shower : &keyEditShowNotice;
}

void GCommandEditController::fillAlternateSetList()
{
    if (!alternateSetList)
        return;
    alternateSetList->removeAllStrings();
    // Rows follow the order of listAlternateSets, because deleting and loading use the row number
    // as an index into a fresh listing. Just the name without folder and extension is shown.
    for (const std::string& file : listAlternateSets())
        alternateSetList->addString(fs::path(file).stem().string().c_str());
}

void GCommandEditController::storeAlternateSet()
{
    std::string name;
    const char* title = translateLiteral("Name");
    if (!gKeyEditNameAsker(title, title, name))
        return;
    // A name that would leave the folder names no set.
    if (!isUsablePresetName(name.c_str()))
        return;
    auto* list = new FAttributes;
    // Collected before the folder is created, so nothing is written when there is nothing to
    // store.
    if (!collectStoredKeyCommands(*list)) {
        list->decRef();
        return;
    }
    std::string folder = keyEditFolderOf(FNPath::kPreferencesFolder, true);
    std::error_code error;
    if (!folder.empty())
        fs::create_directories(folder, error);
    // Cuts the last extension so that it is not doubled: "Live.xml" becomes "Live" and the file is
    // "Live.xml" again. A dot in first place is no extension and stays.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::string file = folder + "/" + name + ".xml";
    FNPath* temp = nullptr;
    FFileStream* stream = folder.empty() ? nullptr : openSaveStream(file.c_str(), temp);
    if (stream) {
        bool ok;
        {
            FXmlArchive archive(stream, true);
            ok = archive.write("KeyCommands", *list);
        }
        finishSaveStream(stream, temp, file.c_str(), ok);
    }
    list->decRef();
    fillAlternateSetList();
}

void GCommandEditController::deleteAlternateSet()
{
    int32_t row = alternateSetList ? alternateSetList->getSelectedIndex() : -1;
    // The folder is read again, so the row is checked against the files present now; some may have
    // gone since the list was filled.
    std::vector<std::string> sets = listAlternateSets();
    if (row < 0 || row >= int32_t(sets.size()))
        return;
    if (UAlert::ask(translateLiteral("Do you want to remove this key command set?"), translateLiteral("Remove"),
                    translateLiteral("Cancel"))
        != 1)
        return;
    std::error_code error;
    fs::remove(sets[size_t(row)], error);
    fillAlternateSetList();
}

void GCommandEditController::loadAlternateSet()
{
    int32_t row = alternateSetList ? alternateSetList->getSelectedIndex() : -1;
    std::vector<std::string> sets = listAlternateSets();
    if (row < 0 || row >= int32_t(sets.size()))
        return;
    // The trees and keys are refreshed just when the file could be read as a key-command tree.
    if (keyEditReadSet(manager, sets[size_t(row)]))
        bindingsChanged(true);
}

bool GCommandEditController::loadNextAlternateSet()
{
    std::vector<std::string> sets = listAlternateSets();
    // With 3 sets an index of 3, left over from when there were more, goes back to 0. No sets at
    // all, or a negative index, ends the call with false.
    if (gAlternateSetIndex < 0 || gAlternateSetIndex >= int32_t(sets.size())) {
        if (gAlternateSetIndex <= 0 || sets.empty())
            return false;
        gAlternateSetIndex = 0;
    }
    const std::string& file = sets[size_t(gAlternateSetIndex)];
    // Uses the global manager, since this static step runs without a controller and its views.
    if (keyEditReadSet(gCommandManager, file)) {
        std::string format = translateLiteral("'%s' Key Commands Loaded");
        std::string name = fs::path(file).stem().string();
        std::vector<char> text(format.size() + name.size() + 1);
        snprintf(text.data(), text.size(), format.c_str(), name.c_str());
        gKeyEditNotice(text.data(), 1400);
        // Moves on after a successful read and wraps at the end: with 3 sets the index runs 0, 1,
        // 2 and then 0 again.
        gAlternateSetIndex = gAlternateSetIndex + 1 >= int32_t(sets.size()) ? 0 : gAlternateSetIndex + 1;
    }
    return true;
}

bool GCommandEditController::installAlternateSets()
{
    std::string user = keyEditFolderOf(FNPath::kPreferencesFolder, false);
    std::string bundle = keyEditFolderOf(FNPath::kContentsFolder, false);
    std::error_code error;
    // The sets are copied just while the user's folder does not exist. Once it does, changed or
    // deleted sets are left as the user has them, even if the folder is empty.
    if (user.empty() || bundle.empty() || fs::exists(user, error) || !fs::is_directory(bundle, error))
        return true;
    fs::create_directories(user, error);
    fs::copy(bundle, user, fs::copy_options::recursive, error);
    // True regardless of whether anything was copied, so a missing bundle folder or a failed copy
    // is not reported to the initializer.
    return true;
}
