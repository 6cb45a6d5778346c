#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/pluginui/cpresetcategorylist.h"
#include "sampler/pluginui/cpresetcontrollerbase.h"
#include "sampler/voicedata/ipresetlist.h"

#include <cstdint>

class CPresetStore;

// The preset panel's controller: its name field, add and remove buttons
// and list, offered to the skin's views by name.
class CPresetController : public CPresetControllerBase, public UValueContainer
{
    CM_DECLARE_IDENTITY(CPresetController, CPresetControllerBase)
public:
    enum : int32_t { kTagList = 0, kTagName = 1, kTagAdd = 2, kTagRemove = 3 };

    CPresetController(CPresetStore* store, int32_t category, IPresetTarget* target, int32_t userValue);
    CPresetController(IPresetList* list, IPresetTarget* target, int32_t userValue);

    void setPresetName(const char* text) override;
    void getPresetName(char* buffer) override;
    void refreshList() override;

    // The values' edits.
    void update(CmObject* sender, int32_t message) override;

    // IController: views that hold it hold a reference.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    CmObject* findValue(const char* name) override { return UValueContainer::findValue(name); }

private:
    void makeValues();
};
