/*
 * Keeps the sound page in step with the current zone: its envelopes, filter, play mode, voice
 * group and sends. refresh() reads the zone into the page's values; valueEdited() takes an edit
 * the other way, acts on the zone or a view, and then spreads envelope edits to other zones by the
 * selection rule. Edits made inside the envelope views arrive through envelopeEdited() and
 * stepEnvelopeEdited() instead. lastEnvelope remembers which curve is meant, 1 for the amplifier
 * and 0 for the filter. Code that narrows or widens the sampler's zone selection sets it back to
 * true before leaving.
 */
#include "sampler/editor/controllers/vssoundeditorcontroller.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vssoundenvelopeviews.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/voicegroup.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Filter menu tag -> filter type, 24 dB, vendor.
struct SoundFilterEntry
{
    // type runs 0..3 and is stored as type / 3, db is stored as 0 or 1, and vendor as 0 or 0.5.
    int32_t type, db, vendor;
};
// Indexed by menu tag, so the order must follow kSoundFilterTexts with the separator left out: tag
// 5 is "Waldorf LP 12dB", although it stands at position 6 in the menu.
constexpr SoundFilterEntry kSoundFilters[11] = {
    { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 }, { 0, 0, 1 },
    { 0, 1, 1 }, { 1, 0, 1 }, { 1, 1, 1 }, { 2, 0, 1 }, { 3, 0, 1 },
};
const char* const kSoundFilterTexts[] = { "LowPass 12dB", "LowPass 24dB", "HighPass", "BandPass", "Notch", "~-~",
    "Waldorf LP 12dB", "Waldorf LP 24dB", "Waldorf HP 12dB", "Waldorf HP 24dB", "Waldorf BandPass",
    "Waldorf Notch" };
// Tags and positions part ways after the first separator. "Enable Controller in Release" has
// position 4 but tag 3, and "Legato: From Range Start" position 9 but tag 6. syncPlayModeMenu()
// counts positions while valueEdited() gets tags, so a new row means changing both.
const char* const kSoundPlayModeTexts[] = { "Normal", "Play Raw", "Drum Mode", "~-~", "Enable Controller in Release",
    "~-~", "Group: First In First Out", "Group: Steal Lowest Amplitude", "~-~", "Legato: From Range Start" };

// Zone parameter numbers, as the sampler and the zone take them; the values behind them are
// normalized floats.
constexpr int32_t kParamFilterType = 11;
constexpr int32_t kParamFilterDb = 12;
constexpr int32_t kParamVoiceGroup = 20;
constexpr int32_t kParamRawPlay = 23;
constexpr int32_t kParamFilterVendor = 211;
constexpr int32_t kParamCtrlInRelease = 233;

int32_t soundBits(int32_t flags, int32_t bit, bool on) { return on ? (flags | bit) : (flags & ~bit); }

// Plain functions, so that their addresses fit the function-pointer form of forProgramZones().
void soundSetLegato(VstSample* zone, int32_t mode) { zone->setLegatoMode(mode); }
void soundSetOverlap(VstSample* zone, int32_t count) { zone->setOverlapCount(count); }

// Visits a patch's own zones first and then those of its child patches, at any depth. A null patch
// ends the descent and null zones are passed over.
template <class Visit>
void soundEachZone(VstSamplerPatch* patch, const Visit& visit)
{
    if (!patch)
        return;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i)
        if (VstSample* zone = patch->getSample(i))
            visit(zone);
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        soundEachZone(patch->getChild(i), visit);
}

} // namespace

// Separators get tag 0 and do not use up a number, so the real choices are tagged 0, 1, 2 and so
// on without gaps. The caller owns the returned menu and releases it once a value has taken it.
UMenu* vsBuildTaggedMenu(const char* const* texts, int32_t count)
{
    auto* menu = new UMenu;
    int32_t tag = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Four bytes take in the closing zero, so only the exact text "~-~" counts as a separator.
        if (!std::memcmp(texts[i], "~-~", 4))
            menu->addItem("~-~", 0);
        else
            menu->addItem(texts[i], tag++);
    }
    return menu;
}

// Entry n stands for the denominator 2 to the power n: a maximum of 256 gives nine entries, "1/1"
// to "1/256". That is why edits turn an index back with 1 << v.
VsSyncValue::VsSyncValue(int32_t maximum)
{
    char text[16];
    for (int32_t d = 1; d <= maximum; d *= 2) {
        std::snprintf(text, sizeof text, "1/%d", int(d));
        addString(text);
    }
}

