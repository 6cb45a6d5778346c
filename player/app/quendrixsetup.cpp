#include "player/app/quendrixsetup.h"

#include "framework/core/fdefaults.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/ustringvalue.h"
#include "player/app/quendrixmidi.h"
#include "player/app/vstplughost.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pportvalue.h"

#include <cstring>

namespace {

IQuendrixSetupAudio* gSetupAudio = nullptr;

const char* const kTempoKey = "Tempo";
const char* const kNumeratorKey = "SigNumerator";
const char* const kDenominatorKey = "SigDenominator";
const char* const kHybridModeKey = "HybridRewireMode";

// Column widths of the routing matrix.
constexpr int32_t kOutputColumnWidth = 100;
constexpr int32_t kLabelColumnWidth = 15;
constexpr int32_t kDriverColumnWidth = 300;
// The frame the window is made with, and how much it may grow.
const FTypes::Rect kSetupDialogFrame { 40, 60, 380, 400 };
constexpr int32_t kSetupGrowWidth = 50;
constexpr int32_t kSetupGrowHeight = 150;

// The template is handed to the builder when the first dialog is made, not
// at start: most runs (a render among them) open no dialog.
void provideSetupTemplate(UTemplateBuilder& builder)
{
    UTemplateInfo info;
    if (!builder.getTemplateInfo(QuendrixSetup::kTemplateName, info))
        builder.loadDescriptionText(QuendrixSetup::templateText().text());
}

int32_t settingOr(const char* key, int32_t fallback)
{
    int32_t value = fallback;
    if (gDefaultPool)
        gDefaultPool->getInt(QuendrixSetup::kSettingsGroup, key, value);
    return value;
}

} // namespace

void setQuendrixSetupAudio(IQuendrixSetupAudio* audio)
{
    gSetupAudio = audio;
}

IQuendrixSetupAudio* getQuendrixSetupAudio()
{
    return gSetupAudio;
}

QuendrixTempo& currentQuendrixTempo()
{
    static QuendrixTempo tempo;
    return tempo;
}

VstPlugRoutingDef::VstPlugRoutingDef(VstPlug* plug, IQuendrixSetupAudio* audio)
    : audio(audio)
{
    int32_t count = plug ? plug->getNumOutputs() : 0;
    for (int32_t i = 0; i < count; ++i) {
        FString name;
        plug->getOutputName(i, name);
        outputNames.push_back(name);
    }
    // A group's channels take its outputs' rows one by one.
    for (int32_t output = 0; output < count;) {
        int32_t channels = plug->getOutputChannelCount(output);
        if (channels < 1) {
            labels.push_back(FString("M"));
            ++output;
            continue;
        }
        for (int32_t c = 0; c < channels && output + c < count; ++c) {
            FString label;
            plug->getOutputChannelLabel(output, c, label);
            labels.push_back(label);
        }
        output += channels;
    }
    rebuildDriverOutputs();
}

void VstPlugRoutingDef::rebuildDriverOutputs()
{
    driverOutputs.clear();
    int32_t n = audio ? audio->getOutputCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
        FString name;
        audio->getOutputName(i, name);
        FString text;
        text.printf("%02d: %s", i + 1, name.text());
        driverOutputs.push_back(text);
    }
}

const char* VstPlugRoutingDef::getOutputName(int32_t row) const
{
    return row >= 0 && row < countRows() ? outputNames[size_t(row)].text() : "";
}

const char* VstPlugRoutingDef::getChannelLabel(int32_t row) const
{
    return row >= 0 && row < int32_t(labels.size()) ? labels[size_t(row)].text() : "";
}

const char* VstPlugRoutingDef::getDriverOutput(int32_t index) const
{
    return index >= 0 && index < countDriverOutputs() ? driverOutputs[size_t(index)].text() : "";
}

const char* VstPlugRoutingDef::getRouteText(int32_t row) const
{
    return audio ? getDriverOutput(audio->getRoute(row)) : "";
}

int32_t VstPlugRoutingDef::paletteIndexOf(const char* label)
{
    // In this order: "Lfe" holds an "L" too.
    struct Row
    {
        const char* part;
        int32_t index;
    };
    static const Row rows[] = { { "M", 1 }, { "Lfe", 13 }, { "L", 4 }, { "R", 2 }, { "C", 19 } };
    for (const Row& r : rows)
        if (label && strstr(label, r.part))
            return r.index;
    return 1;
}

