/*
 * Edits the play rule of a sample zone: three conditions with low and high bounds, and four terms
 * joined by three operators under a chosen bracketing. The constructor creates the tagged values.
 * When the editor reports another sample, readRule fills them from the zone's parameters; a user's
 * edit takes the opposite way through update and valueEdited to setParameter, followed by a voice
 * refresh for some of the parameters. The formula is text built from the menu values and is never
 * read back. Presets hold the same integers as the zone, so handlePreset copies them without going
 * through the menus.
 */
#include "sampler/editor/controllers/vsplexorcontroller.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vsplexorpreset.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/pluginui/cview.h"

#include <cstdio>
#include <cstring>

namespace {

// The index is the controller number, so entries may not be moved or dropped. A list that is too
// short would still compile and leave null pointers at its end.
const char* const kControllerNames[128] = {
    "BankSel.MSB", "Modulation", "BreathCtrl", "Contr. 3", "Foot Ctrl", "Porta.Time", "DataEntMSB", "MainVolume",
    "Balance", "Contr. 9", "Pan", "Expression", "FXControl1", "FXControl2", "Contr. 14", "Contr. 15", "Gen.Purp.1",
    "Gen.Purp.2", "Gen.Purp.3", "Gen.Purp.4", "Contr. 20", "Contr. 21", "Contr. 22", "Contr. 23", "Contr. 24",
    "Contr. 25", "Contr. 26", "Contr. 27", "Contr. 28", "Contr. 29", "Contr. 30", "Contr. 31", "BankSel.LSB",
    "Modul. LSB", "BrthCt LSB", "Contr. 35", "FootCt LSB", "Port.T LSB", "DataEntLSB", "MainVolLSB", "BalanceLSB",
    "Contr. 41", "Pan LSB", "Expr. LSB", "Contr. 44", "Contr. 45", "Contr. 46", "Contr. 47", "Gen.P.1LSB",
    "Gen.P.2LSB", "Gen.P.3LSB", "Gen.P.4LSB", "Contr. 52", "Contr. 53", "Contr. 54", "Contr. 55", "Contr. 56",
    "Contr. 57", "Contr. 58", "Contr. 59", "Contr. 60", "Contr. 61", "Contr. 62", "Contr. 63", "Damper Ped",
    "Porta. Ped", "Sostenuto ", "Soft Pedal", "Legato Sw", "Hold 2", "SoundCont 1", "SoundCont 2", "SoundCont 3",
    "SoundCont 4", "SoundCont 5", "SoundCont 6", "SoundCont 7", "SoundCont 8", "SoundCont 9", "SoundCont 10",
    "Gen.Purp.5", "Gen.Purp.6", "Gen.Purp.7", "Gen.Purp.8", "Portamento", "Contr. 85", "Contr. 86", "Contr. 87",
    "Contr. 88", "Contr. 89", "Contr. 90", "FX 1 Depth", "FX 2 Depth", "FX 3 Depth", "FX 4 Depth", "FX 5 Depth",
    "Data Incr ", "Data Decr ", "Non-RegLSB", "Non-RegMSB", "Reg LSB", "Reg MSB", "Contr. 102", "Contr. 103",
    "Contr. 104", "Contr. 105", "Contr. 106", "Contr. 107", "Contr. 108", "Contr. 109", "Contr. 110", "Contr. 111",
    "Contr. 112", "Contr. 113", "Contr. 114", "Contr. 115", "Contr. 116", "Contr. 117", "Contr. 118", "Contr. 119",
    "Contr. 120", "Reset Ctrl", "Local Ctrl", "AllNoteOff", "OmniModOff", "OmniModeOn", "MonoModeOn", "PolyModeOn",
};

// Zone parameters of the rule.
constexpr int32_t kParamLow = 212;
// Low, high, source and play-if are the first of a run: condition n uses 212 + n, 215 + n and 218
// + n, and the four terms use 221 to 224.
constexpr int32_t kParamHigh = 215;
constexpr int32_t kParamSource = 218;
constexpr int32_t kParamPlayIf = 221;
constexpr int32_t kParamBoolA = 225;
constexpr int32_t kParamBoolB = 226;
constexpr int32_t kParamBoolC = 230;
constexpr int32_t kParamLogic = 255;
// The operator parameters are not consecutive (225, 226, 230), so they are looked up here instead
// of being computed from a base.
constexpr int32_t kBoolParams[3] = { kParamBoolA, kParamBoolB, kParamBoolC };

std::string plexorJoin(const std::string& x, const std::string& op, const std::string& y) { return x + " " + op + " " + y; }
std::string plexorParen(const std::string& x) { return "(" + x + ")"; }

} // namespace

