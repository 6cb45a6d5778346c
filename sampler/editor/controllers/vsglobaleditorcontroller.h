#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"

class UMenu;

// The global page ("global"): one row per program slot ("channel") with
// its selection, solo, MIDI channel, program, output, volume, pan, range,
// transpose and velocity curve, and the buttons that clear programs or
// reset a column. Rows are built from "global:programRow" (or
// "global:macroProgramRow" twice per line); while a row is built the first
// "%d" of a value name becomes the row number, and "editor:" names reach
// the editor's own values. Edits go to the instrument at once. Main thread.
class VsGlobalEditorController : public VsEditorController
{
    CM_DECLARE_IDENTITY(VsGlobalEditorController, VsEditorController)
public:
    static constexpr int32_t kRows = 16;
    enum : int32_t {
        kTagClearAll = 0,
        kTagClearSelect = 1,
        kTagRangeMode = 2,
        kTagResetProgram = 3,
        kTagResetMidiChannel = 4,
        kTagVolumeMode = 5,
        kTagResetPan = 6,
        kTagResetTranspose = 7,
        kTagResetCurve = 8,
        kTagSelect = 100,
        kTagMidiChannel = 116,
        kTagName = 132,
        kTagProgram = 148,
        kTagOutput = 164,
        kTagVolume = 180,
        kTagPan = 196,
        kTagLowRange = 212,
        kTagHighRange = 228,
        kTagTranspose = 244,
        kTagSolo = 260,
        kTagCurve = 276,
    };

    explicit VsGlobalEditorController(BriselEditor* editor);
    ~VsGlobalEditorController() override;
    VsGlobalEditorController(const VsGlobalEditorController&) = delete;
    VsGlobalEditorController& operator=(const VsGlobalEditorController&) = delete;
    VsGlobalEditorController* clone() const override { return nullptr; }

    CmObject* findValue(const char* name) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;

    void fillProgramMenu();
    UMenu* getProgramMenu()
    {
        bringUpToDate();
        return programMenu;
    }
    void refreshRow(int32_t row);
    void refreshAll();
    void refreshToolTip();
    int32_t getRowNumber() const { return rowNumber; }
    // The channel as it starts: no solo, controllers reset, volume 1.0, pan
    // in the middle and the program's own output.
    void resetChannel(int32_t row);
    float getChannelPan(int32_t row) const { return row >= 0 && row < kRows ? channelPan[row] : 0.0f; }

protected:
    void catchUp() override { refreshAll(); }

private:
    void valueEdited(UValue* value);
    void editRange(int32_t row, bool high);
    void applyVolume(int32_t row);
    void toggleSolo(int32_t row, bool on);
    // One of the Reset buttons' columns, for all rows.
    void resetColumn(int32_t tag);

    int32_t rowNumber = 0;
    UMenu* programMenu;
    // What the engine keeps no main-thread state of: the channels' own pans
    // (0..1).
    float channelPan[kRows];
};
