/*
 * Runs the sampler's editor window and takes the engine's notices. Opening loads the skin, creates
 * the child window, lets buildContent fill it and then shows it; closing drops the keyboard view
 * before the window goes. Played notes are remembered for the focus channel, and notes from the
 * on-screen keyboard go to the instrument's queue.
 */
#include "sampler/pluginui/vstsamplereditor.h"

#include "framework/files/fnpath.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/pluginshell/pluginmodule.h"

#include <memory>

VstSamplerEditor::VstSamplerEditor(VstSampler* instrument)
    : VSTPluginEditor(instrument)
{
    // Passes the field's own default back in, so the ReWire test also applies to an editor whose
    // format is never set.
    setPluginFormat(pluginFormat);
}

void VstSamplerEditor::setPluginFormat(int32_t format)
{
    VstSampler* instrument = getSampler();
    pluginFormat = instrument && instrument->canHostDo("KorvelundRewireSlaveMode") > 0 ? kFormatRewire : format;
}

VstSamplerEditor::~VstSamplerEditor()
{
    // The window asks this editor while it closes.
    VstSamplerEditor::closeEditor();
    if (clipboard)
        clipboard->release();
}

VstSamplerClipboard* VstSamplerEditor::getClipboard()
{
    VstSampler* sampler = getSampler();
    // Without a sampler nothing is made and null is returned; a later call tries again.
    if (!clipboard && sampler)
        clipboard = new VstSamplerClipboard(sampler, sampler->getSamplePool());
    return clipboard;
}

// The cast holds because the constructor accepts only a VstSampler.
VstSampler* VstSamplerEditor::getSampler() const { return static_cast<VstSampler*>(getInstrument()); }

void VstSamplerEditor::setContentSize(int32_t width, int32_t height)
{
    // The size is stored first, so getEditorRect reports it even when no window is open to be
    // resized.
    contentWidth = width;
    contentHeight = height;
    setEditorSize(URect(0, 0, width, height));
}

void VstSamplerEditor::getEditorRect(URect& rect) { rect = URect(0, 0, contentWidth, contentHeight); }

bool VstSamplerEditor::beginOpen(URect& rect)
{
    if (getEditorWindow())
        return false;
    std::unique_ptr<FNPath> skin(getSkinFilePath());
    const FTypes::String skinPath = skin ? skin->getNativePath() : FTypes::String();
    loadSkinOnce(skinPath.length() > 0 ? skinPath.text() : nullptr);
    getEditorRect(rect);
    return true;
}

bool VstSamplerEditor::openEditor(void* parent)
{
    URect r;
    if (!beginOpen(r))
        return false;
    auto* window = new BriselChildWindow(pluginParentWindowId(parent), r, this, 0, nullptr);
    // Registered before buildContent, so getEditorWindow already returns the window while the
    // content is being made.
    setEditorWindow(window);
    setOpenParent(parent);
    buildContent(window);
    window->show();
    return true;
}

void VstSamplerEditor::closeEditor()
{
    keyboardView = nullptr;
    UPluginEditor::closeEditor();
}

void VstSamplerEditor::notify(int32_t code)
{
    (void)code;
    if (UWindow* w = getEditorWindow())
        w->redrawWindow(true);
}

void VstSamplerEditor::parameterChanged(int32_t index, float value)
{
    (void)index;
    (void)value;
}

void VstSamplerEditor::notePlayed(int32_t channel, int32_t key, int32_t velocity, bool on)
{
    VstSampler* sampler = getSampler();
    // Note-offs are ignored, so the last note stays readable after its key is released. Without a
    // sampler there is no focus channel to compare, and each note-on counts.
    if (!on || (sampler && channel != sampler->getFocusChannel()))
        return;
    lastChannel = channel;
    lastKey = key;
    lastVelocity = velocity;
}

bool VstSamplerEditor::suspendUpdates(bool on)
{
    // The former state is returned so that a caller can put it back, which lets suspensions nest.
    const bool was = suspended;
    suspended = on;
    return was;
}

void VstSamplerEditor::playNote(int32_t key, int32_t velocity, bool on)
{
    if (VstSampler* sampler = getSampler())
        sampler->queueNote(sampler->getFocusChannel(), key, velocity, on);
}
