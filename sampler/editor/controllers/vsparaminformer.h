#pragma once
#include "sampler/pluginui/vstparameterproxy.h"

class UMenu;

// The assignment menu every quick-control page shares, read once from
// "userparams.vstxml" in the bundle's resources. A missing or malformed
// file leaves the menu empty.
class VsParamInformer : public CmObject
{
public:
    static VsParamInformer* retainShared();
    UMenu* getMenu() const { return menu; }
    // How often the file was read in this process.
    static int32_t getReadCount();

    ~VsParamInformer() override;

private:
    VsParamInformer();
    UMenu* menu;
};