const char* vsMidiControllerName(int32_t controller)
{
    // A number outside 0..127 gives an empty string, not null, so the result can go straight into
    // formatted text.
    return controller >= 0 && controller < 128 ? kControllerNames[controller] : "";
}

VsPlexorController::VsPlexorController(BriselEditor* editor)
    : VsEditorController(editor)
    , presets(new CPresetController(&CPresetStore::instance(), CPresetStore::kPlexor, this, 0))
{
    // Makes the editor's sample-change notice arrive in update, which compares the sender with
    // this same cast pointer. The destructor has to undo it.
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    // Controllers 0 to 120 serve as their own item tags. The three special sources therefore need
    // tags outside that span, yet none above 123, the range with which the source parameter is
    // scaled.
    auto* conditions = new UMenu;
    conditions->addItem("Keyboard Range", kKeyboardRange);
    conditions->addItem("Key Switch", kKeySwitch);
    conditions->addItem("Second Strike", kSecondStrike);
    // Assigned controllers name their target; the menu keeps the
    // assignments of this moment.
    const VsMidiControllerMap& assignments = VsMidiControllerMap::shared();
    VsMidiControllerReceiver targets(editor ? editor->getSampler() : nullptr);
    char text[200];
    for (int32_t c = 0; c <= 120; ++c) {
        const int32_t target = assignments.getTarget(c);
        if (target >= 0)
            std::snprintf(text, sizeof text, "%d. %s (%s)", int(c), kControllerNames[c], targets.getTargetName(target));
        else
            std::snprintf(text, sizeof text, "%d. %s", int(c), kControllerNames[c]);
        conditions->addItem(text, c);
    }
    // The first term cannot be off, so its menu has no OFF item and its tags are one lower than in
    // the other terms: Note On is 0 here and 1 there.
    auto* first = new UMenu;
    first->addItem("Note On", 0);
    first->addItem("Note Off", 1);
    first->addItem("Pedal On", 2);
    auto* terms = new UMenu;
    terms->addItem(" -- OFF -- ", 0);
    terms->addItem("~-~");
    terms->addItem("Note On", 1);
    terms->addItem("Note Off", 2);
    terms->addItem("Pedal On", 3);
    terms->addItem("Pedal Off", 4);
    terms->addItem("Condition 1", 5);
    terms->addItem("Condition 2", 6);
    terms->addItem("Condition 3", 7);
    auto* ops = new UMenu;
    ops->addItem("AND", 0);
    ops->addItem("OR", 1);
    ops->addItem("AND NOT", 2);
    // Each % marks the place of an operator. The tags 124 to 128 are the stored values 0 to 4 plus
    // 124, an offset that readRule and valueEdited must both apply.
    auto* logic = new UMenu;
    logic->addItem("((A %  B) %  C) % D", 124);
    logic->addItem(" (A % (B  %  C))% D", 125);
    logic->addItem("  A %((B  %  C) % D)", 126);
    logic->addItem("  A % (B  % (C  % D))", 127);
    logic->addItem(" (A %  B) % (C  % D)", 128);
    char name[16];
    for (int32_t n = 0; n < 3; ++n) {
        std::snprintf(name, sizeof name, "condition%d", n + 1);
        addValue(new UMenuValue(conditions, true), this, kTagCondition + n, name)->setValue(kKeyboardRange);
    }
    addValue(new UMenuValue(first, true), this, kTagPlayIf1, "playif1");
    for (int32_t k = 0; k < 3; ++k) {
        std::snprintf(name, sizeof name, "playif%d", k + 2);
        addValue(new UMenuValue(terms, true), this, kTagPlayIf + k, name);
    }
    for (int32_t b = 0; b < 3; ++b) {
        std::snprintf(name, sizeof name, "bool%d", b + 1);
        addValue(new UMenuValue(ops, true), this, kTagBool + b, name);
    }
    addStringValue(this, kTagFormula, "plexorFormula");
    for (int32_t n = 0; n < 3; ++n) {
        std::snprintf(name, sizeof name, "minCond%d", n + 1);
        addValue(new VsKeyValue(0), this, kTagMin + n, name);
    }
    for (int32_t n = 0; n < 3; ++n) {
        std::snprintf(name, sizeof name, "maxCond%d", n + 1);
        addValue(new VsKeyValue(127), this, kTagMax + n, name)->setValue(127);
    }
    addValue(new UMenuValue(logic, true), this, kTagLogic, "logic")->setValue(124);
    // Drops the constructor's own references. From here on the menus live through the values that
    // use them, several of which share one menu.
    for (UMenu* m : { conditions, first, terms, ops, logic })
        m->release();
}