// Finds the first power of two that is not below the denominator: 8 gives 3, 12 is rounded up to
// 4, and 1 or less gives 0. The limit of 30 keeps the shift inside a signed 32-bit number.
int32_t VsSyncValue::indexOf(int32_t denominator)
{
    int32_t n = 0;
    while ((1 << n) < denominator && n < 30)
        ++n;
    return n;
}

// Builds the view helper and the four view groups first, then the values. Those added to the
// activator are the ones refresh() disables when there is no current zone; the view switches, the
// envelope selectors and the filter and play mode menus stay outside it.
VsSoundEditorController::VsSoundEditorController(BriselEditor* editor)
    : VsEditorController(editor)
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    presets = new CPresetController(&CPresetStore::instance(), CPresetStore::kEnvelopes, this, 0);
    views = new VsSoundEnvelopeViews(this);

    auto group = [this](URadioValueGroup*& g, std::initializer_list<const char*> names, int32_t on,
                     int32_t stepTag) {
        g = new URadioValueGroup;
        int32_t i = 0;
        for (const char* name : names) {
            // The view buttons share one tag and are told apart by name. Only the second of a
            // group can have a tag of its own, which the step view needs to get its own case in
            // valueEdited().
            UValue* v = addBoolValue(this, i == 1 && stepTag ? stepTag : kTagViewSwitch, name);
            g->addValue(v, name);
            if (i == on)
                v->setValue(1);
            ++i;
        }
    };
    group(modulationGroup, { "showModulation", "showPlexor", "showAlternate" }, 0, 0);
    group(mainGroup, { "showEnvelope", "showModulationFrame", "showFX" }, 0, 0);
    group(envelopeKindGroup, { "showDCXEnvelope", "showStepEnvelope" }, 0, kTagStepView);
    group(fxGroup, { "showInsertFX", "showProgramFX", "showSendFX" }, 1, 0);

    activator.add(addIntValue(2, 32, this, kTagStepPoints, "stepPoints"));
    activator.add(addBoolValue(this, kTagStepSnap, "stepSnap"));
    activator.add(addBoolValue(this, kTagStepAbs, "stepAbs"));
    activator.add(addBoolValue(this, kTagStepSync, "stepSync"));
    activator.add(addBoolValue(this, kTagStepTriplet, "stepTriplet"));
    activator.add(addValue(new VsSyncValue(256), this, kTagStepDenom, "stepDenom"));
    UValue* freq = addFloatDefValue(0.01f, 30.0f, 1.0f, this, kTagStepFreq, "stepFreq");
    if (auto* f = dynamic_cast<UFloatValue*>(freq))
        f->setDecimals(2);
    activator.add(freq);
    activator.add(addBoolValue(this, kTagMpeSync, "mpeSync"));
    activator.add(addValue(new VsSyncValue(256), this, kTagMpeGridDenom, "mpeGridDenom"));
    activator.add(addBoolValue(this, kTagMpeTriplet, "mpeTriplet"));
    activator.add(addBoolValue(this, kTagMpeLoop, "mpeLoop"));
    activator.add(addBoolValue(this, kTagMpeEditMode, "mpeEditMode"));
    activator.add(addBoolValue(this, kTagMpeFill, "mpeFill"));
    const char* const points[] = { "2", "4", "8", "16", nullptr };
    activator.add(addValue(new UStringListValue(points), this, kTagMpeFillPoints, "mpeFillPoints"));
    addBoolValue(this, kTagVcaSelect, "vcaSelect")->setValue(1);
    addBoolValue(this, kTagVcfSelect, "vcfSelect");
    UMenu* filters = vsBuildTaggedMenu(kSoundFilterTexts, 12);
    addValue(new UMenuValue(filters, true), this, kTagFilterType, "filterType")->setValue(0);
    // The local reference ends here, as the value has taken the menu; the play mode menu below is
    // handled the same way.
    filters->release();
    activator.add(addIntDefValue(1, 16, 1, this, kTagVoiceGroup, "voiceGroup"));
    UMenu* modes = vsBuildTaggedMenu(kSoundPlayModeTexts, 10);
    addValue(new UMenuValue(modes, true), this, kTagPlayMode, "playMode")->setValue(0);
    modes->release();
    char name[16];
    // The sends get consecutive tags, 214 to 217, because other methods reach send n as
    // kTagSendLevel1 + n.
    for (int32_t n = 1; n <= 4; ++n) {
        std::snprintf(name, sizeof name, "sendLevel%d", int(n));
        activator.add(addIntDefValue(0, 100, 0, this, 213 + n, name));
    }
    activator.add(addBoolValue(this, kTagLegato, "legato"));
    activator.add(addIntValue(0, 16, this, kTagOverlap, "overlapCounter"));
}

