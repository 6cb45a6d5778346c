#pragma once
#include "sampler/files/vstplugobject.h"

#include <cstdint>
#include <string>

class IVstSamplerHost;
class PlatformClipboard;
class VstSample;
class VstSamplerPatch;
class VstSamplesPool;
struct VstZoneRanges;

// Copy, cut, paste, delete and undo of programs, folders and zones, and the
// zone-parameter copy. Keeps what was copied in a detached patch, puts the
// same selection on the system clipboard as exchange text, and keeps one
// program snapshot for undo. Main thread.
class VstSamplerClipboard : public VstPlugObject
{
public:
    VstSamplerClipboard(IVstSamplerHost* sampler, VstSamplesPool* pool);
    ~VstSamplerClipboard() override;
    VstSamplerClipboard(const VstSamplerClipboard&) = delete;
    VstSamplerClipboard& operator=(const VstSamplerClipboard&) = delete;

    // The system clipboard's text (the caller delete[]s it) and its length; 0 without text.
    int32_t getSystemText(char** text);
    bool canPaste();
    // The undo snapshot of a patch's program.
    void copyProgram(VstSamplerPatch* patch);
    // Copy; the sampler's root patch when patch is null.
    void writeXml(VstSamplerPatch* patch);
    void clearPrograms(VstSamplerPatch* patch, bool snapshot);
    void cut(VstSamplerPatch* patch, bool snapshot);
    void paste(VstSamplerPatch* patch, const VstZoneRanges* ranges, bool replaceSelection, bool takeName);
    void undo();
    bool copyParameters(VstSample* zone);
    bool hasCopiedParameters() const { return parameterZone != nullptr; }
    bool pasteParametersToZone(VstSample* zone);
    bool pasteParametersToSelection(VstSamplerPatch* patch);
    bool resetParametersOfZone(VstSample* zone);
    bool resetParametersOfSelection(VstSamplerPatch* patch);

    // The originator line this clipboard writes (a random token per clipboard).
    const std::string& getOriginatorLine() const { return originator; }
    // The text of the last Copy (also on the system clipboard).
    const std::string& getLastText() const { return lastText; }
    VstSamplerPatch* getCopyPatch() const { return copyPatch; }
    VstSamplerPatch* getUndoPatch() const { return undoPatch; }
    int32_t getSnapshotIndex() const { return snapshotIndex; }
    // The starting size of the text buffer for a subtree: 1 MiB, 2 MiB for large ones.
    static int64_t initialBufferSize(const VstSamplerPatch* patch);

    CM_DECLARE_IDENTITY(VstSamplerClipboard, VstPlugObject)

private:
    void writeFolder(VstSamplerPatch* patch, VstSamplerPatch* into, std::string& text);
    void takeProgramObjects(VstSamplerPatch* from, VstSamplerPatch* into);
    void applyParameters(VstSample* zone, VstSample* from);
    void applyToSelection(VstSamplerPatch* patch, VstSample* from);

    IVstSamplerHost* sampler;
    VstSamplesPool* pool;
    VstSamplerPatch* copyPatch = nullptr;
    VstSamplerPatch* undoPatch = nullptr;
    VstSample* parameterZone = nullptr;
    int32_t snapshotIndex = -1;
    PlatformClipboard* systemClipboard = nullptr;
    std::string originator;
    std::string lastText;
};