VsPlexorController::~VsPlexorController()
{
    // The editor must not keep a pointer to this object, or its next notice would reach freed
    // memory.
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    presets->decRef();
}

IController* VsPlexorController::getController(const char* name)
{
    return name && !std::strcmp(name, "presets") ? presets : nullptr;
}

// Reads a parameter of the current sample as an integer from 0 to range. Without an editor,
// sampler or sample the result is 0, which looks like a real zero, so a caller to whom the
// difference matters has to check first.
int32_t VsPlexorController::zoneValue(int32_t p, int32_t range)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
    return zone ? denormalizeToInt(zone->getParameter(p), 0, range) : 0;
}

// The range must be the one zoneValue uses for the same parameter. A 3 stored as 3/7 but read with
// range 4 would come back as about 1.7 before rounding.
void VsPlexorController::setParameter(int32_t p, int32_t v, int32_t range)
{
    if (VstSampler* sampler = editor ? editor->getSampler() : nullptr)
        sampler->setFocusPatchParameter(p, normalizeFromInt(v, 0, range), false);
}

void VsPlexorController::showBoundsAsNotes(int32_t n)
{
    const int32_t source = getValueOf(kTagCondition + n);
    // Only the two keyboard sources have bounds that are notes; for a controller or a second
    // strike the bounds are plain numbers.
    const int32_t mode = source == kKeyboardRange || source == kKeySwitch ? 0 : 1;
    for (int32_t tag : { kTagMin + n, kTagMax + n })
        if (UValue* bound = findValueByTag(tag)) {
            static_cast<VsKeyValue*>(bound)->setNumericMode(mode);
            // The number stays the same and only its text differs. Should this notice come back to
            // valueEdited, the comparison with the zone keeps it from writing the bound again.
            bound->changed(kChanged);
        }
}

// The voices are given the focus patch to work from, so callers write the changed parameter first
// and call this afterwards.
void VsPlexorController::keySwitchUpdate()
{
    if (!editor)
        return;
    editor->changeCode(BriselEditor::kCodeTriggerRules);
    VstSampler* sampler = editor->getSampler();
    if (sampler && sampler->getVoices() && sampler->getFocusPatch())
        sampler->getVoices()->refreshKeySwitchKeys(sampler->getFocusPatch());
}