// Stops listening to the editor before anything is taken down, so no message can arrive in
// between. The groups were created here and are released here.
VsSoundEditorController::~VsSoundEditorController()
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    delete views;
    presets->decRef();
    for (URadioValueGroup* g : { modulationGroup, mainGroup, envelopeKindGroup, fxGroup })
        g->release();
}

// Only "presets" is answered by this page; other names are passed to the editor.
IController* VsSoundEditorController::getController(const char* name)
{
    if (name && !std::strcmp(name, "presets"))
        return presets;
    return editor ? editor->getController(name) : nullptr;
}

// The four "select..." names stand for a group's index value, which lets a view switcher follow
// the whole group. If that group or its index is missing, the name is looked up like any other.
CmObject* VsSoundEditorController::findValue(const char* name)
{
    struct Entry
    {
        const char* name;
        URadioValueGroup* group;
    };
    if (name)
        for (const Entry& e : { Entry { "selectModulationView", modulationGroup }, Entry { "selectSoundView", mainGroup },
                 Entry { "selectFxView", fxGroup }, Entry { "selectEnvView", envelopeKindGroup } })
            if (!std::strcmp(name, e.name) && e.group && e.group->getIndex())
                return e.group->getIndex();
    return UValueContainer::findValue(name);
}

bool VsSoundEditorController::checkCondition(const char* condition)
{
    return editor ? editor->checkCondition(condition) : false;
}

UMenu* VsSoundEditorController::getPlayModeMenu() const
{
    auto* v = static_cast<UMenuValue*>(const_cast<VsSoundEditorController*>(this)->findValueByTag(kTagPlayMode));
    return v ? v->getMenuObject() : nullptr;
}

// Edit mode 1 limits edits to the selected zones. If the editor or the mode value is missing, the
// answer is true, the narrower of the two.
bool VsSoundEditorController::selectedOnly() const
{
    if (!editor)
        return true;
    UValue* mode = editor->getEditorValues().findValueByTag(BriselEditor::kTagSelectEditMode);
    return !mode || mode->getValue() == 1;
}

void VsSoundEditorController::setZoneParameter(int32_t p, float value)
{
    if (VstSampler* sampler = editor ? editor->getSampler() : nullptr)
        sampler->setFocusPatchParameter(p, value, false);
}

// The focused program's zones and those of its folders (where the current
// zone often lies), by the selection rule.
template <class Visit>
void VsSoundEditorController::forProgramZones(const Visit& visit)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    if (!sampler)
        return;
    // Read once before the walk, so that one rule holds for all zones.
    const bool only = selectedOnly();
    VstSample* current = sampler->getCurrentSample();
    soundEachZone(sampler->getFocusPatch(), [&](VstSample* zone) {
        // The current zone takes part even when it is not selected, since it is the one the page
        // shows.
        if (!only || zone->isSelected() || zone == current)
            visit(zone);
    });
}

void VsSoundEditorController::forProgramZones(void (*fn)(VstSample*, int32_t), int32_t arg)
{
    forProgramZones([&](VstSample* zone) { fn(zone, arg); });
}