bool VstPlugRoutingDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    port.setBrushColor(paletteIndexOf(getChannelLabel(row)));
    port.fillRect(rect);
    const char* text = column == 0 ? getOutputName(row) : column == 1 ? getChannelLabel(row) : getRouteText(row);
    if (text && *text)
        port.drawStringInRect(text, rect, UDrawDevice::kAlignLeft, 2);
    return true;
}

bool VstPlugRoutingDef::chooseDriverOutput(int32_t row, int32_t driverOutput)
{
    if (!audio || row < 0 || row >= countRows() || driverOutput < 0 || driverOutput >= countDriverOutputs()
        || audio->getRoute(row) == driverOutput)
        return false;
    audio->setRoute(row, driverOutput);
    if (!audio->isOutputActive(driverOutput))
        audio->applyRouting();
    return true;
}

bool VstPlugRoutingDef::onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool)
{
    if (column != 2 || !audio)
        return true;
    auto* menu = new UMenu;
    for (int32_t i = 0; i < countDriverOutputs(); ++i)
        menu->addItem(getDriverOutput(i), i + 1);
    FTypes::Point where { rect.left, rect.bottom };
    if (view)
        view->localToGlobal(where);
    int32_t chosen = 0;
    menu->popup(where, audio->getRoute(row), &chosen);
    menu->decRef();
    if (chosen > 0 && chooseDriverOutput(row, chosen - 1) && view)
        view->invalidRect(view->getClientRect());
    return true;
}

const char* const QuendrixSetup::kTemplateText
    = "<scheme><color name='valuebar' value='#A0A0A0'/><color name='valuebarback' value='#A0A0A0'/>"
      "<color name='valuebarhandle' value='#303030'/>"
      "<color name='inputPortColor' value='#DCE8F4'/><color name='outputPortColor' value='#F4E8D8'/></scheme>"
      "<template name='QuendrixSetup'><col attach='all'>"
      "<variant condition='asioMode'>"
      "<decor style='groupframe' title='AUDIO' attach='all'><col attach='all'>"
      "<optmenu name='asioDevice' size='0,0,300,22' title='ASIO Device' style='border title-left' "
      "displaywidth='200' attach='top left'/>"
      "<view name='routingMatrix' size='0,0,300,100' attach='all'/>"
      "<switch name='asioControlPanel' title='ASIO Control Panel' style='push' attach='left bottom'/>"
      "</col></decor>"
      "<decor style='groupframe' title='MIDI' attach='left right bottom'><col attach='all'>"
      "<view size='0,0,300,1' attach='left right top'/>"
      "<checkbox name='hybridMode' title='Enable Hybrid Rewire Mode (requires restart!)'/>"
      "<optmenu name='midiInput' size='0,0,300,22' title='MIDI Input' style='border title-left' "
      "displaywidth='200' attach='left bottom'/>"
      "<switch name='midiReset' title='Reset MIDI' style='push' attach='left bottom'/>"
      "</col></decor>"
      "<decor style='groupframe' title='TEMPO' attach='left right bottom'>"
      "<view size='0,0,300,1' attach='left right top'/>"
      "<row><label title='Tempo'/>"
      "<valuebox name='tempo' size='0,0,49,25' style='border popup-slider horiz-valuebar'/>"
      "<view size='0,0,20,25'/><label title='Time Sign.'/>"
      "<valuebox name='sigNumerator' size='0,0,45,25' style='border popup-slider horiz-valuebar'/>"
      "<valuebox name='sigDenominator' size='0,0,45,25' style='border popup-slider horiz-valuebar'/>"
      "</row></decor>"
      "</variant>"
      "<variant condition='NOT asioMode'>"
      "<decor style='groupframe' title='MIDI' attach='all'><col attach=''>"
      "<checkbox name='hybridMode' title='Enable Hybrid Rewire Mode (requires restart!)'/>"
      "<optmenu name='midiInput' size='0,0,300,22' title='MIDI Input' style='border title-left' "
      "displaywidth='200' attach=''/>"
      "<switch name='midiReset' title='Reset MIDI' style='push' attach=''/>"
      "</col></decor>"
      "</variant>"
      "<align size='0,0,300,30' style='right bottom' attach='right bottom left'>"
      "<switch name='close' title='Close' style='push'/></align>"
      "</col></template>";

