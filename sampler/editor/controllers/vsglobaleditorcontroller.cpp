/*
 * Runs a page with one row of settings per sampler channel, plus page-wide mode switches and reset
 * buttons. A row's control carries a base tag plus its zero-based row; edits come in through
 * update, and valueEdited decodes the tag and passes the change to the sampler or its voices. The
 * refresh methods carry state the other way, from sampler to controls. The two mode switches
 * decide what the range and volume controls stand for, both when shown and when edited. While rows
 * are being built, createControl and findValue share rowNumber to bind one row template to many
 * channels.
 */
#include "sampler/editor/controllers/vsglobaleditorcontroller.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/urowcolumn.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/editor/controllers/vstopeditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Without a controller this yields 0, which the callers read as no modifier key held.
int32_t globalModifiers() { return gController ? gController->getKeyModifiers() : 0; }

// Program-wide gain of a program in a channel, in the volume mode.
float programGainOf(VstSamplerPatch* program) { return program ? program->programGain : 1.0f; }

} // namespace

VsGlobalEditorController::VsGlobalEditorController(BriselEditor* editor)
    : VsEditorController(editor)
    , programMenu(new UMenu)
{
    // Pan is kept here as 0..1 with 0.5 as centre, because refreshRow shows this copy and does not
    // ask the sampler for it. It must be filled before the loop below calls refreshRow.
    std::fill(channelPan, channelPan + kRows, 0.5f);
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    addBoolValue(this, kTagClearAll, "clearAll");
    addBoolValue(this, kTagClearSelect, "clearSelect");
    addBoolValue(this, kTagRangeMode, "rangeMode");
    addBoolValue(this, kTagResetProgram, "resetProgram");
    addBoolValue(this, kTagResetMidiChannel, "resetMidiChannel");
    addBoolValue(this, kTagVolumeMode, "volumeMode");
    addBoolValue(this, kTagResetPan, "resetPan");
    addBoolValue(this, kTagResetTranspose, "resetTranspose");
    addBoolValue(this, kTagResetCurve, "resetCurve");
    // One outputs menu and one curves menu serve all the rows. The references held here are given
    // up after the loop, while programMenu keeps its own until the destructor because
    // fillProgramMenu refills it later.
    auto* outputs = new UMenu;
    if (editor)
        editor->buildOutputMenu(outputs, 1, 0);
    // Each entry's number equals its position, and valueEdited hands the chosen number to
    // setVelocityCurve unchanged, so reordering the entries would change what a choice does.
    auto* curves = new UMenu;
    curves->addItem("Linear", 0);
    curves->addItem("Logarithmic", 1);
    curves->addItem("Exponential", 2);
    curves->addItem("Constant 127", 3);
    fillProgramMenu();
    char name[40];
    for (int32_t i = 0; i < kRows; ++i) {
        // Names count from 1 and tags from 0, so row 0 owns "PatchSelect1". The returned text
        // lasts only until the next call, which overwrites the same buffer.
        auto named = [&](const char* pattern) {
            std::snprintf(name, sizeof name, pattern, i + 1);
            return name;
        };
        addBoolValue(this, kTagSelect + i, named("PatchSelect%d"));
        addBoolValue(this, kTagSolo + i, named("PatchSolo%d"));
        addIntDefValue(1, 16, i + 1, this, kTagMidiChannel + i, named("MidiChannel%d"));
        addStringValue(this, kTagName + i, named("PatchName%d"));
        addValue(new UMenuValue(programMenu, false), this, kTagProgram + i, named("PatchMenu%d"));
        addValue(new UMenuValue(outputs, true), this, kTagOutput + i, named("Output%d"));
        addValue(new VsDbValue(2.0f), this, kTagVolume + i, named("ChannelVolume%d"));
        addValue(new VsPanValue, this, kTagPan + i, named("ChannelPan%d"));
        addValue(new VsKeyValue(0), this, kTagLowRange + i, named("ChannelLoRange%d"));
        addValue(new VsKeyValue(127), this, kTagHighRange + i, named("ChannelHiRange%d"));
        addIntDefValue(-64, 64, 0, this, kTagTranspose + i, named("ChannelTranspose%d"));
        addValue(new UMenuValue(curves, true), this, kTagCurve + i, named("VeloCurve%d"));
        // refreshRow reads the range and volume mode switches, so those are added before this
        // loop.
        refreshRow(i);
    }
    outputs->release();
    curves->release();
}

// The editor must forget this dependent before it goes away, or a later notification would reach a
// destroyed object.
VsGlobalEditorController::~VsGlobalEditorController()
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    programMenu->release();
}

