#include "player/app/pmidisetupview.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "player/app/pmidiport.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pportvalue.h"
#include "player/devices/pstudio.h"

CM_IMPLEMENT_CLASS(PMidiDevice, PDevice)
CM_IMPLEMENT_CLASS(PMidiSetupView, UView)

namespace {

const char* const kInputDeviceKey = "InputDevice";
const char* const kInputPortKey = "InputPort";
const char* const kOutputDeviceKey = "OutputDevice";
const char* const kOutputPortKey = "OutputPort";

// The port setup device is added in every run; node flag 0x80 keeps it out
// of the stored device list.
bool startMidiPortSetupDevice()
{
    if (!gStudio)
        return true;
    auto* device = new PMidiPortSetupDevice;
    if (!gStudio->addDevice(device, 0x80))
        device->decRef();
    return true;
}

FInitializer midiPortSetupDeviceStartup(startMidiPortSetupDevice, "MidiPortSetupDevice");

// The device owning a port, when that is a device of the studio.
PDevice* deviceOfPort(PPort* port)
{
    return port ? cmCast<PDevice>(port->getOwner()) : nullptr;
}

void storeSetting(PDevice* device, const char* key, const char* text)
{
    if (!gStudio || !device)
        return;
    // The pool takes the text over.
    gStudio->setSettingObject(device->getName().text(), key, new CmString(text));
}

} // namespace

// ---------------------------------------------------------------------------

PMidiPortMatrixDef::PMidiPortMatrixDef(const PPortQuery& query)
    : PPortSetupDef(query)
{
    if (gStudio)
        mergedInput = cmCast<PMergedMidiInput>(gStudio->findDeviceOfClass("PMergedMidiInput"));
}

bool PMidiPortMatrixDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    if (column != kAllInputsColumn)
        return PPortSetupDef::drawCell(port, rect, column, row);
    PPort* p = getRowPort(row);
    if (!p)
        return true;
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    if (mergedInput && p->isOutput()) {
        if (scheme && view) {
            UDrawPort drawPort(view->getClient());
            scheme->drawCheckBox(drawPort, rect, !mergedInput->isExcluded(p), scheme->getColor(18), 13);
        }
    } else {
        port.setBrushColor(5);
        port.fillRect(rect);
    }
    return true;
}

bool PMidiPortMatrixDef::onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey)
{
    if (column < kAllInputsColumn)
        return PPortSetupDef::onCellClick(rect, column, row, byKey);
    PPort* p = getRowPort(row);
    if (!p)
        return true;
    if (column != kAllInputsColumn || byKey)
        return false;
    if (mergedInput && p->isOutput()) {
        mergedInput->setExcluded(p, !mergedInput->isExcluded(p));
        if (view)
            view->redrawRow(row);
    }
    return true;
}

// ---------------------------------------------------------------------------

PMidiPortSetupDevice::PMidiPortSetupDevice()
    : PDevice("MidiPort", translateLiteral("MIDI Port Setup"))
{
}

PPortQuery PMidiPortSetupDevice::makeQuery()
{
    PPortQuery query(PPortQuery::kAnyDirection, "midi");
    query.acceptSubtype("system");
    query.visibility = PPortQuery::kAnyVisibility;
    return query;
}

CmObject* PMidiPortSetupDevice::createView(int32_t kind)
{
    if (kind != 100)
        return nullptr;
    UColumnList* columns = PPortSetupDef::makeColumns();
    if (UColumn* deviceColumn = columns->findColumn(0))
        deviceColumn->setFlag(UColumn::kVisible, false);
    columns->addColumn(70, "In 'All Inputs'", 50);
    int32_t width = 0;
    for (int32_t i = 0; i < columns->getCount(); i++)
        if (UColumn* c = columns->getColumnAt(i); c && c->isVisible())
            width += c->width;
    UScheme* scheme = UScheme::getCurrent();
    width += (scheme ? scheme->getMetric(6) : 0) + 4;
    auto* container = new UView(FTypes::Rect(0, 0, width, 350));
    auto* def = new PMidiPortMatrixDef(makeQuery());
    auto* matrix = new UMatrixView(FTypes::Rect(0, 0, width, 350), 0xE001B, def, columns, 16, 0);
    matrix->setAttachment(int16_t(UView::kAttachMask));
    container->addView(matrix);
    return container;
}

