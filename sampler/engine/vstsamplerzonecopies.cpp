/*
 * Copies one setting, envelope or curve from the editor's focus patch level to the zones below it.
 * Each method passes a small visitor to zoneCopiesWalk, which descends through focusPatch, and
 * selectedZonesOnly narrows the visitor to selected zones. A source may belong to a visited zone,
 * so the copies skip assigning an object to itself.
 */
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/xfadeenvelope.h"

namespace {

// Every zone of the tree, folders before the patch's own zones.
template <class Visit>
void zoneCopiesWalk(VstSamplerPatch* patch, const Visit& visit)
{
    if (!patch)
        return;
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        zoneCopiesWalk(patch->getChild(i), visit);
    for (int32_t i = 0; i < patch->getSampleCount(); ++i)
        if (VstSample* zone = patch->getSample(i))
            visit(*zone);
}

} // namespace

void VstSampler::setOneShotOnZones(bool on)
{
    zoneCopiesWalk(focusPatch, [&](VstSample& zone) {
        // Unlike the copy methods below, this one also reaches currentSample when it is not
        // selected.
        if (!selectedZonesOnly || zone.isSelected() || &zone == currentSample)
            zone.setOneShot(on);
    });
}

void VstSampler::copyStepEnvelopeToZones(const StepEnvelope* envelope)
{
    if (!envelope)
        return;
    zoneCopiesWalk(focusPatch, [&](VstSample& zone) {
        if (selectedZonesOnly && !zone.isSelected())
            return;
        StepEnvelope* own = zone.getStepEnvelope();
        if (own && own != envelope)
            own->assign(*envelope);
    });
}

void VstSampler::copyEnvelopeToZones(const MultiPointEnvelope* envelope, int32_t kind)
{
    if (!envelope || kind < 0 || kind > 3)
        return;
    zoneCopiesWalk(focusPatch, [&](VstSample& zone) {
        if (selectedZonesOnly && !zone.isSelected())
            return;
        // Bit 0 of kind picks the envelope and values from 2 up copy curves only: 0 is the whole
        // filter envelope, 1 the whole amp envelope, 2 filter curves, 3 amp curves.
        MultiPointEnvelope* own = (kind & 1) ? zone.getAmpEnvelope() : zone.getFilterEnvelope();
        if (!own || own == envelope)
            return;
        if (kind < 2)
            own->assign(*envelope);
        else
            own->assignCurves(*envelope);
    });
}

void VstSampler::copyModCurveToZones(const XFadeEnvelope* curve, int32_t row, bool tableOn)
{
    if (!curve || row < 0 || row >= VstSample::kCurveRows)
        return;
    zoneCopiesWalk(focusPatch, [&](VstSample& zone) {
        if (selectedZonesOnly && !zone.isSelected())
            return;
        XFadeEnvelope* own = zone.getModCurve(row, true);
        if (!own)
            return;
        if (own != curve)
            own->assign(*curve);
        // Also reached for the zone that owns the source curve, so its table switch follows the
        // others.
        zone.setModCurveTable(row, tableOn);
    });
}
