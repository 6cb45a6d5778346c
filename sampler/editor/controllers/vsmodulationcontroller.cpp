/*
 * Edits the focused zone's twelve modulation rows, each with a source, an amount and a
 * destination, and shows the settings of one chosen source beside them. refresh() loads the zone's
 * normalized parameters as integer codes into the values; update() takes edits, writes them back
 * and opens the matching panel through showAdjust(). Views come from templates, and buildingRow
 * lets one row template serve all rows by adding the row number to value names. A zone change
 * while the page is hidden is deferred and caught up by bringUpToDate(). Presets write the
 * parameters directly and end with a refresh().
 */
#include "sampler/editor/controllers/vsmodulationcontroller.h"

#include "framework/gui/app/ualert.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/description/fviewnode.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/controllers/vssoundeditorcontroller.h"
#include "sampler/voicedata/xfadeenvelope.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vsmodulationpreset.h"
#include "sampler/model/vstsample.h"
#include "sampler/pluginui/cpresetcontroller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The codes used below count these texts from 0 without the "~-~" separators: "NoteOn Velocity" is
// 3, "Midi Contr. 1" is 7, "Amount 1" is 22 and "Step Envelope" is 34. Inserting a text shifts
// every later code and with it the meaning of stored zones.
const char* const kModSourceTexts[] = { " -- OFF -- ", "~-~", "LFO 1", "LFO 2", "NoteOn Velocity", "Pitch Wheel (1)",
    "Mod. Wheel (1)", "Aftertouch", "Midi Contr. 1", "Midi Contr. 2", "Midi Contr. 3", "Midi Contr. 4", "Output",
    "DCF Envelope", "DCA Envelope", "NoteOn (1)", "NoteOff Velocity", "Glide", "Noise", "NoteOn (2)",
    "NoteOn Velocity (2)", "Pitch Wheel (2)", "Mod. Wheel (2)", "~-~", "Amount 1", "Amount 2", "Amount 3", "Amount 4",
    "Amount 5", "Amount 6", "Amount 7", "Amount 8", "Amount 9", "Amount 10", "Amount 11", "Amount 12", "~-~",
    "Step Envelope" };
// Counted the same way: "Cutoff" is 1, "Amount 1" is 6, "Amount 12" is 17 and "Sample Start" is
// 21.
const char* const kModDestinationTexts[] = { " -- NONE -- ", "~-~", "Cutoff", "Resonance", "Volume", "Pan", "Pitch",
    "~-~", "Amount 1", "Amount 2", "Amount 3", "Amount 4", "Amount 5", "Amount 6", "Amount 7", "Amount 8",
    "Amount 9", "Amount 10", "Amount 11", "Amount 12", "~-~", "Volume (2)", "Envelope Attack", "Envelope Release",
    "Sample Start" };

// Each constant is the first of twelve consecutive parameters, one per row, so the sources are 78
// to 89 and the amounts follow at 90.
constexpr int32_t kModParamSource = 78;
constexpr int32_t kModParamAmount = 90;
constexpr int32_t kModParamDestination = 102;
constexpr int32_t kModParamSourceValue = 114;
constexpr int32_t kModParamAmountValue = 126;
// The highest code, not the number of codes: code / 34 maps 0 to 34 onto 0 to 1.
constexpr int32_t kModSourceCodes = 34;
constexpr int32_t kModDestinationCodes = 21;

// The standard sources with their own offset, range, function and curve.
struct ModStandardSource
{
    int32_t code, offset, curve;
};
// Range and function follow the offset directly, so source 14 has 170, 171 and 172. The first
// eight entries fill 170 to 193 without gaps, which the preset loops depend on when they step by
// 3; source 15 lies apart at 235.
constexpr ModStandardSource kModStandard[9] = {
    { 14, 170, 4 }, { 3, 176, 6 }, { 4, 182, 8 }, { 5, 188, 10 }, { 18, 173, 5 },
    { 19, 179, 7 }, { 20, 185, 9 }, { 21, 191, 11 }, { 15, 235, 12 },
};
// The preset's order of the eight standard sources.
constexpr int32_t kModPresetOrder[8] = { 14, 18, 3, 19, 4, 20, 5, 21 };
// The source each curve slot belongs to.
constexpr int32_t kModCurveSources[13] = { 7, 8, 9, 10, 14, 18, 3, 19, 4, 20, 5, 21, 15 };