// Without a zone the values fall back to fixed defaults: 16 steps, lowest frequency, first filter,
// no legato. The views are refreshed before the envelope is read, and the play mode menu comes
// last.
void VsSoundEditorController::refresh()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    activator.setEnabled(zone != nullptr);
    views->refresh(zone);
    MultiPointEnvelope* current = views->currentEnvelope(zone, lastEnvelope);
    if (IEnvelopeEditorView* e = views->getEnvelopeEditor()) {
        setValueOf(kTagMpeGridDenom, VsSyncValue::indexOf(e->getGridDenominator()));
        setValueOf(kTagMpeEditMode, e->getTimeEditMode());
    }
    const int32_t flags = current ? current->getMode() : 0;
    setValueOf(kTagMpeSync, flags & MultiPointEnvelope::kSync ? 1 : 0);
    setValueOf(kTagMpeTriplet, flags & MultiPointEnvelope::kTriplet ? 1 : 0);
    setValueOf(kTagMpeLoop, flags & MultiPointEnvelope::kLoop ? 1 : 0);
    StepEnvelope* step = zone ? zone->getStepEnvelope() : nullptr;
    setValueOf(kTagStepPoints, step ? step->getCount() : 16);
    const int32_t mode = step ? step->getMode() : 0;
    setValueOf(kTagStepAbs, mode & 1 ? 1 : 0);
    setValueOf(kTagStepSync, mode & 2 ? 1 : 0);
    setValueOf(kTagStepTriplet, mode & 4 ? 1 : 0);
    // The stored frequency is 0..1 and is spread over 0.01..30, so 0.5 shows as about 15.0 (0.01 +
    // 14.995). valueEdited() goes back through the value's normalized form.
    if (auto* f = dynamic_cast<UFloatValue*>(findValueByTag(kTagStepFreq)))
        f->setFloatValue(step ? float(0.01 + 29.99 * step->getFrequency()) : 0.01f);
    setValueOf(kTagStepDenom, step ? VsSyncValue::indexOf(step->getDenominator()) : 0);
    if (zone) {
        const float g = zone->getParameter(kParamVoiceGroup);
        // Groups 1..16 are stored as 0..1 in steps of 1/15. Group 3 is 2/15, so the sum is
        // 2.99999, the floor 2 and the result 3. A value between two steps goes up to the next
        // group, and 1.0 is caught apart.
        setValueOf(kTagVoiceGroup, 1 + (g >= 1.0f ? 15 : int32_t(std::floor(g * 15 + 0.99999))));
        // Undoes the division by 3 made when a filter is chosen; rounding absorbs the inexact
        // thirds, so 0.333 gives 1.
        const int32_t t = int32_t(std::lround(zone->getParameter(kParamFilterType) * 3));
        const bool vendor = zone->getParameter(kParamFilterVendor) >= 0.5f;
        const bool db24 = zone->getParameter(kParamFilterDb) >= 0.5f;
        // Stays -1 for a type outside 0..3, and the menu then keeps its choice. The slope is
        // looked at only where the menu offers two: low pass, and the high pass of the vendor set.
        // Type 1 with both flags gives 8.
        int32_t item = -1;
        switch (t) {
        case 0: item = vendor ? (db24 ? 6 : 5) : (db24 ? 1 : 0); break;
        case 1: item = vendor ? (db24 ? 8 : 7) : 2; break;
        case 2: item = vendor ? 9 : 3; break;
        case 3: item = vendor ? 10 : 4; break;
        default: break;
        }
        if (item >= 0)
            setValueOf(kTagFilterType, item);
        setValueOf(kTagLegato, zone->getLegatoMode() > 0 ? 1 : 0);
        setValueOf(kTagOverlap, zone->getOverlapCount());
    } else {
        setValueNotifyOf(kTagFilterType, 0);
        setValueOf(kTagLegato, 0);
        setValueOf(kTagOverlap, 0);
    }
    for (int32_t n = 0; n < 4; ++n)
        if (UValue* s = findValueByTag(kTagSendLevel1 + n))
            s->setNormalized(zone ? zone->getSend(n) : 0.0f);
    syncPlayModeMenu();
}

// The view's own selection counts when there is a view. At most one selector is lit, and neither
// while the step view is shown.
void VsSoundEditorController::syncEnvelopeSelectors()
{
    // Without the envelope view both selectors stay dark.
    IEnvelopeEditorView* e = views->getEnvelopeEditor();
    auto* shown = dynamic_cast<UValue*>(findValue("showDCXEnvelope"));
    const int32_t i = e ? e->getSelectedEnvelope() : lastEnvelope;
    const bool on = e && shown && shown->getValue();
    setValueOf(kTagVcaSelect, on && i == 1 ? 1 : 0);
    setValueOf(kTagVcfSelect, on && i == 0 ? 1 : 0);
}

// Rebuilds all check marks from the zone. Three independent things share this menu: the play mode,
// the voice group's stealing rule and the legato start, so several rows can be checked at once.
void VsSoundEditorController::syncPlayModeMenu()
{
    UMenu* menu = getPlayModeMenu();
    if (!menu)
        return;
    for (int32_t i = 0; i < menu->countItems(); ++i)
        menu->getItem(i)->setChecked(false);
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    int32_t position = 0;
    if (zone) {
        // One shot is asked first because Drum Mode also turns raw play on; the other way round it
        // would show as Play Raw.
        position = zone->isOneShot() ? 2 : (zone->getParameter(kParamRawPlay) != 0.0f ? 1 : 0);
        if (zone->getParameter(kParamCtrlInRelease) != 0.0f)
            menu->getItem(4)->setChecked(true);
        // The voice group is asked for only when the zone sits in a patch. Without a group the
        // first-in-first-out row is checked.
        VoiceGroup* group = zone->getPatch() ? zone->getVoiceGroupRecord() : nullptr;
        menu->getItem(group && group->getMode() == VoiceGroup::kLowestAmplitude ? 7 : 6)->setChecked(true);
        if (zone->getLegatoMode() == 2)
            menu->getItem(9)->setChecked(true);
    }
    menu->getItem(position)->setChecked(true);
    // A choice of tag 3 to 6 is an action and not a lasting mode, so the menu value goes back to
    // the play mode. For 0 to 2 position and tag are equal.
    setValueOf(kTagPlayMode, position);
}

