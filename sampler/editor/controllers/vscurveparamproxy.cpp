#include "sampler/editor/controllers/vscurveparamproxy.h"

#include "sampler/editor/controllers/vsquickcontrolseditorshared.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>

VsCurveParamProxy::VsCurveParamProxy(VstSampler* sampler, VstSamplerPatch* p, int32_t q, UValue* effectValue)
    : VSTParameterProxy(sampler, 0)
    , program(p)
    , control(q)
    , wrapped(effectValue)
{
    if (wrapped) {
        wrapped->incRef();
        wrapped->addDependent(this);
    }
}

VsCurveParamProxy::~VsCurveParamProxy()
{
    if (wrapped) {
        wrapped->removeDependent(this);
        wrapped->decRef();
    }
}

const VsUserParamSet::Control* VsCurveParamProxy::entry() const { return quickcontrols::quickEntry(program, control); }

float VsCurveParamProxy::getNormalized() const
{
    if (!wrapped)
        return 0.0f;
    const float x = wrapped->getNormalized();
    const VsUserParamSet::Control* e = entry();
    if (!e || !e->curve || (e->kind & 0xFF) == 2)
        return x;
    return e->curve->inverse(x);
}

void VsCurveParamProxy::setNormalized(float value)
{
    if (!wrapped)
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    const VsUserParamSet::Control* e = entry();
    if (e && e->curve && (e->kind & 0xFF) != 2)
        value = e->curve->value(value);
    changedFlag = true;
    // The effect changes through its own value's path.
    wrapped->setNormalizedNotify(value, true);
}

void VsCurveParamProxy::toString(FTypes::String& text) const
{
    if (wrapped)
        wrapped->toString(text);
}

void VsCurveParamProxy::fromString(const char* text)
{
    if (!wrapped)
        return;
    wrapped->fromString(text);
    changedFlag = true;
}

void VsCurveParamProxy::update(CmObject* sender, int32_t message)
{
    if (sender == wrapped && message == kChanged) {
        changedFlag = true;
        changed(kChanged);
        return;
    }
    VSTParameterProxy::update(sender, message);
}