// Rounds instead of cutting, because code / range * range may come out just below the whole
// number. 22 is stored as 0.6471 and reads back as 22.
int32_t modCode(float normalized, int32_t range) { return int32_t(std::lround(normalized * float(range))); }

// Modulation value 1..12 a source or destination code names, 0 for none.
int32_t modValueOfSource(int32_t code) { return code >= 22 && code <= 33 ? code - 21 : 0; }
// Destination 6 gives value 1 and 17 gives 12. The same amounts are 22 to 33 as sources, so the
// two kinds of code must not be mixed.
int32_t modValueOfDestination(int32_t code) { return code >= 6 && code <= 17 ? code - 5 : 0; }

// The rows of a zone in codes.
struct ModRowCodes
{
    int32_t source = 0, amount = 0, destination = 0;
};
// Without a zone each row reads as 0, 0, 0, which is off with no destination.
void modZoneRows(VstSample* zone, ModRowCodes rows[12])
{
    for (int32_t r = 0; r < 12; ++r) {
        rows[r].source = zone ? modCode(zone->getParameter(kModParamSource + r), kModSourceCodes) : 0;
        rows[r].amount = zone ? modCode(zone->getParameter(kModParamAmount + r), kModSourceCodes) : 0;
        rows[r].destination = zone ? modCode(zone->getParameter(kModParamDestination + r), kModDestinationCodes) : 0;
    }
}

// Marks the modulation values the rows with a destination name.
int32_t modValuesInUse(const int32_t src[12], const int32_t amt[12], const int32_t dst[12], bool used[13])
{
    for (int32_t n = 0; n <= 12; ++n)
        used[n] = false;
    for (int32_t r = 0; r < 12; ++r) {
        if (!dst[r])
            continue;
        // Codes that name no modulation value land in used[0]. That entry is a dump that spares a
        // test here, and the count below starts at 1 to leave it out.
        used[modValueOfSource(src[r])] = true;
        used[modValueOfSource(amt[r])] = true;
        used[modValueOfDestination(dst[r])] = true;
    }
    int32_t count = 0;
    for (int32_t n = 1; n <= 12; ++n)
        count += used[n] ? 1 : 0;
    return count;
}

} // namespace

VsModulationController::VsModulationController(BriselEditor* editor)
    : VsEditorController(editor)
{
    // The editor reports sample changes to its dependents; update() reloads the page on them.
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    presets = new CPresetController(&CPresetStore::instance(), CPresetStore::kModulation, this, 0);
    adjust = new VsModAdjustController(editor);
    // Shared by the source and amount menus of all rows, and kept until the destructor because
    // sourceText() looks up titles in it.
    sourceMenu = vsBuildTaggedMenu(kModSourceTexts, int32_t(sizeof kModSourceTexts / sizeof *kModSourceTexts));
    UMenu* destinations
        = vsBuildTaggedMenu(kModDestinationTexts, int32_t(sizeof kModDestinationTexts / sizeof *kModDestinationTexts));
    char name[32], text[8];
    for (int32_t n = 1; n <= kRows; ++n) {
        std::snprintf(name, sizeof name, "Index%d", int(n));
        std::snprintf(text, sizeof text, "%d", int(n));
        static_cast<UStringValue*>(addStringValue(nullptr, 0, name))->setText(text);
        std::snprintf(name, sizeof name, "Source%d", int(n));
        // Row n gets the base tag plus n - 1, so tag minus base is the row counted from 0, while
        // the names count from 1.
        addValue(new UMenuValue(sourceMenu, true), this, kTagSource - 1 + n, name);
        std::snprintf(name, sizeof name, "Source Value%d", int(n));
        // The alias starts without a target; refreshRow() points it at a parameter once the row's
        // source is one of the amounts.
        addAliasValue(nullptr, kTagSourceValue - 1 + n, name);
        std::snprintf(name, sizeof name, "editSource%d", int(n));
        addPushValue(this, kTagEditSource - 1 + n, name);
        std::snprintf(name, sizeof name, "Amount%d", int(n));
        addValue(new UMenuValue(sourceMenu, true), this, kTagAmount - 1 + n, name);
        std::snprintf(name, sizeof name, "Amount Value%d", int(n));
        addAliasValue(nullptr, kTagAmountValue - 1 + n, name);
        std::snprintf(name, sizeof name, "editAmount%d", int(n));
        addPushValue(this, kTagEditAmount - 1 + n, name);
        std::snprintf(name, sizeof name, "Destination%d", int(n));
        addValue(new UMenuValue(destinations, true), this, kTagDestination - 1 + n, name);
    }
    addStringValue(nullptr, kTagAdjustTitle, "adjustTitle");
    addBoolValue(nullptr, kTagModWheelUsed, "modWheelUsed");
    addBoolValue(nullptr, kTagPitchWheelUsed, "pitchWheelUsed");
    destinations->release();
}