bool PMidiPortSetupDevice::resetPorts()
{
    int32_t answer = UAlert::show(translateLiteral("This will reset all port names and make all ports visible!"),
                                  translateLiteral("Reset"), translateLiteral("Cancel"));
    if (answer != 1 || !gPortRegistry)
        return true;
    CmArray ports;
    gPortRegistry->findPorts(makeQuery(), ports);
    for (int32_t i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        port->setVisible(true);
        port->setUserName("");
    }
    return true;
}

UBitmap* PMidiPortSetupDevice::getIcon()
{
    return nullptr;
}

// ---------------------------------------------------------------------------

PMidiDevice::PMidiDevice(const char* name, const char* title)
    : PDevice(name, title)
{
}

CmObject* PMidiDevice::createView(int32_t kind)
{
    return kind == 100 ? new PMidiSetupView(this) : nullptr;
}

PPort* PMidiDevice::findStoredPort(const char* deviceName, bool inputSide)
{
    if (!gStudio || !gPortRegistry)
        return nullptr;
    auto* deviceText = cmCast<CmString>(gStudio->getSettingObject(deviceName, inputSide ? kInputDeviceKey : kOutputDeviceKey));
    auto* portText = cmCast<CmString>(gStudio->getSettingObject(deviceName, inputSide ? kInputPortKey : kOutputPortKey));
    if (!deviceText || !portText)
        return nullptr;
    FTypes::String id;
    // The input side's source is an output of the model: letter I.
    if (!makePortID(id, deviceText->text(), portText->text(), inputSide) || !isValidPortID(id.text()))
        return nullptr;
    return gPortRegistry->findPort(id.text(), false);
}

bool PMidiDevice::activatePorts()
{
    PDevice::activatePorts();
    if (PPort* source = findStoredPort(getName().text(), true))
        if (PPort* input = getInput(0)) {
            input->disconnectAll();
            input->connect(source);
        }
    if (PPort* destination = findStoredPort(getName().text(), false))
        if (PPort* output = getOutput(0)) {
            output->disconnectAll();
            output->connect(destination);
        }
    return true;
}

bool PMidiDevice::deactivatePorts()
{
    PDevice::deactivatePorts();
    if (PPort* input = getInput(0))
        input->disconnectAll();
    if (PPort* output = getOutput(0))
        output->disconnectAll();
    return true;
}

// ---------------------------------------------------------------------------

PMidiSetupView::PMidiSetupView()
    : UView(FTypes::Rect(0, 0, 400, 350))
{
}

PMidiSetupView::PMidiSetupView(PDevice* d)
    : UView(FTypes::Rect(0, 0, 400, 350))
    , device(d)
{
    fakeOutput = new PMidiOutput(nullptr, "Fake", nullptr);
    fakeInput = new PMidiInput(nullptr, "Fake", nullptr, nullptr, 0);
    if (!device)
        return;
    UScheme* scheme = getScheme();
    int32_t m0 = scheme ? scheme->getMetric(0) : 0;
    int32_t m3 = scheme ? scheme->getMetric(3) : 20;
    FTypes::Rect menuFrame(0, 0, getWidth(), m3);
    auto* midiDevice = cmCast<PMidiDevice>(device);
    if (PPort* input = device->getInput(0)) {
        if (input->getConnectionCount() > 0)
            fakeInput->connect(input->getConnection(0));
        else if (PPort* stored = midiDevice ? midiDevice->findStoredPort(device->getName().text(), true) : nullptr)
            fakeInput->connect(stored);
        PPortQuery query(PPortQuery::kOutputs, "midi");
        query.excludeSubtype("virtual");
        query.excludeSubtype("proxy");
        inputValue = new PPortValue(fakeInput, &query);
        inputValue->setTarget(this, kInputTag);
        addView(new UOptionMenu(menuFrame, 0x114, inputValue, translateLiteral("MIDI Input"), 0));
        menuFrame.top += m0 + m3;
        menuFrame.bottom += m0 + m3;
    }
    if (PPort* output = device->getOutput(0)) {
        if (output->getConnectionCount() > 0)
            fakeOutput->connect(output->getConnection(0));
        else if (PPort* stored = midiDevice ? midiDevice->findStoredPort(device->getName().text(), false) : nullptr)
            fakeOutput->connect(stored);
        PPortQuery query(PPortQuery::kInputs, "midi");
        query.excludeSubtype("virtual");
        query.excludeSubtype("proxy");
        outputValue = new PPortValue(fakeOutput, &query);
        outputValue->setTarget(this, kOutputTag);
        addView(new UOptionMenu(menuFrame, 0x114, outputValue, translateLiteral("MIDI Output"), 0));
    }
    sizeToFit(m0, m0);
}

