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
#include "player/devicesui/ppresetinformer.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"

#include <algorithm>
#include <string>

CM_IMPLEMENT_CLASS(PPresetChoiceValue, UValue)
CM_IMPLEMENT_CLASS(PPresetChoice, UValueBox)

namespace {
PPresetChoice::BrowserOpener gBrowserOpener = nullptr;
PPresetChoice::MenuPopper gMenuPopper = nullptr;

int32_t popPresetMenu(UMenu* menu, const FTypes::Point& where, int32_t currentTag)
{
    if (gMenuPopper)
        return gMenuPopper(menu, where, currentTag);
    int32_t tag = 0;
    if (menu->popup(where, -1, &tag, currentTag) < 0)
        return 0;
    return tag;
}

// Device nodes make their preset choices through this factory.
[[maybe_unused]] const bool gPresetChoiceFactoryInstalled = [] {
    PDeviceNode::setPresetChoiceFactory(&PPresetChoiceValue::make);
    return true;
}();

int32_t currentPresetOf(PDeviceNode* node, PPresetBank* bank)
{
    if (auto* choice = cmCast<UValue>(node ? node->getPresetChoiceValue() : nullptr))
        return choice->getValue();
    return bank ? bank->getInitialPreset(node) : 0;
}
} // namespace

PPresetChoiceValue::PPresetChoiceValue()
{
    setMode(kModeList);
    setFlag(kStepped, true);
}

PPresetChoiceValue::PPresetChoiceValue(PDeviceNode* n, PPresetBank* b, int32_t index)
    : node(n)
{
    setMode(kModeList);
    setFlag(kStepped, true);
    setBank(b, index);
}

PPresetChoiceValue::PPresetChoiceValue(const PPresetChoiceValue& other)
    : UValue(other)
    , current(other.current)
    , node(other.node)
    , bank(other.bank)
    , overrideText(other.overrideText)
{
    if (bank)
        bank->addDependent(this);
}

PPresetChoiceValue::~PPresetChoiceValue()
{
    if (bank)
        bank->removeDependent(this);
}

CmObject* PPresetChoiceValue::make(PDeviceNode* node, PPresetBank* bank, int32_t value)
{
    return new PPresetChoiceValue(node, bank, value);
}

bool PPresetChoiceValue::setBank(PPresetBank* b, int32_t index)
{
    if (!b || !node)
        return false;
    if (bank)
        bank->removeDependent(this);
    bank = b;
    current = index;
    bank->addDependent(this);
    changed(kChanged);
    return true;
}

void PPresetChoiceValue::setOverrideText(const char* text)
{
    overrideText = text ? text : "";
}

void PPresetChoiceValue::update(CmObject* sender, int32_t message)
{
    if (!bank || sender != bank) {
        UValue::update(sender, message);
        return;
    }
    if (message == kDestroyed) {
        bank->removeDependent(this);
        bank = nullptr;
        return;
    }
    int32_t position = 0;
    int32_t count = 0;
    getChange(bank, position, count);
    if (count == 0)
        return;
    if (count < 0) {
        int32_t removed = -count;
        if (current >= position && current < position + removed)
            current = node ? bank->getInitialPreset(node) : 0;
        else if (current >= position + removed)
            current -= removed;
    } else if (current >= position) {
        current += count;
    }
    changed(kChanged);
}

int32_t PPresetChoiceValue::getMax() const
{
    if (!node || !bank)
        return 0;
    int32_t n = countAllPresets(bank) - 1;
    return n < 0 ? 0 : n;
}

void PPresetChoiceValue::setValue(int32_t index)
{
    int32_t maximum = getMax();
    if (index > maximum)
        index = maximum;
    if (index < 0)
        index = 0;
    if (index == current)
        return;
    overrideText = "";
    current = index;
    changed(kChanged);
}

void PPresetChoiceValue::toString(FTypes::String& text) const
{
    if (overrideText.length() > 0) {
        text = overrideText;
        return;
    }
    text = "";
    if (!bank || countAllPresets(bank) <= 0)
        return;
    int32_t local = 0;
    if (PPresetBank* holder = findBankOfGlobalIndex(bank, current, local))
        if (const char* name = holder->getPresetName(local))
            text = name;
}

void PPresetChoiceValue::fromString(const char* text)
{
    if (!bank || countAllPresets(bank) <= 0)
        return;
    int32_t local = 0;
    PPresetBank* holder = findBankOfGlobalIndex(bank, current, local);
    if (holder && holder->canRenamePresets() && holder->renamePreset(text, local))
        changed(kChanged);
}

// ---------------------------------------------------------------------------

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
            if (subMenu->countItems() > 0)
                menu->appendMenuItem(subMenu);
            else
                subMenu->release();
        }
        if (found)
            return true;
    }
    int32_t current = node ? currentPresetOf(node, bank) : -1;
    for (int32_t i = 0; i < bank->countPresets(); i++, runningTag++) {
        if (menu) {
            UMenuItem* item = menu->addItem(bank->getPresetName(i), runningTag);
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
    if (!informer) {
        PDeviceNode* presetNode = getPresetNode();
        PPresetBank* bank = presetNode ? presetNode->getPresetBank(0) : nullptr;
        if (bank)
            informer = new PPresetChoiceInformer(bank, presetNode);
    }
    return informer;
}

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
    if (auto* sub = cmCast<PDeviceNode>(node->findChild("preset")))
        return sub;
    return node;
}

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
    running = 1;
    return fillPresetMenu(nullptr, bank, running, chosen, presetNode, currentTag, value);
}