VsModulationController::~VsModulationController()
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    // Views that still exist must forget this controller; update() has set the pointers to null if
    // they were destroyed first.
    if (slotsView)
        slotsView->removeDependent(this);
    if (adjustView)
        adjustView->removeDependent(this);
    presets->decRef();
    adjust->decRef();
    sourceMenu->release();
}

VstSample* VsModulationController::zone() const
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    return sampler ? sampler->getCurrentSample() : nullptr;
}

void VsModulationController::setZoneParameter(int32_t p, float value)
{
    if (VstSampler* sampler = editor ? editor->getSampler() : nullptr)
        sampler->setFocusPatchParameter(p, value, false);
}

const char* VsModulationController::sourceText(int32_t code) const
{
    for (int32_t i = 0; i < sourceMenu->countItems(); ++i) {
        UMenuItem* item = sourceMenu->getItem(i);
        // Separators are items too, so one whose tag happens to match is passed over. A code
        // without an item gives an empty title.
        if (item->getTag() == code && std::strcmp(item->getTitle(), "~-~"))
            return item->getTitle();
    }
    return "";
}

// True when the source has settings to show. For amounts 22 to 33 it returns true but leaves r
// untouched, so a caller must sort those out before it uses the record.
bool VsModulationController::adjustRecord(int32_t code, VsModAdjustController::Record& r)
{
    if (code >= 7 && code <= 10) {
        // Code 8 gives controller parameter 69, offset 246, range 247, function 248 and curve slot
        // 1.
        r = { code, code + 61, 3 * code + 222, 3 * code + 223, 3 * code + 224, code - 7 };
        return true;
    }
    for (const ModStandardSource& s : kModStandard)
        if (s.code == code) {
            // Controller 0 marks a source without a controller number, which makes the adjust
            // page's "midiCC" condition false.
            r = { code, 0, s.offset, s.offset + 1, s.offset + 2, s.curve };
            return true;
        }
    return code >= 22 && code <= 33;
}

CmObject* VsModulationController::findValue(const char* name)
{
    // Catches up on a deferred refresh first, so a template does not bind to values of the
    // previous zone.
    bringUpToDate();
    if (!name || !*name)
        return nullptr;
    char full[96];
    // While row 3 is built, "Source" becomes "Source3". The suffix is added before the "param:"
    // test, so parameter names inside a row template are numbered as well.
    if (buildingRow) {
        std::snprintf(full, sizeof full, "%s%d", name, int(buildingRow));
        name = full;
    }
    if (!std::strncmp(name, "param:", 6))
        return editor ? editor->findValue(name) : nullptr;
    return UValueContainer::findValue(name);
}

IController* VsModulationController::getController(const char* name)
{
    if (name && !std::strcmp(name, "presets"))
        return presets;
    if (name && !std::strcmp(name, "adjust"))
        return adjust;
    return nullptr;
}

// r counts from 0. Reads the codes from the values, not from the zone, so those must be up to date
// before the call.
void VsModulationController::refreshRow(int32_t r)
{
    VstSample* z = zone();
    const int32_t source = getValueOf(kTagSource + r);
    const int32_t amount = getValueOf(kTagAmount + r);
    auto point = [this, r](const char* format, int32_t code) {
        char name[32];
        std::snprintf(name, sizeof name, format, int(r + 1));
        // Code 22 points the alias at parameter value 160 and 33 at 171. Other codes detach it, so
        // a row no longer shows an amount it has stopped using.
        if (auto* alias = dynamic_cast<UAliasValue*>(UValueContainer::findValue(name)))
            alias->setProxiedValue(
                code >= 22 && code <= 33 && editor ? editor->findParameterValue(138 + code) : nullptr);
    };
    point("Source Value%d", source);
    point("Amount Value%d", amount);
    // Just the yes or no of adjustRecord() matters here: the edit button is live when the source
    // has a panel.
    VsModAdjustController::Record unused;
    if (UValue* edit = findValueByTag(kTagEditSource + r))
        edit->setEnabled(z && adjustRecord(source, unused));
    if (UValue* edit = findValueByTag(kTagEditAmount + r))
        edit->setEnabled(z && adjustRecord(amount, unused));
}