void VsPlexorController::readRule()
{
    for (int32_t n = 0; n < 3; ++n) {
        setValueOf(kTagCondition + n, zoneValue(kParamSource + n, 123));
        setValueOf(kTagMin + n, zoneValue(kParamLow + n, 127));
        setValueOf(kTagMax + n, zoneValue(kParamHigh + n, 127));
        // Comes after the three assignments above, because it reads the source from its value and
        // announces the bounds.
        showBoundsAsNotes(n);
    }
    // The first term is stored with the numbering of the other terms, where 0 means OFF: a stored
    // 1, Note On, becomes item 0 of its own menu.
    setValueOf(kTagPlayIf1, zoneValue(kParamPlayIf, 7) - 1);
    for (int32_t k = 0; k < 3; ++k)
        setValueOf(kTagPlayIf + k, zoneValue(kParamPlayIf + 1 + k, 7));
    for (int32_t b = 0; b < 3; ++b)
        setValueOf(kTagBool + b, zoneValue(kBoolParams[b], 2));
    setValueOf(kTagLogic, zoneValue(kParamLogic, 4) + 124);
    // Has to be last, since buildFormula reads the menu values set above and not the zone.
    if (auto* formula = static_cast<UStringValue*>(findValueByTag(kTagFormula)))
        formula->setText(buildFormula().c_str());
}

// The cast takes it for granted that the tag belongs to a menu value, so the tags of bounds or of
// the formula must not be passed. An unknown tag gives an empty string.
std::string VsPlexorController::itemText(int32_t tag)
{
    auto* value = static_cast<UMenuValue*>(findValueByTag(tag));
    if (!value)
        return "";
    FTypes::String text;
    value->toString(text);
    return text.text();
}

// Writes the rule as text with only the brackets it needs. The first term is always present; a
// term that is off disappears together with one operator, and which operator that is depends on
// the bracketing.
std::string VsPlexorController::buildFormula()
{
    const std::string p1 = itemText(kTagPlayIf1);
    const std::string p2 = itemText(kTagPlayIf);
    const std::string p3 = itemText(kTagPlayIf + 1);
    const std::string p4 = itemText(kTagPlayIf + 2);
    const bool on2 = getValueOf(kTagPlayIf) != 0;
    const bool on3 = getValueOf(kTagPlayIf + 1) != 0;
    const bool on4 = getValueOf(kTagPlayIf + 2) != 0;
    const std::string a = itemText(kTagBool);
    const std::string b = itemText(kTagBool + 1);
    const std::string c = itemText(kTagBool + 2);
    std::string r;
    std::string m;
    switch (getValueOf(kTagLogic)) {
    case 124:
        // Grows from left to right, to ((p1 a p2) b p3) c p4 with all terms on. With p2 off, p3 is
        // still joined by b, giving p1 b p3.
        r = p1;
        if (on2)
            r = plexorParen(plexorJoin(r, a, p2));
        if (on3) {
            r = plexorJoin(r, b, p3);
            if (on4)
                r = plexorParen(r);
        }
        if (on4)
            r = plexorJoin(r, c, p4);
        break;
    case 125:
        // The middle pair is built first, for (p1 a (p2 b p3)) c p4. With p2 off, p3 moves up to
        // operator a and b is not shown, unlike in the case above.
        if (on3)
            m = on2 ? plexorParen(plexorJoin(p2, b, p3)) : p3;
        else if (on2)
            m = p2;
        r = on2 || on3 ? plexorJoin(p1, a, m) : p1;
        if (on4)
            r = plexorJoin(plexorParen(r), c, p4);
        break;
    case 126:
        if (on2) {
            // p2 brings its own trailing space because an operator may follow directly. Bracketing
            // with p3 uses that space up, so another is added before c: the full form is p1 a ((p2
            // b p3) c p4).
            m = p2 + " ";
            if (on3)
                m = plexorParen(m + b + " " + p3);
            if (on4) {
                if (on3)
                    m += " ";
                m = plexorParen(m + c + " " + p4);
            }
            r = plexorJoin(p1, a, m);
        } else {
            if (on3)
                m = p3;
            if (on4)
                m = on3 ? plexorParen(plexorJoin(p3, c, p4)) : p4;
            r = on3 || on4 ? plexorJoin(p1, a, m) : p1;
        }
        break;
    case 127:
        // Works from the inside out, to p1 a (p2 b (p3 c p4)). A missing term lets the inner part
        // move up: with p3 off the result is p1 a (p2 b p4), without c.
        if (on4) {
            m = p4;
            if (on3)
                m = plexorParen(plexorJoin(p3, c, m));
            if (on2)
                m = plexorParen(plexorJoin(p2, b, m));
            r = plexorJoin(p1, a, m);
        } else {
            if (on3)
                m = on2 ? plexorParen(plexorJoin(p2, b, p3)) : p3;
            else if (on2)
                m = p2;
            r = on2 || on3 ? plexorJoin(p1, a, m) : p1;
        }
        break;
    case 128:
        // Two pairs joined by b: (p1 a p2) b (p3 c p4). If only one of p3 and p4 is on, it follows
        // b without brackets, and if both are off, b is left out too.
        r = p1;
        if (on2)
            r = plexorParen(plexorJoin(r, a, p2));
        if (on3 || on4)
            r += " " + b + " ";
        if (on3 && on4)
            r += plexorParen(plexorJoin(p3, c, p4));
        else if (on3)
            r += p3;
        else if (on4)
            r += p4;
        break;
    // A logic value outside 124 to 128 gives an empty formula.
    default:
        break;
    }
    return r;
}

