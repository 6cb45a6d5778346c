#pragma once
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vstimportdialog.h"
#include "sampler/model/vstsample.h"

#include <cstdint>

// How imported audio files are spread over the keyboard: the mapping mode
// (one of seven, always one on), the start and end key as note and octave
// lists, and whether the files' own root keys are kept. Main thread.
class VstMappingDialog : public UDialogController
{
public:
    enum : int32_t {
        kOk = 0,
        kCancel = 1,
        kNoteStart = 2,
        kOctaveStart = 3,
        kNoteEnd = 4,
        kOctaveEnd = 5,
        kUseRootKey = 6,
        kFirstMode = 7, // "chroma"; the modes follow in mapping-mode order
        kModeCount = 7,
    };

    VstMappingDialog(const VstZoneRanges& range, int32_t mode, bool useRootKey);
    ~VstMappingDialog() override = default;
    VstMappingDialog(const VstMappingDialog&) = delete;
    VstMappingDialog& operator=(const VstMappingDialog&) = delete;

    bool run(const char* title);
    // The first mode that is on (0 when none is).
    int32_t getMappingMode();
    // Keys from the four lists; velocities as given.
    VstZoneRanges getKeyRange();
    void setKeyRange(const VstZoneRanges& range);
    bool getUseRootKey();
    bool isCancelled();
    UValueContainer& getValues() { return values; }

    CmObject* findValue(const char* name, int32_t flags) override;
    using UDialogController::findValue;
    int32_t getDefaultButtonTag() override { return kOk; }
    void update(CmObject* sender, int32_t message) override;

private:
    // Keys of the chosen colour in white- and black-key mapping, the end not
    // below the start, the lists from the range, the end lists only for the
    // stacked and velocity modes.
    void normalize();
    void showRange();

    UValueContainer values;
    VstZoneRanges range;
    bool confirmed = false;
};
