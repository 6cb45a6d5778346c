/*
 * Passes the sampler's changes to the open editor, if there is one. Callers on the main thread
 * reach it directly; posted changes go through a queue that deliverEditorChanges empties later,
 * and a flag in each entry tells a parameter from a target.
 */
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"

void VstSampler::tellEditor(int32_t code)
{
    if (IVsEditor* editor = getEditor())
        editor->notify(code);
}

void VstSampler::notifyEditor(int32_t notice, VstSample* zone)
{
    // A selection change travels as a plain code, without its zone; of the other notices only the
    // three below are forwarded.
    if (notice == kNoticeSelectionChanged) {
        tellEditor(IVsEditor::kNotifySelectionChanged);
        return;
    }
    if (notice == kNoticeBeforeAudioChange || notice == kNoticeZoneRemoved || notice == kNoticeRefreshSampleFiles)
        if (IVsEditor* editor = getEditor())
            editor->zoneNotice(notice, zone);
}

void VstSampler::refreshEditorStatus()
{
    if (IVsEditor* editor = getEditor())
        editor->refreshStatus();
}

void VstSampler::tellEditorParameter(int32_t index, float value, bool posted)
{
    if (posted)
        postEditorChange(index, value, false);
    else if (IVsEditor* editor = getEditor())
        editor->parameterChanged(index, value);
}

void VstSampler::tellEditorTarget(int32_t target, float value, bool posted)
{
    if (posted)
        postEditorChange(target, value, true);
    else if (IVsEditor* editor = getEditor())
        editor->targetChanged(target, value);
}

// Render or MIDI thread: no lock, no allocation. The editor is not asked
// for here; the main thread drops the change when none is open.
void VstSampler::postEditorChange(int32_t index, float value, bool target)
{
    // Admits one poster at a time to the queue. A thread that finds another one posting drops its
    // change instead of waiting.
    if (editorChangePosting.test_and_set(std::memory_order_acquire))
        return;
    EditorChange change;
    change.index = index;
    change.value = value;
    change.target = target;
    editorChanges.push(change); // a full queue drops it
    editorChangePosting.clear(std::memory_order_release);
}

void VstSampler::deliverEditorChanges()
{
    IVsEditor* editor = getEditor();
    // A negative index marks the empty queue, so posted indices must not be negative. Entries are
    // popped even with no editor open, which keeps old changes from reaching one opened later.
    for (EditorChange c = editorChanges.pop(); c.index >= 0; c = editorChanges.pop()) {
        if (!editor)
            continue;
        if (c.target)
            editor->targetChanged(c.index, c.value);
        else
            editor->parameterChanged(c.index, c.value);
    }
}
