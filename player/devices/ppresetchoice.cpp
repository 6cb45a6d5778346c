#include "player/devices/ppresetchoice.h"

#include "framework/gui/lists/umenu.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"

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
    , node(other.node)
{
}

PPresetChoice::~PPresetChoice() = default;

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
    FTypes::Point where(0, getHeight());
    localToGlobal(where);
    if (wantsBrowser(presetNode, bank))
        return gBrowserOpener ? gBrowserOpener(this, where) : false;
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