FString QuendrixSetup::templateText()
{
    FString text(kTemplateText);
    for (int32_t i = 0; i < text.length(); ++i)
        if (text.text()[i] == '\'')
            text.replace(i, 1, '"');
    return text;
}

QuendrixSetup::QuendrixSetup(VstPlugHost* host, VstPlug* plug, QuendrixMidi* midi)
    : audio(gSetupAudio)
    , host(host)
    , plug(plug)
    , midi(midi)
{
    if (audio && audio->getRoutingTable())
        audio->getRoutingTable()->addDependent(this);
    UValue* driver = values.addStringListValue(this, kDriverTag, "asioDevice");
    if (audio)
        fillDriverList();
    else
        driver->setEnabled(false);
    values.addBoolValue(this, kControlPanelTag, "asioControlPanel")->setEnabled(audio != nullptr);
    values.addBoolValue(this, kCloseTag, "close");
    PMidiInput* input = midi ? midi->getInput() : nullptr;
    values.addBoolValue(this, kMidiResetTag, "midiReset")->setEnabled(input != nullptr);
    if (input) {
        PPortQuery query(PPortQuery::kOutputs, "midi");
        values.addValue(new PPortValue(input, &query), this, kMidiInputTag, "midiInput");
    } else {
        values.addStringListValue(this, kMidiInputTag, "midiInput")->setEnabled(false);
    }
    QuendrixTempo& current = currentQuendrixTempo();
    values.addIntValue(20, 240, this, kTempoTag, "tempo")->setValue(settingOr(kTempoKey, current.tempo));
    values.addIntValue(2, 16, this, kNumeratorTag, "sigNumerator")
        ->setValue(settingOr(kNumeratorKey, current.numerator));
    values.addIntValue(2, 16, this, kDenominatorTag, "sigDenominator")
        ->setValue(settingOr(kDenominatorKey, current.denominator));
    values.addBoolValue(this, kHybridModeTag, "hybridMode")->setValue(settingOr(kHybridModeKey, 0) ? 1 : 0);
    if (!audio)
        for (int32_t tag : { kTempoTag, kNumeratorTag, kDenominatorTag })
            values.findValueByTag(tag)->setEnabled(false);
}

QuendrixSetup::~QuendrixSetup()
{
    if (gDefaultPool) {
        gDefaultPool->setInt(kSettingsGroup, kTempoKey, values.getValueOf(kTempoTag));
        gDefaultPool->setInt(kSettingsGroup, kNumeratorKey, values.getValueOf(kNumeratorTag));
        gDefaultPool->setInt(kSettingsGroup, kDenominatorKey, values.getValueOf(kDenominatorTag));
    }
    if (audio && audio->getRoutingTable())
        audio->getRoutingTable()->removeDependent(this);
    for (int32_t i = 0; i < values.getCount(); ++i)
        if (auto* v = cmCast<UValue>(values.getValueAt(i)))
            v->setTarget(nullptr, v->getTag(), false);
    if (routingDef)
        routingDef->decRef();
}

bool QuendrixSetup::checkCondition(const char* term)
{
    return term && strcmp(term, "asioMode") == 0 && audio != nullptr;
}

UView* QuendrixSetup::createControl(FViewNode* node, CmObject*)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    const char* name = builder && node ? builder->getNodeName(node) : nullptr;
    if (!name || strcmp(name, "routingMatrix") != 0 || matrix)
        return nullptr;
    routingDef = new VstPlugRoutingDef(plug, audio);
    routingDef->incRef();
    auto* columns = new UColumnList;
    columns->addColumn(kOutputColumnWidth, translateLiteral("VSTi Output"));
    columns->addColumn(kLabelColumnWidth, "");
    columns->addColumn(kDriverColumnWidth, translateLiteral("ASIO Output"));
    matrix = new UMatrixView(node->getRect(),
                             UScrollView::kVerticalBar | UScrollView::kSchemeFrame | UMatrixView::kHeaderStyle
                                 | UMatrixView::kVerticalGrid | UMatrixView::kHorizontalGrid,
                             routingDef, columns, -1);
    matrix->setRowCount(routingDef->countRows());
    // More outputs than the dialog shows: the bar scrolls by whole rows.
    matrix->setStepSize(-1, matrix->getRowHeight());
    return matrix;
}