void VsModulationController::wheelFlags()
{
    bool mod = false, pitch = false;
    // A row without a destination has no effect, so a wheel named there does not count. Codes 5
    // and 21 are the mod wheel, 4 and 20 the pitch wheel.
    for (int32_t r = 0; r < kRows; ++r) {
        if (!getValueOf(kTagDestination + r))
            continue;
        for (int32_t code : { getValueOf(kTagSource + r), getValueOf(kTagAmount + r) }) {
            mod = mod || code == 5 || code == 21;
            pitch = pitch || code == 4 || code == 20;
        }
    }
    setValueNotifyOf(kTagModWheelUsed, mod ? 1 : 0);
    setValueNotifyOf(kTagPitchWheelUsed, pitch ? 1 : 0);
}

void VsModulationController::refresh()
{
    VstSample* z = zone();
    ModRowCodes rows[12];
    modZoneRows(z, rows);
    for (int32_t r = 0; r < kRows; ++r) {
        setValueOf(kTagSource + r, rows[r].source);
        setValueOf(kTagAmount + r, rows[r].amount);
        setValueOf(kTagDestination + r, rows[r].destination);
        // Comes after the three codes are set, because refreshRow() reads them back from the
        // values.
        refreshRow(r);
        for (int32_t tag : { kTagSource + r, kTagAmount + r, kTagDestination + r })
            if (UValue* v = findValueByTag(tag))
                v->setEnabled(z != nullptr);
    }
    int32_t code = 0;
    if (z) {
        code = rows[0].source;
        // Keeps the panel the user had open if the zone still names that source in some row. With
        // 8 shown and 8 as the amount of row 5 it stays at 8; otherwise the first row's source is
        // taken.
        if (adjustSource > 0)
            for (const ModRowCodes& row : rows)
                if (row.source == adjustSource || row.amount == adjustSource)
                    code = adjustSource;
    }
    // Forced, since an unchanged code may now belong to another zone whose settings differ.
    showAdjust(code, true);
    wheelFlags();
}

void VsModulationController::showAdjust(int32_t code, bool force)
{
    // Nothing to do when the same source is already shown. An adjust view without a subview still
    // gets through, so a newly created view is filled.
    if (!force && code == adjustSource && (!adjustView || adjustView->getFirstSubview()))
        return;
    adjustSource = code;
    if (auto* title = static_cast<UStringValue*>(findValueByTag(kTagAdjustTitle))) {
        title->setText(sourceText(code));
        title->changed(kChanged);
    }
    VsModAdjustController::Record r;
    // Amounts have no record, so the adjust controller keeps its former one. For the others it is
    // configured before the panel is built, so whatever the panel asks of it refers to the new
    // source.
    if (adjustRecord(code, r) && !(code >= 22 && code <= 33))
        adjust->configure(r);
    fillAdjustView();
}

void VsModulationController::fillAdjustView()
{
    if (!adjustView)
        return;
    adjustView->removeAllViews();
    UIWizard* wizard = UIWizard::getInstance();
    if (!wizard)
        return;
    const int32_t code = adjustSource;
    UView* panel = nullptr;
    VsModAdjustController::Record r;
    if (code >= 22 && code <= 33) {
        // An amount panel is built like a row: code 24 sets 3, and the template's names resolve to
        // the third amount's values.
        buildingRow = code - 21;
        panel = wizard->createView("modulation:amountView", this, nullptr);
        buildingRow = 0;
    } else if (adjustRecord(code, r)) {
        panel = wizard->createView(code >= 7 && code <= 10 ? "modulation:midiCtrlView" : "modulation:stdCtrlView",
            this, nullptr);
    }
    // Sources without settings, such as code 0, leave the area empty.
    if (panel)
        adjustView->addView(panel);
    adjustView->invalidate();
}

UView* VsModulationController::buildRows()
{
    auto* column = new URowColumn(FTypes::Rect(0, 0, 10, 10), 2);
    UIWizard* wizard = UIWizard::getInstance();
    for (int32_t r = 1; wizard && r <= kRows; ++r) {
        // findValue() reads this during createView(), so it has to be set before each row is made.
        buildingRow = r;
        if (UView* row = wizard->createView("modulation:slot", this, nullptr))
            column->addView(row);
    }
    // Left standing, the number would be appended to each name looked up later.
    buildingRow = 0;
    column->sizeToFit(0, 0);
    return column;
}