// Any postponed refresh runs first, so a view that binds to a value starts from current data.
CmObject* VsGlobalEditorController::findValue(const char* name)
{
    bringUpToDate();
    if (!name || !*name)
        return nullptr;
    std::string key(name);
    // Row templates name their values with "%d". While createControl builds row 3, "PatchMenu%d"
    // becomes "PatchMenu3"; only the first "%d" is replaced. Outside row building rowNumber is 0
    // and the name is used as it stands.
    if (rowNumber != 0) {
        const size_t at = key.find("%d");
        if (at != std::string::npos)
            key.replace(at, 2, std::to_string(rowNumber));
    }
    // The prefix is 7 characters long and is cut off before the rest is looked up among the
    // editor's own values. The row number is already filled in by then, so such names may contain
    // "%d" too.
    if (key.compare(0, 7, "editor:") == 0)
        return editor ? editor->getEditorValues().findValue(key.c_str() + 7) : nullptr;
    return UValueContainer::findValue(key.c_str());
}

UView* VsGlobalEditorController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node)
        return nullptr;
    const char* name = node->getName();
    UIWizard* wizard = UIWizard::getInstance();
    if (!std::strcmp(name, "programsView")) {
        auto* column = new URowColumn(node->getRect(), 2);
        for (int32_t r = 1; r <= kRows; ++r) {
            // This has to be set before createView, since the wizard is given this controller and
            // findValue resolves the row's names with it.
            rowNumber = r;
            if (UView* row = wizard->createView("global:programRow", this, nullptr))
                column->addView(row);
        }
        // Back to 0, so that later lookups by name are not tied to the last row built.
        rowNumber = 0;
        return column;
    }
    // Two rows stand side by side in each holder: row r on the left and row r + kRows / 2 on the
    // right, so the numbering runs down the left half and then down the right.
    if (!std::strcmp(name, "macroProgramsView")) {
        auto* column = new URowColumn(node->getRect(), 2);
        for (int32_t r = 1; r <= kRows / 2; ++r) {
            auto* holder = new UView(FTypes::Rect(0, 0, 10, 10));
            rowNumber = r;
            if (UView* left = wizard->createView("global:macroProgramRow", this, nullptr))
                holder->addView(left);
            // The holder is fitted to the left row first, because its width is the distance the
            // right row is shifted by. The second fit below takes in the right row as well.
            holder->sizeToFit(0, 0);
            const int32_t width = holder->getFrame().getWidth();
            rowNumber = r + kRows / 2;
            if (UView* right = wizard->createView("global:macroProgramRow", this, nullptr)) {
                FTypes::Rect f = right->getFrame();
                f.offset(width, 0);
                right->setFrame(f, false);
                holder->addView(right);
            }
            holder->sizeToFit(0, 0);
            column->addView(holder);
        }
        rowNumber = 0;
        return column;
    }
    return nullptr;
}

void VsGlobalEditorController::fillProgramMenu()
{
    programMenu->removeAll();
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    char text[160];
    // A menu position doubles as a program number in refreshRow and valueEdited, so an empty slot
    // still gets a "?" entry; skipping it would shift every later program.
    for (int32_t n = 0; n < 128; ++n) {
        VstSamplerPatch* program = sampler ? sampler->getProgramSlot(n) : nullptr;
        if (!program)
            std::snprintf(text, sizeof text, "?");
        else
            std::snprintf(text, sizeof text, n + 1 < 100 ? "%.2d. %s" : "%.3d. %s", int(n + 1), program->name());
        programMenu->addItem(text, 0);
    }
}

// Copies the sampler's state for channel i into that row's controls. Without a sampler or a slot
// for the channel, the row keeps what it shows.
void VsGlobalEditorController::refreshRow(int32_t i)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    VstSamplerChannel* slot = voices ? voices->getSlot(i) : nullptr;
    if (!sampler || !slot)
        return;
    VstSamplerPatch* program = sampler->getChannelPatch(i);
    setValueOf(kTagSelect + i, i == sampler->getFocusChannel() ? 1 : 0);
    setValueOf(kTagSolo + i, voices->isSoloed(i) ? 1 : 0);
    // Slots count MIDI channels from 0 and the page from 1; valueEdited takes the 1 off again.
    setValueOf(kTagMidiChannel + i, slot->getMidiChannel() + 1);
    if (auto* name = static_cast<UStringValue*>(findValueByTag(kTagName + i)))
        name->setText(program ? program->name() : "");
    setValueOf(kTagProgram + i, sampler->getChannelProgram(i));
    const bool volumeMode = getValueOf(kTagVolumeMode) > 0;
    const float gain = volumeMode ? programGainOf(program) : sampler->getChannelVolume(i);
    // The control spans gains of 0 to 2, so unity gain 1.0 sits at 0.5. applyVolume multiplies by
    // 2 to undo this.
    setNormalizedOf(kTagVolume + i, gain / 2.0f);
    setNormalizedOf(kTagPan + i, channelPan[i]);
    // The same two controls show velocities or keys depending on the range mode, so a switch of
    // mode calls for a refresh of every row.
    const bool velocities = getValueOf(kTagRangeMode) > 0;
    setValueOf(kTagLowRange + i, velocities ? slot->velocityRangeLow.load() : slot->keyRangeLow.load());
    setValueOf(kTagHighRange + i, velocities ? slot->velocityRangeHigh.load() : slot->keyRangeHigh.load());
    setValueOf(kTagTranspose + i, slot->transpose.load());
    setValueOf(kTagCurve + i, sampler->getChannelRecord(VstSampler::kRecordVelocityCurve, i));
    setValueOf(kTagOutput + i, sampler->getChannelOutput(i));
}