// Editor messages end in the first block. A destroyed sender is only reported to the views and
// never cast, and only changes of values go on to valueEdited().
void VsSoundEditorController::update(CmObject* sender, int32_t message)
{
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == IVsEditor::kNotifySampleChanged) {
            refresh();
            presets->selectPreset(CPresetControllerBase::kNone);
        }
        return;
    }
    if (message == kDestroyed) {
        views->viewEnded(sender);
        return;
    }
    if (message == kChanged && sender && sender->isKindOf("UValue"))
        valueEdited(static_cast<UValue*>(sender));
}

// Cases that break go on to the common tail, which copies envelope edits to other zones; cases
// that return have nothing to spread. Several cases correct a value and announce it again, so this
// method can be entered from within itself.
void VsSoundEditorController::valueEdited(UValue* value)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    const int32_t t = value->getTag();
    const int32_t v = value->getValue();
    // Tags from 1002 up are let through without a zone, so the code they reach has to cope with a
    // null zone.
    if (!zone && t < 1002)
        return;
    StepEnvelope* step = zone ? zone->getStepEnvelope() : nullptr;
    MultiPointEnvelope* env = views->currentEnvelope(zone, lastEnvelope);
    const bool only = selectedOnly();
    switch (t) {
    case kTagStepPoints:
        if (step)
            step->setStepCount(v);
        break;
    case kTagStepSnap:
        if (IStepEditorView* stepView = views->getStepEditor())
            stepView->setSnap(v != 0);
        break;
    case kTagStepAbs:
    case kTagStepSync:
        // In the step mode, bit 1 is absolute, bit 2 sync and bit 4 triplet; refresh() reads the
        // same bits.
        if (step)
            step->setMode(soundBits(step->getMode(), t == kTagStepAbs ? 1 : 2, v != 0));
        break;
    case kTagStepTriplet:
        // Triplets need sync, so switching them on sets both bits (6), while switching them off
        // clears only the triplet bit and sync stays.
        if (step)
            step->setMode(v ? (step->getMode() | 6) : (step->getMode() & ~4));
        break;
    case kTagStepFreq:
        if (step)
            step->setFrequency(value->getNormalized());
        break;
    case kTagStepDenom:
        if (step)
            step->setDenominator(1 << v);
        break;
    case kTagMpeSync:
        if (env)
            env->setMode(soundBits(env->getMode(), MultiPointEnvelope::kSync, v != 0));
        break;
    case kTagMpeTriplet:
        if (env)
            env->setMode(v ? (env->getMode() | MultiPointEnvelope::kSync | MultiPointEnvelope::kTriplet)
                            : (env->getMode() & ~MultiPointEnvelope::kTriplet));
        break;
    case kTagMpeLoop:
        // A loop needs a sustain point beyond 1. Otherwise the switch takes itself back; the value
        // is cleared before it is announced, so the repeated message carries 0 and does not end up
        // here again.
        if (env && v && env->getSustainPoint() <= 1) {
            value->setValue(0);
            value->changed(kChanged);
            return;
        }
        if (env)
            env->setMode(soundBits(env->getMode(), MultiPointEnvelope::kLoop, v != 0));
        break;
    case kTagMpeFill:
        if (v && views->getEnvelopeEditor()) {
            static const int32_t fills[] = { 2, 4, 8, 16 };
            UValue* points = findValueByTag(kTagMpeFillPoints);
            const int32_t k = points ? points->getValue() : 0;
            // The list gives an index, not a number of points: entry 2 stands for 8. An index
            // outside the table falls back to 2 points.
            views->getEnvelopeEditor()->fillPoints(fills[k >= 0 && k < 4 ? k : 0]);
            views->syncZoomControl();
        }
        break;
    case kTagMpeGridDenom:
        if (IEnvelopeEditorView* e = views->getEnvelopeEditor()) {
            e->setGridDenominator(1 << v);
            // Read back from the view, so the menu shows the grid the view really has.
            setValueOf(kTagMpeGridDenom, VsSyncValue::indexOf(e->getGridDenominator()));
            views->syncZoomControl();
        }
        break;
    case kTagMpeEditMode:
        if (IEnvelopeEditorView* e = views->getEnvelopeEditor())
            e->setTimeEditMode(v);
        break;
    case kTagFilterType:
        // The three parameters together make up one menu choice. Tag 8 writes 1/3, 1 and 0.5,
        // which refresh() reads as type 1, 24 dB and vendor, and so as item 8 again.
        if (v >= 0 && v <= 10) {
            const SoundFilterEntry& f = kSoundFilters[v];
            setZoneParameter(kParamFilterType, float(f.type) / 3.0f);
            setZoneParameter(kParamFilterDb, float(f.db));
            setZoneParameter(kParamFilterVendor, float(f.vendor) / 2.0f);
        }
        break;
    case kTagPlayMode:
        // Play Raw and Drum Mode both set raw play and differ in one shot; Normal clears both.
        switch (v) {
        case 0:
            setZoneParameter(kParamRawPlay, 0.0f);
            sampler->setOneShotOnZones(false);
            break;
        case 1:
            sampler->setOneShotOnZones(false);
            setZoneParameter(kParamRawPlay, 1.0f);
            break;
        case 2:
            setZoneParameter(kParamRawPlay, 1.0f);
            sampler->setOneShotOnZones(true);
            break;
        case 3:
            // The row works as a toggle, so the new state comes from the zone and not from the
            // menu value.
            setZoneParameter(kParamCtrlInRelease, zone->getParameter(kParamCtrlInRelease) == 0.0f ? 1.0f : 0.0f);
            break;
        case 4:
        case 5:
            // The stealing rule is kept in the voice group record, so it is set there once and not
            // zone by zone.
            if (VoiceGroup* group = zone->getPatch() ? zone->getVoiceGroupRecord() : nullptr)
                group->setMode(v == 5 ? VoiceGroup::kLowestAmplitude : VoiceGroup::kFirstInFirstOut);
            break;
        case 6:
            // Legato modes 1 and 2 are both on and differ in where legato starts. The row swaps
            // them, and does nothing while legato is off.
            if (zone->getLegatoMode() > 0)
                forProgramZones(&soundSetLegato, zone->getLegatoMode() == 1 ? 2 : 1);
            break;
        default:
            break;
        }
        syncPlayModeMenu();
        break;
    case kTagVoiceGroup:
        // Group 1 becomes 0 and group 16 becomes 1; group 5 is written as 4/15. The zone then
        // belongs to another group, so the stealing rows and the "param:Voices" value have to be
        // shown anew.
        setZoneParameter(kParamVoiceGroup, float(v - 1) / 15.0f);
        syncPlayModeMenu();
        if (UValue* voicesValue = editor ? static_cast<UValue*>(editor->findValue("param:Voices")) : nullptr)
            voicesValue->changed(kChanged);
        break;
    case kTagLegato:
        forProgramZones(&soundSetLegato, v ? 1 : 0);
        syncPlayModeMenu();
        break;
    case kTagOverlap:
        forProgramZones(&soundSetOverlap, v);
        break;
    case kTagSendLevel1:
    case kTagSendLevel1 + 1:
    case kTagSendLevel1 + 2:
    case kTagSendLevel1 + 3: {
        const float level = value->getNormalized();
        forProgramZones([&](VstSample* z) { z->setSend(t - kTagSendLevel1, level); });
        // A send into the global slots makes them run.
        sampler->updateGlobalEffectFlag();
        break;
    }
    case kTagVcaSelect:
    case kTagVcfSelect:
        // The preset list must offer the kind of envelope on screen, as handlePreset() expects
        // objects of that kind.
        if (presets->getList()->getCategory() != CPresetStore::kEnvelopes)
            presets->setCategory(CPresetStore::kEnvelopes);
        if (v) {
            // Announcing the curve view can run syncEnvelopeSelectors() through the view switch
            // case, so lastEnvelope and the other selector are set after it and have the last
            // word.
            setValueNotifyOf("showDCXEnvelope", 1);
            lastEnvelope = t == kTagVcaSelect ? 1 : 0;
            setValueOf(t == kTagVcaSelect ? kTagVcfSelect : kTagVcaSelect, 0);
            if (IEnvelopeEditorView* e = views->getEnvelopeEditor())
                e->selectEnvelope(lastEnvelope);
            refresh();
        } else {
            // Clicking the lit selector does not put it out: it is set again, as in a radio group.
            value->setValue(1);
            value->changed(kChanged);
        }
        break;
    case kTagStepView:
        if (presets->getList()->getCategory() != CPresetStore::kStepEnvelopes)
            presets->setCategory(CPresetStore::kStepEnvelopes);
        // The curve view is switched off before the selectors are synced, because they go dark
        // only when it reads 0.
        if (v)
            setValueOf("showDCXEnvelope", 0);
        syncEnvelopeSelectors();
        [[fallthrough]];
    case kTagViewSwitch:
        // A view button cannot be switched off by hand, since one view of a group has to stay on.
        if (!v) {
            value->setValue(1);
            value->changed(kChanged);
        }
        // The radio group turns the step view off without a word to us:
        // the curves coming back is the selectors' cue.
        if (value == findValue("showDCXEnvelope"))
            syncEnvelopeSelectors();
        return;
    default:
        return;
    }
    if (!zone)
        return;
    // The edit spreads to the program's zones by the selection rule.
    sampler->setSelectedZonesOnly(only);
    // Relies on the step tags forming one unbroken range from kTagStepPoints to kTagStepDenom; the
    // curve tags from 200 to kTagMpeFill are used the same way below.
    if (t >= kTagStepPoints && t <= kTagStepDenom) {
        sampler->copyStepEnvelopeToZones(step);
        views->markStepDirty();
    } else if (t >= 200 && t <= kTagMpeFill && env) {
        // The copy needs to know which envelope it is: 1 for the amplifier, 0 for the filter. The
        // view's selection comes before the remembered one.
        const int32_t kind =
            views->getEnvelopeEditor() ? views->getEnvelopeEditor()->getSelectedEnvelope() : lastEnvelope;
        sampler->copyEnvelopeToZones(env, kind == 1 ? 1 : 0);
        views->markEnvelopeDirty();
    }
    // True is the resting state; there is no way out between setting the rule and this line.
    sampler->setSelectedZonesOnly(true);
}