void VsPlexorController::update(CmObject* sender, int32_t message)
{
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == IVsEditor::kNotifySampleChanged) {
            readRule();
            // The rule now shown belongs to another zone, so a preset chosen earlier no longer
            // describes it.
            presets->selectPreset(CPresetControllerBase::kNone);
        }
        return;
    }
    if (sender && message == kChanged && sender->isKindOf("UValue"))
        valueEdited(static_cast<UValue*>(sender));
}

void VsPlexorController::valueEdited(UValue* value)
{
    const int32_t t = value->getTag();
    const int32_t v = value->getValue();
    const bool option = gController && (gController->getKeyModifiers() & UKeyCode::kOption);
    auto rebuild = [this] {
        if (auto* formula = static_cast<UStringValue*>(findValueByTag(kTagFormula)))
            formula->setText(buildFormula().c_str());
    };
    // The tag itself is used as the condition index in this branch, which holds only while
    // kTagCondition is 0; the other branches subtract their base tag.
    if (t >= kTagCondition && t < kTagCondition + 3) {
        setParameter(kParamSource + t, v, 123);
        showBoundsAsNotes(t);
        keySwitchUpdate();
    } else if (t >= kTagMin && t < kTagMin + 3) {
        const int32_t n = t - kTagMin;
        const int32_t high = getValueOf(kTagMax + n);
        // Keeps low from passing high. With bounds 60 and 72, moving low to 80 sets it back to 72;
        // with Option held, high is raised to 80 instead. That goes through a notification, so
        // high is written to the zone before low.
        if (v > high) {
            if (option)
                setValueNotifyOf(kTagMax + n, v);
            else
                setValueOf(kTagMin + n, high);
        }
        const int32_t low = getValueOf(kTagMin + n);
        // After the correction the bound may equal what the zone already holds; then neither a
        // write nor a key-switch refresh is needed.
        if (low != zoneValue(kParamLow + n, 127)) {
            setParameter(kParamLow + n, low, 127);
            if (getValueOf(kTagCondition + n) == kKeySwitch)
                keySwitchUpdate();
        }
    } else if (t >= kTagMax && t < kTagMax + 3) {
        // Mirror image of the branch above: with bounds 60 and 72, a high of 50 returns to 60, or
        // with Option held takes low down to 50 first.
        const int32_t n = t - kTagMax;
        const int32_t low = getValueOf(kTagMin + n);
        if (v < low) {
            if (option)
                setValueNotifyOf(kTagMin + n, v);
            else
                setValueOf(kTagMax + n, low);
        }
        const int32_t high = getValueOf(kTagMax + n);
        if (high != zoneValue(kParamHigh + n, 127)) {
            setParameter(kParamHigh + n, high, 127);
            if (getValueOf(kTagCondition + n) == kKeySwitch)
                keySwitchUpdate();
        }
    } else if (t == kTagPlayIf1) {
        // Undoes the shift made in readRule: item 0, Note On, is stored as 1.
        setParameter(kParamPlayIf, v + 1, 7);
        rebuild();
        // Unlike the other terms, the first one has the voices rebind the whole program. This
        // follows the write because the patch passed on must already hold the new term.
        VstSampler* sampler = editor ? editor->getSampler() : nullptr;
        if (sampler && sampler->getVoices() && sampler->getFocusPatch())
            sampler->getVoices()->rebindProgram(sampler->getFocusPatch());
    } else if (t >= kTagPlayIf && t < kTagPlayIf + 3) {
        setParameter(kParamPlayIf + 1 + (t - kTagPlayIf), v, 7);
        rebuild();
        keySwitchUpdate();
    } else if (t >= kTagBool && t < kTagBool + 3) {
        // An operator changes only the parameter and the formula text; this branch asks for no
        // voice refresh.
        setParameter(kBoolParams[t - kTagBool], v, 2);
        rebuild();
    } else if (t == kTagLogic) {
        setParameter(kParamLogic, v - 124, 4);
        rebuild();
    }
}