void VsGlobalEditorController::refreshAll()
{
    fillProgramMenu();
    refreshToolTip();
    for (int32_t i = 0; i < kRows; ++i)
        refreshRow(i);
}

// Describes the focused channel's program in the editor's tip display: its category if both names
// are found, then its sample count and size if it holds audio. With no program or no display the
// previous tip stays.
void VsGlobalEditorController::refreshToolTip()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    auto* tips = editor ? static_cast<VsToolTipDisplay*>(editor->findControllerObject("tipDisplay", "VsToolTipDisplay"))
                        : nullptr;
    if (!program || !tips || !tips->getTipValue())
        return;
    std::string text;
    const char* category = VsPatchCategory::getCategoryName({ program->category, 0 }, false);
    const char* sub = VsPatchCategory::getName({ program->category, program->subCategory }, false);
    if (category && sub) {
        char line[300];
        std::snprintf(line, sizeof line, "Category: %s - %s\n", category, sub);
        text += line;
    }
    const int32_t zones = program->getTotalSampleCount();
    const int64_t bytes = program->getAudioSize(true);
    if (bytes > 0) {
        char size[64];
        formatByteSize(size, sizeof size, double(bytes));
        char line[160];
        // A program with 3 children and 40 samples reads "Contains 3 Folders (40 Samples)"; one
        // without children gives only the sample count.
        if (program->getChildCount() == 0)
            std::snprintf(line, sizeof line, "Contains %d Samples\n%s", int(zones), size);
        else
            std::snprintf(line, sizeof line, "Contains %d Folders (%d Samples)\n%s", int(program->getChildCount()),
                          int(zones), size);
        text += line;
    }
    tips->releaseView();
    tips->getTipValue()->fromString(text.c_str());
}

void VsGlobalEditorController::update(CmObject* sender, int32_t message)
{
    // The tip display is found through the editor, not on this page, so it is brought up to date
    // even while the page is hidden.
    if (message == IVsEditor::kNotifyFocusChanged || message == IVsEditor::kNotifyProgramChanged) {
        if (!isShown()) {
            // The rows and the program menu of 128 names wait for a look.
            refreshToolTip();
            deferRefresh();
            return;
        }
    }
    if (message == IVsEditor::kNotifyFocusChanged) {
        refreshAll();
        return;
    }
    if (message == IVsEditor::kNotifyProgramChanged) {
        VstSampler* sampler = editor ? editor->getSampler() : nullptr;
        // A program change refreshes just the row the sampler reports; a negative report falls
        // back to the focused channel. The menu is refilled as well because its entries carry
        // program names.
        const int32_t reported = sampler ? sampler->getReportedChannel() : -1;
        refreshRow(reported >= 0 ? reported : sampler ? sampler->getFocusChannel() : 0);
        fillProgramMenu();
        refreshToolTip();
        return;
    }
    // The kind check must come before the cast below, since senders other than values reach this
    // method too.
    if (!sender || !sender->isKindOf("UValue") || message != kChanged)
        return;
    valueEdited(static_cast<UValue*>(sender));
}

// Keeps low <= high by stopping the edited end at the other one; high tells which end was moved.
// With a range of 40..60, dragging low to 70 leaves 60..60. The assignments inside the calls also
// correct the locals, so control and voices get the same pair.
void VsGlobalEditorController::editRange(int32_t i, bool high)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    if (!voices)
        return;
    int32_t low = getValueOf(kTagLowRange + i);
    int32_t top = getValueOf(kTagHighRange + i);
    if (!high && low > top)
        setValueOf(kTagLowRange + i, low = top);
    if (high && top < low)
        setValueOf(kTagHighRange + i, top = low);
    if (getValueOf(kTagRangeMode) > 0)
        voices->setSlotVelocityRange(i, low, top);
    else
        voices->setSlotKeyRange(i, low, top);
}