// Takes messages about the envelope views and answers 1 for those it handles. A new selection
// needs a full refresh, while changed envelopes only mark the view for redrawing and a changed
// grid only moves the menu.
int32_t VsSoundEditorController::receiveMessage(FMessage* message)
{
    if (message && message->isName("Select Envelope")) {
        refresh();
        syncEnvelopeSelectors();
        return 1;
    }
    if (message && (message->isName("updateEnvelopes") || message->isName("Grid Changed"))) {
        IEnvelopeEditorView* e = views->getEnvelopeEditor();
        if (message->isName("Grid Changed"))
            setValueOf(kTagMpeGridDenom, e ? VsSyncValue::indexOf(e->getGridDenominator()) : 0);
        else
            views->markEnvelopeDirty();
        return 1;
    }
    return VsEditorController::receiveMessage(message);
}

UView* VsSoundEditorController::createControl(FViewNode* node, CmObject* description)
{
    return views->createControl(node, description);
}

void VsSoundEditorController::valueChanged(CControl* control)
{
    views->valueChanged(control);
}

// Works on the kind of envelope now shown. False is returned only without a zone; a preset of the
// wrong type changes nothing and still counts as handled.
bool VsSoundEditorController::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    if (!zone)
        return false;
    const bool stepShown = !getValueOf("showDCXEnvelope");
    StepEnvelope* step = zone->getStepEnvelope();
    MultiPointEnvelope* env = lastEnvelope == 1 ? zone->getAmpEnvelope() : zone->getFilterEnvelope();
    if (code == kApplyPreset) {
        CPresetObject* object = item ? item->getObject() : nullptr;
        if (stepShown) {
            auto* preset = dynamic_cast<StepEnvelope*>(object);
            if (!preset || !step)
                return true;
            // The contents are copied into the zone's own envelope, so the preset stays untouched.
            // The page is refreshed first and the result then spreads to the other zones like an
            // edit made in the view.
            step->assign(*preset);
            refresh();
            stepEnvelopeEdited();
        } else {
            auto* preset = dynamic_cast<MultiPointEnvelope*>(object);
            if (!preset || !env)
                return true;
            env->assign(*preset);
            refresh();
            envelopeEdited(lastEnvelope, kEnvelopeEdited);
        }
    } else if (code == kStorePreset && item) {
        if (stepShown) {
            if (!step)
                return true;
            // The preset gets a copy of its own, made with the same count and mode before the
            // contents are assigned.
            auto* copy = new StepEnvelope(step->getCount(), step->getMode());
            copy->assign(*step);
            item->setObject(copy);
        } else if (env) {
            auto* copy = new MultiPointEnvelope(env->getCapacity());
            copy->assign(*env);
            item->setObject(copy);
        }
    }
    return true;
}