void QuendrixSetup::fillDriverList()
{
    auto* list = cmCast<UStringListValue>(values.findValueByTag(kDriverTag));
    if (!list || !audio)
        return;
    list->removeAll();
    int32_t count = audio->getDriverCount();
    for (int32_t i = 0; i < count; ++i) {
        FString name;
        audio->getDriverName(i, name);
        list->addString(name.text());
    }
    list->setMax(count - 1);
    int32_t current = audio->getCurrentDriverIndex();
    list->setValue(current < 0 ? 0 : current);
}

void QuendrixSetup::refreshRouting()
{
    if (routingDef)
        routingDef->rebuildDriverOutputs();
    if (matrix)
        matrix->invalidRect(matrix->getClientRect());
}

void QuendrixSetup::switchDriver(int32_t index)
{
    if (!audio)
        return;
    int32_t previous = audio->getCurrentDriverIndex();
    audio->stop();
    audio->saveRouting();
    if (!audio->selectDriver(index)) {
        FTypes::String shown;
        if (UValue* driver = values.findValueByTag(kDriverTag))
            driver->toString(shown);
        FTypes::String text;
        text.printf(translateLiteral("Failed to open ASIO Device \"%s\"!"), shown.text());
        UAlert::show(text.text());
        audio->selectDriver(previous);
    }
    audio->loadRouting();
    refreshRouting();
    fillDriverList();
    audio->start();
}

void QuendrixSetup::update(CmObject* sender, int32_t message)
{
    if (audio && sender && sender == audio->getRoutingTable()) {
        refreshRouting();
        return;
    }
    auto* value = cmCast<UValue>(sender);
    if (!value) {
        FController::update(sender, message);
        return;
    }
    QuendrixTempo& current = currentQuendrixTempo();
    switch (value->getTag()) {
    case kDriverTag:
        if (value->getValue() != audio->getCurrentDriverIndex())
            switchDriver(value->getValue());
        break;
    case kControlPanelTag:
        if (value->getValue() && audio)
            audio->showControlPanel();
        break;
    case kMidiInputTag:
        if (PMidiInput* input = midi ? midi->getInput() : nullptr; input && cmCast<PPortValue>(value)) {
            input->disconnectAll();
            if (PPort* port = gPortRegistry ? gPortRegistry->portOfValue(value) : nullptr)
                input->connect(port);
        }
        break;
    case kMidiResetTag:
        if (value->getValue() && midi)
            midi->resetMidi();
        break;
    case kTempoTag:
        current.tempo = value->getValue();
        break;
    case kNumeratorTag:
        current.numerator = value->getValue();
        break;
    case kDenominatorTag:
        current.denominator = value->getValue();
        break;
    case kCloseTag:
        if (value->getValue() && dialog)
            dialog->postClose();
        break;
    case kHybridModeTag:
        if (gDefaultPool)
            gDefaultPool->setInt(kSettingsGroup, kHybridModeKey, value->getValue());
        break;
    default:
        break;
    }
    if (audio && host && gController)
        host->setTimeInfo(audio->getSampleRate(), current.tempo, current.numerator, current.denominator);
}

QuendrixSetupDialog::QuendrixSetupDialog(VstPlugHost* host, VstPlug* plug, QuendrixMidi* midi)
    : UPanel(kSetupDialogFrame, kDialogStyle | kSizable | kRememberSize | kRememberPos,
             translateLiteral("Preferences"))
{
    auto* controller = new QuendrixSetup(host, plug, midi);
    UTemplateBuilder* builder = UTemplateBuilder::get();
    if (builder)
        provideSetupTemplate(*builder);
    UView* view = builder ? builder->buildTemplate(QuendrixSetup::kTemplateName, controller) : nullptr;
    controller->setDialog(this);
    controller->decRef();
    if (view) {
        addView(view);
        sizeToFit(0, 0);
        view->setAttachment(kAttachLeft | kAttachTop | kAttachRight | kAttachBottom);
        FTypes::Point size;
        getSize(size);
        setSizeLimits(FTypes::Rect(size.x, size.y, size.x + kSetupGrowWidth, size.y + kSetupGrowHeight));
    }
    setAlertOption(true);
}
