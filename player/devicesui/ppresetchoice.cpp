/*
 * Shows a device's preset choice and opens either a popup menu or a tree browser to change it.
 * openChoice() picks the browser for banks that are large or have sub-banks, and the menu
 * otherwise. The menu path walks the bank twice with fillPresetMenu(), once to number the items
 * and once to find and load the chosen number. The browser path builds a template with this
 * control as controller, whose createControl() and viewCreated() supply the tree and connect the
 * filter field. Both paths work on the node found by getPresetNode().
 */
#include "player/devicesui/ppresetchoice.h"

#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/upopupwindow.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"
#include "player/devicesui/ppresetinformer.h"

#include <algorithm>
#include <string>

CM_IMPLEMENT_CLASS(PPresetChoice, UValueBox)

namespace {
// Both hooks start as null; once set, they replace the built-in browser and the menu popup.
PPresetChoice::BrowserOpener gBrowserOpener = nullptr;
PPresetChoice::MenuPopper gMenuPopper = nullptr;

int32_t popPresetMenu(UMenu* menu, const FTypes::Point& where, int32_t currentTag)
{
    if (gMenuPopper)
        return gMenuPopper(menu, where, currentTag);
    int32_t tag = 0;
    // A dismissed menu gives 0, which cannot be mistaken for a preset because openChoice() numbers
    // them from 1.
    if (menu->popup(where, -1, &tag, currentTag) < 0)
        return 0;
    return tag;
}

// The node's own choice value wins; the bank's initial preset is used only if the node has none.
int32_t currentPresetOf(PDeviceNode* node, PPresetBank* bank)
{
    if (auto* choice = cmCast<UValue>(node ? node->getPresetChoiceValue() : nullptr))
        return choice->getValue();
    return bank ? bank->getInitialPreset(node) : 0;
}
} // namespace

// With a menu it adds items and returns false; with a null menu it counts the same way until
// runningTag meets chosenTag, applies that preset and returns true. Both passes must see the same
// bank and starting tag. Example from 1: a sub-bank with 3 presets takes tags 1 to 3 and the outer
// bank's own 2 presets take 4 and 5, so choosing 4 loads the outer bank's local preset 0.
bool fillPresetMenu(UMenu* menu, PPresetBank* bank, int32_t& runningTag, int32_t chosenTag, PDeviceNode* node,
                    int32_t& currentTag, UValue* value)
{
    if (!bank)
        return false;
    for (int32_t i = 0; i < bank->countSubBanks(); i++) {
        PPresetBank* sub = bank->getSubBank(i);
        if (!sub)
            continue;
        UMenu* subMenu = menu ? new UMenu(sub->getBankName()) : nullptr;
        bool found = fillPresetMenu(subMenu, sub, runningTag, chosenTag, node, currentTag, value);
        if (subMenu) {
            // A sub-bank without any entries gets no submenu.
            if (subMenu->countItems() > 0)
                menu->appendMenuItem(subMenu);
            else
                subMenu->release();
        }
        // The preset has been applied further down, so the outer levels stop counting.
        if (found)
            return true;
    }
    int32_t current = node ? currentPresetOf(node, bank) : -1;
    for (int32_t i = 0; i < bank->countPresets(); i++, runningTag++) {
        if (menu) {
            UMenuItem* item = menu->addItem(bank->getPresetName(i), runningTag);
            // The current preset is a global index while i counts within this bank, so i is
            // converted before comparing.
            if (item && node && globalIndexOfLocal(bank, i) == current) {
                item->setChecked(true);
                currentTag = runningTag;
            }
        } else if (runningTag == chosenTag) {
            // Loading belongs to the bank; it moves the node's choice too.
            if (node)
                bank->loadPreset(i, node);
            else if (value)
                value->setValueNotify(globalIndexOfLocal(bank, i));
            return true;
        }
    }
    return false;
}

PPresetChoice::PPresetChoice() = default;

PPresetChoice::PPresetChoice(const FTypes::Rect& frame, int32_t style, PDeviceNode* n)
    : UValueBox(frame, style, nullptr, nullptr, 0)
    , node(n)
{
    bindValue();
    setFocusable(false);
}

// Shares the informer with the original and takes a reference of its own, which the destructor
// gives back.
PPresetChoice::PPresetChoice(const PPresetChoice& other)
    : UValueBox(other)
    , IController()
    , node(other.node)
    , informer(other.informer)
    , treeClient(other.treeClient)
{
    if (informer)
        informer->incRef();
}

PPresetChoice::~PPresetChoice()
{
    if (informer)
        informer->release();
}

PPresetChoiceInformer* PPresetChoice::getInformer()
{
    // Made on first need. Without a bank it stays null, and the next call tries again.
    if (!informer) {
        PDeviceNode* presetNode = getPresetNode();
        PPresetBank* bank = presetNode ? presetNode->getPresetBank(0) : nullptr;
        if (bank)
            informer = new PPresetChoiceInformer(bank, presetNode);
    }
    return informer;
}

// Opens downwards if at least 0.3 of the screen height is free there, otherwise upwards at half
// height. On a screen 1000 high, y 600 leaves 400 and gives 600 to 1000; y 800 leaves only 200 and
// gives 282 to 782, which ends 18 above the point.
FTypes::Rect PPresetChoice::browserFrame(const FTypes::Point& where, int32_t screenHeight)
{
    auto half = int32_t(float(screenHeight) * 0.5f);
    auto third = int32_t(float(screenHeight) * 0.3f);
    int32_t below = screenHeight - where.y;
    int32_t room = std::min(half, below);
    if (room >= third)
        return FTypes::Rect(where.x, where.y, where.x + kBrowserWidth, where.y + room);
    int32_t top = where.y - half - 18;
    return FTypes::Rect(where.x, top, where.x + kBrowserWidth, top + half);
}

