/*
 * Lets the user choose the MIDI input and output of a device and applies the choice on request.
 * Each menu works on a PPortValue tied to a fake port, so choosing connects only that port and
 * leaves the device's own ports alone. update moves the fake port's connection when a value
 * changes. "Apply" writes the chosen ports as texts to the studio settings and then resets the
 * device's ports.
 */
#include "player/app/pmidisetupview.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/uscheme.h"
#include "player/app/pmidiport.h"
#include "player/app/pmidisetupviewshared.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pportvalue.h"
#include "player/devices/pstudio.h"

CM_IMPLEMENT_CLASS(PMidiSetupView, UView)

namespace {

// The port setup device is added in every run; node flag 0x80 keeps it out
// of the stored device list.
bool startMidiPortSetupDevice()
{
    if (!gStudio)
        return true;
    auto* device = new PMidiPortSetupDevice;
    // A refused device has no other holder, so its reference is released here.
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

// Settings are grouped under the device's name; without a studio or device nothing is stored.
void storeSetting(PDevice* device, const char* key, const char* text)
{
    if (!gStudio || !device)
        return;
    // The pool takes the text over.
    gStudio->setSettingObject(device->getName().text(), key, new CmString(text));
}

} // namespace

PMidiSetupView::PMidiSetupView()
    : UView(FTypes::Rect(0, 0, 400, 350))
{
}

// Builds a menu for each direction the device has a port in. Without a device only the fake ports
// exist and both values stay null, which the other methods test for.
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
        // A live connection decides the menu's first choice; the stored port is looked up only
        // when there is none, and only for a PMidiDevice.
        if (input->getConnectionCount() > 0)
            fakeInput->connect(input->getConnection(0));
        else if (PPort* stored = midiDevice ? midiDevice->findStoredPort(device->getName().text(), true) : nullptr)
            fakeInput->connect(stored);
        // An input is fed by outputs, so the menu offers the opposite direction; the output menu
        // below does the reverse.
        PPortQuery query(PPortQuery::kOutputs, "midi");
        query.excludeSubtype("virtual");
        query.excludeSubtype("proxy");
        inputValue = new PPortValue(fakeInput, &query);
        inputValue->setTarget(this, kInputTag);
        addView(new UOptionMenu(menuFrame, 0x114, inputValue, translateLiteral("MIDI Input"), 0));
        // Top and bottom move by the same amount, so the height stays. Without a scheme m0 is 0
        // and m3 is 20: the first menu spans 0 to 20, the second 20 to 40. A device without an
        // input has its output menu at the top.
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
    // The clone shares the ports and values instead of copying them, and each view's destructor
    // gives back one reference to each.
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
        // Another view may still share the port and needs its connection, so only the last holder
        // disconnects it.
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
        // Read before disconnecting, because the value is tied to the fake port whose connection
        // is about to go. Null means that no port is chosen, and the fake port then stays
        // unconnected.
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

// Handles "Apply" only; for other messages, or without a device, the answer is 0.
int32_t PMidiSetupView::receiveMessage(FMessage* message)
{
    if (!message || !device || !message->isName("Apply"))
        return false;
    PPort* source = inputValue && gPortRegistry ? gPortRegistry->portOfValue(inputValue) : nullptr;
    PPort* destination = outputValue && gPortRegistry ? gPortRegistry->portOfValue(outputValue) : nullptr;
    // Both texts start as kNotConnected. No port leaves both so; a port whose owner is no PDevice
    // gives its name with kNotConnected as the device; otherwise the device text is the owner's
    // path.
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
    storeSetting(device, midisetupview::kInputDeviceKey, inDevice.text());
    storeSetting(device, midisetupview::kInputPortKey, inPort.text());
    storeSetting(device, midisetupview::kOutputDeviceKey, outDevice.text());
    storeSetting(device, midisetupview::kOutputPortKey, outPort.text());
    // Comes last, when all four settings are written, so that the reset cannot meet a mixture of
    // old and new texts.
    device->resetPorts();
    return true;
}
