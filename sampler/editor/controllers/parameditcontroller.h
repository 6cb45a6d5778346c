/*
 * Declares a counted object that is also a container of dialog values and a target for preset
 * actions. Value changes come in through update(), template requests through createControl(),
 * viewCreated() and getController(), and all of them work on the single entry named at
 * construction.
 */
#pragma once
#include "sampler/editor/controllers/vsparamtypevalue.h"
#include "sampler/voicedata/ipresetlist.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <string>
#include <vector>

class CControl;
class UControl;
class CPresetController;
class UMenu;
class VstSamplerPatch;

// The edit dialog of one quick control: its target folder, mode and type,
// and the presets of its curve.
class ParamEditController : public CmObject, public UValueContainer, public IPresetTarget
{
public:
    // Folder tags start far above the value tags and count up with urls: tag 1003 means urls[3].
    enum : int32_t { kTagUrl = 100, kTagFolder = 101, kTagMode = 102, kTagClose = 103, kFolderBase = 1000 };

    ParamEditController(VsUserParamSet* set, int32_t control, VstSamplerPatch* program);
    ~ParamEditController() override;
    ParamEditController(const ParamEditController&) = delete;
    ParamEditController& operator=(const ParamEditController&) = delete;
    ParamEditController* clone() const override { return nullptr; }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    void update(CmObject* sender, int32_t message) override;
    IController* getController(const char* name) override;
    // "XFadeEditor": the entry's curve, both ends fixed in place (once).
    UView* createControl(FViewNode* node, CmObject* description) override;
    // "close": the dialog's default button.
    UView* viewCreated(UView* view, FViewNode* node) override;
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;

    void refresh();
    UMenu* getFolderMenu() const { return folderMenu; }
    CControl* getCurveEditor() const { return curveEditor; }
    const std::vector<std::string>& getFolderUrls() const { return urls; }

private:
    void collectFolders(UMenu* menu, VstSamplerPatch* folder, const char* url);

    // Neither set nor program is referenced, so both must outlive the controller. program may be
    // null, set may not.
    VsUserParamSet* set;
    int32_t control;
    VstSamplerPatch* program;
    UMenu* folderMenu = nullptr;
    CPresetController* presets = nullptr;
    // Not owned; the view's kDestroyed message clears it.
    CControl* curveEditor = nullptr;
    // Holds a reference from viewCreated() until the destructor.
    UControl* closeButton = nullptr;
    std::vector<std::string> urls;
};