PMidiSetupView::PMidiSetupView(const PMidiSetupView& other)
    : UView(other)
    , device(other.device)
    , fakeOutput(other.fakeOutput)
    , fakeInput(other.fakeInput)
    , outputValue(other.outputValue)
    , inputValue(other.inputValue)
{
    for (CmObject* shared : { static_cast<CmObject*>(fakeOutput), static_cast<CmObject*>(fakeInput),
                              static_cast<CmObject*>(outputValue), static_cast<CmObject*>(inputValue) })
        if (shared)
            shared->incRef();
}

PMidiSetupView::~PMidiSetupView()
{
    // The menus go first: they hold the values.
    removeAllViews();
    if (inputValue) {
        inputValue->setTarget(nullptr, 0);
        inputValue->decRef();
    }
    if (fakeInput) {
        if (fakeInput->getRefCount() == 1)
            fakeInput->disconnectAll();
        fakeInput->decRef();
    }
    if (outputValue) {
        outputValue->setTarget(nullptr, 0);
        outputValue->decRef();
    }
    if (fakeOutput) {
        if (fakeOutput->getRefCount() == 1)
            fakeOutput->disconnectAll();
        fakeOutput->decRef();
    }
}

void PMidiSetupView::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value || !gPortRegistry) {
        UView::update(sender, message);
        return;
    }
    if (value->getTag() == kInputTag && value == inputValue) {
        PPort* chosen = gPortRegistry->portOfValue(inputValue);
        fakeInput->disconnectAll();
        if (chosen)
            fakeInput->connect(chosen);
    } else if (value->getTag() == kOutputTag && value == outputValue) {
        PPort* chosen = gPortRegistry->portOfValue(outputValue);
        fakeOutput->disconnectAll();
        if (chosen)
            fakeOutput->connect(chosen);
    } else {
        return;
    }
    changed(kChanged);
    if (UView* p = getParent())
        p->changed(kChanged);
}

int32_t PMidiSetupView::receiveMessage(FMessage* message)
{
    if (!message || !device || !message->isName("Apply"))
        return false;
    PPort* source = inputValue && gPortRegistry ? gPortRegistry->portOfValue(inputValue) : nullptr;
    PPort* destination = outputValue && gPortRegistry ? gPortRegistry->portOfValue(outputValue) : nullptr;
    auto texts = [](PPort* port, FTypes::String& deviceText, FTypes::String& portText) {
        deviceText = PMidiDevice::kNotConnected;
        portText = PMidiDevice::kNotConnected;
        if (!port)
            return;
        portText = port->getName().text();
        if (PDevice* owner = deviceOfPort(port))
            owner->getPath(deviceText, nullptr);
    };
    FTypes::String inDevice, inPort, outDevice, outPort;
    texts(source, inDevice, inPort);
    texts(destination, outDevice, outPort);
    storeSetting(device, kInputDeviceKey, inDevice.text());
    storeSetting(device, kInputPortKey, inPort.text());
    storeSetting(device, kOutputDeviceKey, outDevice.text());
    storeSetting(device, kOutputPortKey, outPort.text());
    device->resetPorts();
    return true;
}

// ---------------------------------------------------------------------------

PMidiCustomSetupView::PMidiCustomSetupView(PDevice* d,
                                           const std::vector<std::pair<const char*, const char*>>& texts,
                                           int32_t, int32_t)
    : PMidiSetupView(d)
{
    UScheme* scheme = getScheme();
    int32_t m3 = scheme ? scheme->getMetric(3) : 20;
    FTypes::Rect frame(0, 0, 300, m3);
    size_t next = 0;
    const std::vector<UView*>* views = getSubviews();
    if (!views)
        return;
    for (UView* v : *views) {
        if (!cmCast<UOptionMenu>(v))
            continue;
        v->setFrame(frame, true);
        if (next < texts.size()) {
            v->setName(texts[next].first);
            v->setTooltip(texts[next].second);
            next++;
        }
        int32_t h = frame.getHeight() + 3;
        frame.top += h;
        frame.bottom += h;
    }
}