UView* VsModulationController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node)
        return nullptr;
    const char* name = node->getName();
    if (!std::strcmp(name, "modulationSlots")) {
        if (slotsView)
            return nullptr;
        // The rows are built first and then filled by refresh(). That also calls showAdjust(),
        // which tolerates a missing adjust view, so the two areas may be created in either order.
        slotsView = new UScrollView(node->getRect(), 2, buildRows(), 0);
        slotsView->addDependent(this);
        refresh();
        return slotsView;
    }
    if (!std::strcmp(name, "modulationAdjust")) {
        if (adjustView)
            return nullptr;
        adjustView = new UView(node->getRect());
        adjustView->addDependent(this);
        showAdjust(adjustSource, false);
        return adjustView;
    }
    if (!std::strcmp(name, "modulationFullView")) {
        // This holder is not remembered, so unlike the two views above it can be requested more
        // than once.
        auto* holder = new UView(node->getRect());
        holder->addView(buildRows());
        refresh();
        return holder;
    }
    return nullptr;
}

void VsModulationController::update(CmObject* sender, int32_t message)
{
    if (sender && message == kDestroyed && (sender == slotsView || sender == adjustView)) {
        // The page's views go together.
        if (slotsView)
            slotsView->removeDependent(this);
        // Whichever view dies first, both pointers are dropped along with their dependencies. -1
        // matches no source code, so the next refresh() chooses afresh.
        if (adjustView)
            adjustView->removeDependent(this);
        slotsView = adjustView = nullptr;
        adjustSource = -1;
        return;
    }
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == IVsEditor::kNotifySampleChanged) {
            // A hidden page just notes that it is out of date; findValue() and update() catch up
            // through bringUpToDate().
            if (isShown())
                refresh();
            else
                deferRefresh();
            // The selected preset described the former sample, so the selection is cleared.
            presets->selectPreset(CPresetControllerBase::kNone);
        }
        return;
    }
    // Runs before an edit is evaluated, so that the other rows read below belong to the current
    // zone.
    bringUpToDate();
    if (message != kChanged || !sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t t = value->getTag();
    const int32_t v = value->getValue();
    if (t >= kTagSource && t < kTagSource + kRows) {
        // The parameter is written first, then the row's aliases and buttons, the panel and the
        // wheel flags follow from the new code.
        setZoneParameter(kModParamSource + t - kTagSource, float(v) / kModSourceCodes);
        refreshRow(t - kTagSource);
        showAdjust(v, false);
        wheelFlags();
    } else if (t >= kTagAmount && t < kTagAmount + kRows) {
        setZoneParameter(kModParamAmount + t - kTagAmount, float(v) / kModSourceCodes);
        refreshRow(t - kTagAmount);
        showAdjust(v, false);
        wheelFlags();
    } else if (t >= kTagDestination && t < kTagDestination + kRows) {
        setZoneParameter(kModParamDestination + t - kTagDestination, float(v) / kModDestinationCodes);
        refreshRow(t - kTagDestination);
        wheelFlags();
    } else if ((t >= kTagEditSource && t < kTagEditSource + kRows)
               || (t >= kTagEditAmount && t < kTagEditAmount + kRows)) {
        // Each edit tag must lie exactly 12 above the tag of its menu, so t - 12 is the source or
        // amount beside the button. Value 0, the release, is ignored.
        if (v)
            showAdjust(getValueOf(t - 12), false);
    }
}

bool VsModulationController::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    // Both branches below use the zone without a test of their own, so this check has to stay in
    // front of them.
    if (!zone())
        return false;
    if (code == 0)
        return applyPreset(item);
    if (code == 1)
        return capturePreset(item);
    return true;
}