void VsGlobalEditorController::applyVolume(int32_t i)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    const float gain = getNormalizedOf(kTagVolume + i) * 2.0f;
    // In volume mode the gain belongs to the program in the channel, and the channel's own volume
    // is left alone.
    if (getValueOf(kTagVolumeMode) > 0) {
        if (VstSamplerPatch* program = sampler ? sampler->getChannelPatch(i) : nullptr)
            program->programGain = gain;
        return;
    }
    // The channel's own volume, on top of its MIDI volume; kept with the
    // instrument's globals.
    if (sampler)
        sampler->setChannelVolume(i, gain);
}

// The bounds check protects channelPan, which i indexes directly.
void VsGlobalEditorController::resetChannel(int32_t i)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    if (!sampler || i < 0 || i >= kRows)
        return;
    // toggleSolo on the voices flips the state, so it is called only if the channel is soloed;
    // otherwise the reset would switch solo on.
    if (VstSamplerVoices* voices = sampler->getVoices(); voices && voices->isSoloed(i))
        voices->toggleSolo(i, false);
    // Reset All Controllers, then the channel's volume and the pan as the
    // page sends it.
    sampler->queueController(i, 121, 0);
    sampler->setChannelVolume(i, 1.0f);
    channelPan[i] = 0.5f;
    // Controller 10 is pan and 64 its centre. The copy in channelPan is set along with it so that
    // the refresh below shows the same position.
    sampler->queueController(i, 10, 64);
    sampler->setChannelOutput(i, -1);
    refreshRow(i);
}

// Option while switching on passes true to the voices and wins over Command. Command inverts the
// choice: channel i ends up not soloed and all the others soloed. Anything else flips channel i
// alone.
void VsGlobalEditorController::toggleSolo(int32_t i, bool on)
{
    VstSamplerVoices* voices = editor && editor->getSampler() ? editor->getSampler()->getVoices() : nullptr;
    if (!voices)
        return;
    const int32_t modifiers = globalModifiers();
    if (on && (modifiers & UKeyCode::kOption)) {
        voices->toggleSolo(i, true);
    } else if (modifiers & UKeyCode::kCommand) {
        if (voices->isSoloed(i))
            voices->toggleSolo(i, false);
        // Each flip is guarded by the current state, so channels already soloed stay that way.
        for (int32_t c = 0; c < kRows; ++c)
            if (c != i && !voices->isSoloed(c))
                voices->toggleSolo(c, false);
    } else {
        voices->toggleSolo(i, false);
    }
    // Solo on one row can change others, so all rows are read again.
    refreshAll();
}

void VsGlobalEditorController::resetColumn(int32_t tag)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    if (!voices)
        return;
    switch (tag) {
    case kTagResetProgram:
        // Channel i gets program i. The last argument is true only for the focused channel, as it
        // is when a program is picked from a row's menu.
        for (int32_t i = 0; i < kRows; ++i)
            sampler->setChannelProgram(i, i, true, i == sampler->getFocusChannel());
        refreshAll();
        break;
    case kTagResetMidiChannel:
        for (int32_t i = 0; i < kRows; ++i)
            voices->setSlotMidiChannel(i, i);
        refreshAll();
        editor->changeCode(IVsEditor::kNotifyFocusChanged);
        break;
    case kTagResetPan:
        // The control, the page's copy and the sounding channel are three separate places, and
        // each has to be centred. 64 is also what valueEdited sends for 0.5, since 63.5 rounds up.
        for (int32_t i = 0; i < kRows; ++i) {
            setNormalizedOf(kTagPan + i, 0.5f);
            channelPan[i] = 0.5f;
            sampler->queueController(i, 10, 64);
        }
        break;
    case kTagResetTranspose:
        for (int32_t i = 0; i < kRows; ++i) {
            setValueOf(kTagTranspose + i, 0);
            voices->setSlotTranspose(i, 0);
        }
        break;
    case kTagResetCurve:
        for (int32_t i = 0; i < kRows; ++i) {
            setValueOf(kTagCurve + i, 0);
            voices->setVelocityCurve(i, 0, nullptr);
        }
        break;
    default:
        break;
    }
}

