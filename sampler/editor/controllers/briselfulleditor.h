#pragma once
#include "sampler/editor/controllers/briseleditor.h"

class URadioValueGroup;

// Makes the controllers that layers above provide by name ("import", the
// import page; "importPanel", the import browser's window), each with one
// reference for the caller; null for a name it does not make. The content
// browser installs one; until then those names resolve to nothing.
using BriselControllerMaker = IController* (*)(VstSampler* instrument, const char* name);
void setBriselControllerMaker(BriselControllerMaker maker);
// Adds the key commands of those controllers. The key-command file keeps
// the commands that are known when it is saved, so the editor adds them at
// the instrument's first open, before (or without) making its pages.
using BriselKeyCommandsMaker = void (*)();
void setBriselKeyCommandsMaker(BriselKeyCommandsMaker maker);

// The editor the instrument makes: BriselEditor with every page
// controller, the floating panels, the macro page's view buttons and the
// wave and loop commands routed to the wave page. Main thread.
class BriselFullEditor : public BriselEditor
{
    CM_DECLARE_IDENTITY(BriselFullEditor, BriselEditor)
public:
    // The view buttons' tag.
    static constexpr int32_t kTagViewButton = 1230;
    // Panel style of the import browser's window.
    static constexpr uint32_t kImportPanelStyle = 12499;

    explicit BriselFullEditor(VstSampler* instrument);
    ~BriselFullEditor() override;
    BriselFullEditor* clone() const override { return nullptr; }

    static VstSamplerEditor* make(VstSampler* instrument) { return new BriselFullEditor(instrument); }

    void initialize() override;
    bool createPageControllers() override;
    CmObject* findValue(const char* name) override;
    void valueChanged(UValue* value) override;
    bool doWaveCommand(VstSample* zone, const char* category, const char* name) override;

    URadioValueGroup* getViewGroup() const { return viewGroup; }

private:
    URadioValueGroup* viewGroup = nullptr;
};