bool VsModulationController::applyPreset(CPresetItem* item)
{
    // An item without a modulation preset changes nothing and still counts as handled.
    auto* preset = item ? dynamic_cast<VsModulationPreset*>(item->getObject()) : nullptr;
    if (!preset)
        return true;
    VstSample* z = zone();
    // With Shift held the preset is added to the zone's rows; otherwise it replaces them.
    const bool incremental = gController && (gController->getKeyModifiers() & UKeyCode::kShift);
    ModRowCodes rows[12];
    // A snapshot from before any write: the incremental load judges free rows, used sources and
    // used amounts by it.
    modZoneRows(z, rows);
    // Preset value n -> zone value (0: no target).
    int32_t map[13];
    for (int32_t n = 0; n <= 12; ++n)
        map[n] = n;
    if (incremental) {
        int32_t zs[12], za[12], zd[12], ps[12], pa[12], pd[12];
        for (int32_t r = 0; r < 12; ++r) {
            zs[r] = rows[r].source, za[r] = rows[r].amount, zd[r] = rows[r].destination;
            ps[r] = preset->entries[r].src, pa[r] = preset->entries[r].mod, pd[r] = preset->entries[r].dst;
        }
        bool zoneUsed[13], presetUsed[13];
        const int32_t mz = modValuesInUse(zs, za, zd, zoneUsed);
        const int32_t mp = modValuesInUse(ps, pa, pd, presetUsed);
        // The zone's and the preset's amounts together exceed the twelve available. Nothing has
        // been written yet, so cancelling leaves the zone as it was.
        if (mz + mp > 12
            && UAlert::ask("Not enough free amount slots! Incremental load would overwrite some of your amount "
                           "settings. Do you want to continue?",
                   "Continue", "Cancel")
                   != 1)
            return false;
        std::vector<int32_t> free;
        for (int32_t n = 1; n <= 12; ++n)
            if (!zoneUsed[n])
                free.push_back(n);
        for (int32_t p = 1; p <= 12; ++p) {
            if (!presetUsed[p]) {
                map[p] = 0;
                continue;
            }
            // An amount keeps its number if the zone has it free, else it takes the lowest free
            // one. With 1 and 2 used by the zone, preset amounts 1 and 3 become 3 and 4, as 3 is
            // gone by then. When none is left it keeps its number and overwrites.
            auto own = std::find(free.begin(), free.end(), p);
            if (own != free.end()) {
                map[p] = p;
                free.erase(own);
            } else if (!free.empty()) {
                map[p] = free.front();
                free.erase(free.begin());
            } else
                map[p] = p;
        }
    } else {
        for (int32_t e = 0; e < 12; ++e) {
            const VsModulationRow& row = preset->entries[e];
            setZoneParameter(kModParamSource + e, float(row.src) / kModSourceCodes);
            setZoneParameter(kModParamAmount + e, float(row.mod) / kModSourceCodes);
            setZoneParameter(kModParamDestination + e, float(row.dst) / kModDestinationCodes);
            setZoneParameter(kModParamSourceValue + e, row.srcVal);
            setZoneParameter(kModParamAmountValue + e, row.modVal);
        }
    }
    for (int32_t e = 0; e < 12; ++e) {
        // Amount d has its two range limits at 43 + d and 55 + d, so 1 uses 44 and 56. A 0 in the
        // map marks an amount the preset does not use, whose range is left alone.
        const int32_t d = map[e + 1];
        if (d > 0) {
            setZoneParameter(43 + d, preset->entries[e].rangeLo);
            setZoneParameter(55 + d, preset->entries[e].rangeHi);
        }
    }
    // Tells whether an active row of the zone already depends on a source. An incremental load
    // then keeps that source's settings, since changing them would alter the existing sound.
    auto zoneUses = [&rows](int32_t source) {
        for (const ModRowCodes& row : rows)
            if (row.destination && (row.source == source || row.amount == source))
                return true;
        return false;
    };
    for (int32_t c = 0; c < 4; ++c) {
        if (incremental && zoneUses(7 + c))
            continue;
        // Controller numbers are stored as number / 127. The offset, range and function of
        // controller c start at 243 + 3 * c, as in adjustRecord().
        setZoneParameter(68 + c, float(preset->controllers[c]) / 127.0f);
        setZoneParameter(243 + 3 * c, preset->controllerRof[c].offset);
        setZoneParameter(244 + 3 * c, preset->controllerRof[c].range);
        setZoneParameter(245 + 3 * c, float(preset->controllerRof[c].func) / 9.0f);
    }
    for (int32_t s = 0; s < 8; ++s) {
        // Entry s of the order table owns the three parameters from 170 + 3 * s: s = 2 is source 3
        // with 176 to 178.
        if (incremental && zoneUses(kModPresetOrder[s]))
            continue;
        setZoneParameter(170 + 3 * s, preset->rof[s].offset);
        setZoneParameter(171 + 3 * s, preset->rof[s].range);
        setZoneParameter(172 + 3 * s, float(preset->rof[s].func) / 9.0f);
    }
    for (int32_t k = 0; k < 13; ++k) {
        if (incremental && zoneUses(kModCurveSources[k]))
            continue;
        XFadeEnvelope* curve = preset->getCurve(k);
        XFadeEnvelope* own = z->getModCurve(k, true);
        // A slot without a preset curve is reset to a new envelope and its table switched off, so
        // no earlier user curve stays in effect.
        if (own)
            own->assign(curve ? *curve : XFadeEnvelope(4));
        z->setModCurveTable(k, curve != nullptr);
        // The other zones get the curve after it has been assigned here, because this zone's
        // object is what is copied.
        if (own)
            editor->getSampler()->copyModCurveToZones(own, k, curve != nullptr);
    }
    if (incremental) {
        int32_t target = 0;
        for (int32_t e = 0; e < 12; ++e) {
            // A copy, because its codes are renumbered below and the preset must stay as it is.
            VsModulationRow row = preset->entries[e];
            if (!row.dst)
                continue;
            // With amount 1 mapped to 3, source 22 becomes 24 and destination 6 becomes 8. The map
            // is not 0 here, as a row with a destination marks its amounts as used.
            if (modValueOfSource(row.src))
                row.src = 21 + map[modValueOfSource(row.src)];
            if (modValueOfSource(row.mod))
                row.mod = 21 + map[modValueOfSource(row.mod)];
            if (modValueOfDestination(row.dst))
                row.dst = 5 + map[modValueOfDestination(row.dst)];
            // Fills rows of the zone that had no destination, from the top. The snapshot does not
            // change with the writes, so target is advanced after each one; once the rows run out,
            // the remaining preset rows are left out.
            while (target < 12 && rows[target].destination)
                ++target;
            if (target >= 12)
                break;
            setZoneParameter(kModParamSource + target, float(row.src) / kModSourceCodes);
            setZoneParameter(kModParamAmount + target, float(row.mod) / kModSourceCodes);
            setZoneParameter(kModParamDestination + target, float(row.dst) / kModDestinationCodes);
            setZoneParameter(kModParamSourceValue + target, row.srcVal);
            setZoneParameter(kModParamAmountValue + target, row.modVal);
            ++target;
        }
    }
    // The parameters were written past the page's values, which are reloaded here.
    refresh();
    return true;
}