// Page-wide tags are handled first and return, then solo, and what remains is decoded as a row
// control. Without a sampler and voices the edit is dropped.
void VsGlobalEditorController::valueEdited(UValue* value)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    if (!sampler || !voices)
        return;
    const int32_t tag = value->getTag();
    const bool command = (globalModifiers() & UKeyCode::kCommand) != 0;
    const int32_t v = value->getValue();
    switch (tag) {
    case kTagClearAll:
    case kTagClearSelect:
        // The editor's own commands, which ask first; the button is lit
        // while its question is up, not after.
        if (v > 0) {
            editor->interpretCommand("Global", tag == kTagClearAll ? "Clear All" : "Clear Current Program");
            setValueOf(tag, 0);
        }
        return;
    case kTagRangeMode:
        if (command) {
            // The click has already flipped the switch, so Command puts it back and resets the
            // ranges of the mode that was showing. If velocities were on, v arrives as 0, the
            // switch returns to 1 and every velocity range becomes 0..127. This must come first
            // because editRange reads the switch.
            value->setValue(v ? 0 : 1);
            for (int32_t i = 0; i < kRows; ++i) {
                setValueOf(kTagLowRange + i, 0);
                setValueOf(kTagHighRange + i, 127);
                // Both ends are already set, so nothing is clamped and one call sends the whole
                // range.
                editRange(i, false);
            }
        }
        for (int32_t i = 0; i < kRows; ++i)
            refreshRow(i);
        return;
    case kTagVolumeMode:
        if (command) {
            // As with the range mode, the switch goes back before applyVolume reads it. A position
            // of 0.5 then sets gain 1.0 on each program or each channel, whichever was showing.
            value->setValue(v ? 0 : 1);
            for (int32_t i = 0; i < kRows; ++i) {
                setNormalizedOf(kTagVolume + i, 0.5f);
                applyVolume(i);
            }
        }
        for (int32_t i = 0; i < kRows; ++i)
            refreshRow(i);
        return;
    case kTagResetProgram:
    case kTagResetMidiChannel:
    case kTagResetPan:
    case kTagResetTranspose:
    case kTagResetCurve:
        // Buttons, not switches: dark again once handled, whether or not
        // Command made them act.
        if (v > 0) {
            if (command)
                resetColumn(tag);
            setValueOf(tag, 0);
        }
        return;
    default:
        break;
    }
    if (tag >= kTagSolo && tag < kTagSolo + kRows) {
        toggleSolo(tag - kTagSolo, v > 0);
        return;
    }
    if (tag < kTagSelect || tag >= kTagCurve + kRows)
        return;
    // This split works only while every row base tag lies a whole multiple of kRows above
    // kTagSelect. For kTagPan + 3 it gives i = 3, and tag - i is kTagPan again.
    const int32_t i = (tag - kTagSelect) % kRows;
    switch (tag - i) {
    case kTagSelect:
        // The select buttons act as a radio group: lighting one moves the focus and the refresh
        // darkens the rest. Clicking the lit one would turn it off, so it is lit again and one
        // channel stays selected.
        if (v > 0) {
            sampler->setFocusChannel(i);
            refreshAll();
        } else {
            value->setValue(1);
            refreshToolTip();
        }
        break;
    case kTagMidiChannel:
        voices->setSlotMidiChannel(i, v - 1);
        editor->changeCode(IVsEditor::kNotifyFocusChanged);
        break;
    case kTagName:
        if (VstSamplerPatch* program = sampler->getChannelPatch(i)) {
            FTypes::String text;
            value->toString(text);
            // The rename goes through the sampler and is then announced, so that the program menu
            // and other rows can pick up the new name.
            sampler->setPatchName(program, text.text());
            editor->changeCode(IVsEditor::kNotifyProgramChanged);
        }
        break;
    case kTagProgram:
        sampler->setChannelProgram(i, v, true, i == sampler->getFocusChannel());
        // The row's name, and its volume in volume mode, come from the program, so they are read
        // again after the change.
        refreshRow(i);
        break;
    case kTagOutput:
        sampler->setChannelOutput(i, v);
        break;
    case kTagVolume:
        applyVolume(i);
        break;
    case kTagPan:
        channelPan[i] = value->getNormalized();
        // MIDI pan takes 0..127: 0.5 becomes 64 and 1.0 becomes 127. The unrounded position stays
        // in channelPan, so a refresh does not move the control.
        sampler->queueController(i, 10, int32_t(std::lround(channelPan[i] * 127.0f)));
        break;
    case kTagLowRange:
        editRange(i, false);
        break;
    case kTagHighRange:
        editRange(i, true);
        break;
    case kTagTranspose:
        voices->setSlotTranspose(i, v);
        break;
    case kTagCurve:
        voices->setVelocityCurve(i, v, nullptr);
        break;
    default:
        break;
    }
}