// Sends a parameter's present value through the sampler again, for edits that changed the envelope
// object directly. The host index counts the global parameters, then a block of zone parameters
// per channel: p = 138 on channel 2 is kGlobalParameters + 2 * kZoneParameters + 138. A p outside
// the block has no host index and gets no begin and end of edit.
void VsSoundEditorController::republish(int32_t p, bool gesture)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    if (!zone)
        return;
    const int32_t host = p < VstSampler::kZoneParameters
        ? VstSampler::kGlobalParameters + sampler->getFocusChannel() * VstSampler::kZoneParameters + p
        : -1;
    if (gesture && host >= 0)
        sampler->beginEdit(host);
    sampler->setFocusPatchParameter(p, zone->getParameter(p), false);
    if (gesture && host >= 0)
        sampler->endEdit(host);
}

// For step edits made in the view, which do not pass through valueEdited(); the same rule is set
// and put back here.
void VsSoundEditorController::stepEnvelopeEdited()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    if (!zone || !zone->getStepEnvelope())
        return;
    sampler->setSelectedZonesOnly(selectedOnly());
    sampler->copyStepEnvelopeToZones(zone->getStepEnvelope());
    sampler->setSelectedZonesOnly(true);
}

// Decides by the kind of edit how much is copied and sent again. A dragged attack, decay, sustain
// or release concerns one parameter and is framed as a host gesture, loop points need only the
// copy, and other edits send everything.
void VsSoundEditorController::envelopeEdited(int32_t index, int32_t kind)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    if (!zone)
        return;
    const int32_t i = index == 1 ? 1 : 0;
    MultiPointEnvelope* env = i == 1 ? zone->getAmpEnvelope() : zone->getFilterEnvelope();
    if (!env)
        return;
    // The filter envelope has parameters 138..153 and curves 194..201, the amplifier 154..169 and
    // 202..209. An amplifier decay is therefore 154 + 1 = 155.
    const int32_t first = i == 0 ? 138 : 154;
    const int32_t curves = i == 0 ? 194 : 202;
    if (kind == kEnvelopeEditBegins) {
        // The reference has to be taken before the drag changes anything, so this returns without
        // copying or settling.
        sampler->captureEditReference(first, nullptr);
        return;
    }
    sampler->setSelectedZonesOnly(selectedOnly());
    switch (kind) {
    case kEnvelopeLoopStart:
    case kEnvelopeLoopEnd:
        sampler->copyEnvelopeToZones(env, i);
        break;
    case kEnvelopeCurve:
        // Kinds 2 and 3 are the curve forms of the filter and amplifier copy, beside 0 and 1 for
        // the envelopes themselves.
        sampler->copyEnvelopeToZones(env, 2 + i);
        for (int32_t k = 0; k < 8; ++k)
            republish(curves + k, false);
        break;
    case kEnvelopeAttack:
        republish(first, true);
        break;
    case kEnvelopeDecay:
        republish(first + 1, true);
        break;
    case kEnvelopeRelease:
        republish(i == 0 ? 242 : 240, true);
        break;
    case kEnvelopeSustain:
        republish(i == 0 ? 241 : 239, true);
        break;
    default:
        sampler->copyEnvelopeToZones(env, i);
        // Sends 24 parameters: sixteen from first on and eight curves. They go without gestures,
        // as no single one was dragged.
        for (int32_t k = 0; k < 8; ++k) {
            republish(first + k, false);
            republish(first + 8 + k, false);
            republish(curves + k, false);
        }
        break;
    }
    sampler->setSelectedZonesOnly(true);
    envelopeSettled(i);
}

// Runs after each finished edit, whatever its kind, once the selection rule is back at rest.
void VsSoundEditorController::envelopeSettled(int32_t index)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    if (!zone)
        return;
    // Sustain and release are no host parameters, so the macro page would
    // not hear of them otherwise.
    if (IController* macro = editor->findController("macro")) {
        FMessage message("updateEnvelopes");
        macro->notify(&message);
    }
    MultiPointEnvelope* env = index == 1 ? zone->getAmpEnvelope() : zone->getFilterEnvelope();
    // A loop whose start is not before its end cannot run.
    if (env && (env->getMode() & MultiPointEnvelope::kLoop) && env->getLoopStart() >= env->getLoopEnd()) {
        // With start 3 and end 3 the loop flag is cleared in the envelope. The switch on the page
        // follows only if it is showing this envelope.
        env->setMode(env->getMode() & ~MultiPointEnvelope::kLoop);
        if (index == lastEnvelope)
            setValueOf(kTagMpeLoop, 0);
    }
    views->syncZoomControl();
}
