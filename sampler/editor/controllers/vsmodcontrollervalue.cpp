/*
 * Lets one knob show and drive a MIDI controller assigned to the zone. In one direction follow()
 * runs on idle messages, reads the controller and moves the knob; in the other the object is its
 * own target, so edits reach update() and leave through send(). lastSeen filters out unchanged
 * readings.
 */
#include "sampler/editor/controllers/vsmodcontrollervalue.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/editor/controllers/vsquickcontrolseditorshared.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

VsModControllerValue::VsModControllerValue(VstSampler* s, VstSamplerPatch* p, int32_t q, int32_t k)
    : UFloatValue(0.0f, 32767.0f)
    , sampler(s)
    , program(p)
    , control(q)
    , slot(k)
{
    setTarget(this, 0);
    if (gController)
        gController->addIdleHandler(this);
    follow();
}

VsModControllerValue::~VsModControllerValue()
{
    if (gController)
        gController->removeIdleHandler(this);
}

const VsUserParamSet::Control* VsModControllerValue::entry() const { return quickcontrols::quickEntry(program, control); }

void VsModControllerValue::follow()
{
    const VsUserParamSet::Control* e = entry();
    VstSamplerPatch* patch = e && e->program ? e->program : program;
    VstSample* zone = patch ? patch->getFirstSample(true) : nullptr;
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    if (!zone || !voices || slot < 0 || slot > 3)
        return;
    // The number is used as an index, so it is capped at 127; a negative reading counts as 0. As
    // lastSeen starts at -1, the first reading gets through even when it is 0.
    const int32_t controller = std::min<int32_t>(zone->controllers[slot], 127);
    const int32_t now = std::max<int32_t>(0, voices->getControllerValues(sampler->getFocusChannel())[controller]);
    if (now == lastSeen)
        return;
    lastSeen = now;
    // During an edit the knob stays where the user holds it; just the number is refreshed.
    if (isEditing()) {
        changed(kChanged);
        return;
    }
    float x = float(now) / 127.0f;
    // The controller value is the curve's output and the knob its input, hence the inverse.
    // Without a curve, 100 gives 0.7874 and knob value 25801.
    if (e && e->curve)
        x = e->curve->inverse(x);
    // While this is set update() sends nothing, so a followed value is not echoed back as an edit.
    sending = true;
    setFloatValue(std::round(x * 32767.0f));
    sending = false;
    changed(kChanged);
}

void VsModControllerValue::toString(FTypes::String& text) const
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(std::max(lastSeen, 0)));
    text = number;
}

void VsModControllerValue::send(float normalized)
{
    if (sampler)
        sampler->setQuickControl(sampler->getFocusChannel(), VsQuickControlsEditor::kNotAssigned + control,
            normalized, false);
    changedFlag = true;
}

void VsModControllerValue::fromString(const char* text)
{
    int n = 0;
    if (!text || std::sscanf(text, "%d", &n) != 1)
        return;
    // An entry of 200 is limited to 1. The knob is not set here; follow() moves it once the
    // controller reads differently.
    float x = std::clamp(float(n) / 127.0f, 0.0f, 1.0f);
    const VsUserParamSet::Control* e = entry();
    if (e && e->curve)
        x = e->curve->inverse(x);
    send(x);
}

void VsModControllerValue::update(CmObject* sender, int32_t message)
{
    if (sender == this && message == kChanged && !sending)
        send(getNormalized());
}

int32_t VsModControllerValue::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        follow();
        return 1;
    }
    return UFloatValue::receiveMessage(message);
}