bool VsModulationController::capturePreset(CPresetItem* item)
{
    VstSample* z = zone();
    // Returns before the preset is created, so nothing is allocated without an item to hold it.
    if (!item)
        return true;
    auto* preset = new VsModulationPreset;
    ModRowCodes rows[12];
    modZoneRows(z, rows);
    // Rounds up to the next index, with a small tolerance so that exact steps stay put: 3 / 9
    // gives 3.99999 and thus 3, while 0.3 gives 3.69999 and also 3. Values from 1 upwards are held
    // at 9.
    auto functionIndex = [](float v) { return v >= 1.0f ? 9 : int32_t(std::floor(v * 9 + 0.99999f)); };
    for (int32_t e = 0; e < 12; ++e) {
        VsModulationRow& row = preset->entries[e];
        row.src = rows[e].source;
        row.mod = rows[e].amount;
        row.dst = rows[e].destination;
        row.srcVal = z->getParameter(kModParamSourceValue + e);
        row.modVal = z->getParameter(kModParamAmountValue + e);
        // 44 + e and 56 + e match the 43 + d and 55 + d of applyPreset(), where d counts from 1.
        row.rangeLo = z->getParameter(44 + e);
        row.rangeHi = z->getParameter(56 + e);
    }
    for (int32_t c = 0; c < 4; ++c) {
        preset->controllers[c] = int32_t(std::lround(z->getParameter(68 + c) * 127));
        // The range comes before the offset in the braces, the reverse of the parameter order, so
        // 244 is read ahead of 243.
        preset->controllerRof[c] = { z->getParameter(244 + 3 * c), z->getParameter(243 + 3 * c),
            functionIndex(z->getParameter(245 + 3 * c)) };
    }
    for (int32_t s = 0; s < 8; ++s)
        preset->rof[s] = { z->getParameter(171 + 3 * s), z->getParameter(170 + 3 * s),
            functionIndex(z->getParameter(172 + 3 * s)) };
    item->setObject(preset);
    return true;
}