bool PPresetChoice::showBrowser(const FTypes::Point& where)
{
    PPresetChoiceInformer* browser = getInformer();
    if (!browser)
        return false;
    // The informer is kept between openings, so its tree is reloaded to pick up changes in the
    // bank.
    if (GTree* tree = browser->getTree(); tree && tree->getRoot())
        tree->reloadEntry(tree->getRoot());
    UTemplateBuilder* builder = UTemplateBuilder::get();
    UView* content = builder ? builder->buildTemplate(kBrowserTemplate, this) : nullptr;
    FTypes::Rect screen(0, 0, 1024, 768);
    if (gDesktop)
        gDesktop->getScreenRect(0, screen, false);
    FTypes::Rect frame = browserFrame(where, screen.getHeight());
    auto* popup = new UPopupWindow(frame, 0, kBrowserTemplate);
    if (content) {
        content->setFrame(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()), false);
        popup->addView(content);
    }
    browser->showActivePreset();
    popup->show();
    // treeClient is set in createControl(), so focus can go to the tree only after the template
    // was built.
    if (treeClient && gController)
        gController->setFocus(treeClient);
    if (UWindow* own = getWindow())
        own->addChildWindow(popup);
    return true;
}

UView* PPresetChoice::createControl(FViewNode* viewNode, CmObject*)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    const char* name = builder ? builder->getNodeName(viewNode) : nullptr;
    // Only the node named "tree" is made here; null is returned for the others.
    if (!name || std::string(name) != "tree")
        return nullptr;
    PPresetChoiceInformer* browser = getInformer();
    if (!browser)
        return nullptr;
    auto* view = new GTreeView(FTypes::Rect(0, 0, kBrowserWidth, 200), browser, 2, 2050, 16);
    treeClient = view->getClientView();
    return view;
}

UView* PPresetChoice::viewCreated(UView* view, FViewNode* viewNode)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    const char* name = builder ? builder->getNodeName(viewNode) : nullptr;
    if (!name || std::string(name) != "filter")
        return view;
    PPresetChoiceInformer* browser = getInformer();
    if (auto* edit = cmCast<UTextEdit>(view); edit && browser)
        if (UValue* text = edit->getValue()) {
            // The kept filter text is filled in before the browser becomes the target, so
            // restoring it does not reach the browser as an edit.
            text->fromString(PPresetChoiceInformer::getFilter().text());
            text->setTarget(browser, 0);
        }
    return view;
}

void PPresetChoice::setBrowserOpener(BrowserOpener opener)
{
    gBrowserOpener = opener;
}

void PPresetChoice::setMenuPopper(MenuPopper popper)
{
    gMenuPopper = popper;
}

PDeviceNode* PPresetChoice::getPresetNode() const
{
    if (!node)
        return nullptr;
    // A child named "preset" takes precedence over the node itself as the holder of banks and
    // choice.
    if (auto* sub = cmCast<PDeviceNode>(node->findChild("preset")))
        return sub;
    return node;
}

// Binds the box to the node's choice value if there is one, otherwise to a plain text value. It
// can be called repeatedly: a value that already fits is kept.
void PPresetChoice::bindValue()
{
    PDeviceNode* presetNode = getPresetNode();
    auto* choice = cmCast<UValue>(presetNode ? presetNode->getPresetChoiceValue() : nullptr);
    if (choice) {
        if (choice != value)
            setValue(choice);
        return;
    }
    if (!cmCast<UStringValue>(value)) {
        auto* text = new UStringValue;
        setValue(text);
        text->release();
    }
}

bool PPresetChoice::wantsBrowser(PDeviceNode*, PPresetBank* bank)
{
    if (!bank)
        return false;
    return bank->countSubBanks() > 0 || bank->countPresets() >= kBrowserThreshold;
}

bool PPresetChoice::onMouseDown(const FTypes::Point& p)
{
    if (hasFocus())
        return false;
    if (!containsPoint(p))
        return UValueBox::onMouseDown(p);
    // A value of another type counts as enabled. A click on a disabled choice opens nothing but is
    // still consumed.
    auto* choice = cmCast<PPresetChoiceValue>(value);
    bool enabled = choice ? choice->isEnabled() : true;
    if (enabled)
        openChoice();
    return true;
}

bool PPresetChoice::openChoice()
{
    PDeviceNode* presetNode = getPresetNode();
    PPresetBank* bank = presetNode ? presetNode->getPresetBank(0) : nullptr;
    if (!bank)
        return false;
    if (gApplication)
        gApplication->recordUsage("DevicePresetChoice", "doPresetChoice", 1);
    // The bottom left corner of the control, in global coordinates, is where the menu or browser
    // opens.
    FTypes::Point where(0, getHeight());
    localToGlobal(where);
    if (wantsBrowser(presetNode, bank))
        return gBrowserOpener ? gBrowserOpener(this, where) : showBrowser(where);
    bindValue();
    auto* menu = new UMenu;
    int32_t running = 1;
    int32_t currentTag = kNoCurrentTag;
    fillPresetMenu(menu, bank, running, 0, presetNode, currentTag, nullptr);
    int32_t chosen = popPresetMenu(menu, where, currentTag);
    menu->release();
    if (chosen <= 0)
        return false;
    // Counting restarts at 1 so that the tags match those in the menu, which is already released
    // by now.
    running = 1;
    return fillPresetMenu(nullptr, bank, running, chosen, presetNode, currentTag, value);
}