int32_t VsPlexorController::receiveMessage(FMessage* message)
{
    // Begin and end are passed on as a pair around an edit. Both return 1 even when there is no
    // sampler to tell, so the base class never sees them.
    if (message && (message->isName("BeginEdit") || message->isName("EndEdit"))) {
        if (VstSampler* sampler = editor ? editor->getSampler() : nullptr) {
            if (message->isName("BeginEdit"))
                sampler->beginEdit(0);
            else
                sampler->endEdit(0);
        }
        return 1;
    }
    return VsEditorController::receiveMessage(message);
}

bool VsPlexorController::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    // Without this check zoneValue would return zeros, and a store would save them as if they were
    // a rule.
    if (!sampler || !sampler->getCurrentSample())
        return false;
    if (code == kApplyPreset) {
        auto* preset = item ? dynamic_cast<VsPlexorPreset*>(item->getObject()) : nullptr;
        // An item without a rule of this type leaves the zone as it is, and the request still
        // counts as handled.
        if (!preset)
            return true;
        for (int32_t n = 0; n < 3; ++n) {
            setParameter(kParamSource + n, preset->conditions[n].cond, 123);
            // The high bound first goes up, so that any low bound applies.
            setParameter(kParamHigh + n, 127, 127);
            // For a zone at 20..40 and a preset of 60..80 the steps are high 127, low 60, high 80;
            // a low of 60 would otherwise meet the old high of 40.
            setParameter(kParamLow + n, preset->conditions[n].min, 127);
            setParameter(kParamHigh + n, preset->conditions[n].max, 127);
        }
        // All four terms are kept in their stored form, the first one included, so the shift by
        // one between menu and parameter does not apply here.
        for (int32_t k = 0; k < 4; ++k)
            setParameter(kParamPlayIf + k, preset->playIf[k], 7);
        for (int32_t b = 0; b < 3; ++b)
            setParameter(kBoolParams[b], preset->boolOp[b], 2);
        setParameter(kParamLogic, preset->logic, 4);
        // The parameters were written without touching the page's values, so these and the formula
        // are read again once the whole rule is in place.
        readRule();
        return true;
    }
    if (code == kStorePreset) {
        if (!item)
            return true;
        auto* preset = new VsPlexorPreset;
        for (int32_t n = 0; n < 3; ++n) {
            // Presets keep the integers and not the normalized numbers, so the ranges used here
            // must match those used when the preset is applied.
            preset->conditions[n].cond = zoneValue(kParamSource + n, 123);
            preset->conditions[n].min = zoneValue(kParamLow + n, 127);
            preset->conditions[n].max = zoneValue(kParamHigh + n, 127);
        }
        for (int32_t k = 0; k < 4; ++k)
            preset->playIf[k] = zoneValue(kParamPlayIf + k, 7);
        for (int32_t b = 0; b < 3; ++b)
            preset->boolOp[b] = zoneValue(kBoolParams[b], 2);
        preset->logic = zoneValue(kParamLogic, 4);
        // The new preset is handed to the item, and no pointer to it is used or released here
        // afterwards.
        item->setObject(preset);
        return true;
    }
    // Other codes need no work and still give true; false is kept for a missing sampler or sample.
    return true;
}
