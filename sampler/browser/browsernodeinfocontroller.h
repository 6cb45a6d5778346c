#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"

class BrowserNode;

// The values and skin questions of a node's properties dialog
// ("BrowserNodeInfoDialog"): name, kind, location, size, the icon and a
// button that shows a file in the file manager. The node must outlive the
// dialog. Main thread.
class BrowserNodeInfoController : public CmObject, public UValueContainer
{
public:
    enum : int32_t { kTagShowInExplorer = 100 };

    explicit BrowserNodeInfoController(BrowserNode* node);
    BrowserNodeInfoController(const BrowserNodeInfoController&) = delete;
    BrowserNodeInfoController* clone() const override { return nullptr; }

    bool runDialog();

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    // "hasPath", "hasInfo", "isNativeFile".
    bool checkCondition(const char* term) override;
    // "icon": the node's icon, or the folder icon.
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_IDENTITY(BrowserNodeInfoController, CmObject)

private:
    BrowserNode* node;
};
