/*
 * Holds a preset choice as a number counted across a bank and its sub-banks, and resolves it to a
 * bank and local index to read or change the name. While a bank is set, the value is registered as
 * its dependent, so update can shift the number when presets come or go and drop the bank when it
 * is destroyed. The node is set only at construction and setBank refuses without one, so a
 * default-made value stays without a bank.
 */
#include "player/devicesui/ppresetchoicevalue.h"

#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"

CM_IMPLEMENT_CLASS(PPresetChoiceValue, UValue)

namespace {

// Device nodes make their preset choices through this factory.
[[maybe_unused]] const bool gPresetChoiceFactoryInstalled = [] {
    // Runs during static initialisation; the bool exists only to make the call happen.
    PDeviceNode::setPresetChoiceFactory(&PPresetChoiceValue::make);
    return true;
}();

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
    // The copy registers too, or it would miss the bank's destruction and keep a dead pointer.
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
    // Stored as given, without the clamping of setValue.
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
    // With current 5, removing 2 at position 3 gives 3. With current 4 the chosen preset itself is
    // gone, so the node's initial preset takes over. Inserting 2 at position 5 moves 5 to 7.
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
    // An unchanged index also leaves the override text in place.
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

// Renames the current preset rather than choosing one by name; a refused rename sends no change.
void PPresetChoiceValue::fromString(const char* text)
{
    if (!bank || countAllPresets(bank) <= 0)
        return;
    int32_t local = 0;
    PPresetBank* holder = findBankOfGlobalIndex(bank, current, local);
    if (holder && holder->canRenamePresets() && holder->renamePreset(text, local))
        changed(kChanged);
}
