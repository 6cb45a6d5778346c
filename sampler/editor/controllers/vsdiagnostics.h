#pragma once
#include "sampler/pluginui/cview.h"

// A small widget that shows whether idle passes arrive: it repaints on
// every second idle pass of the process (the count is shared by all of
// them), and a click freezes or releases it. Main thread.
class VsDiagnostics : public CEditor
{
public:
    VsDiagnostics(const URect& size, int32_t tag, VstSampler* sampler, CControlListener* listener);
    ~VsDiagnostics() override;

    int32_t receiveMessage(FMessage* message) override;
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;

    bool isFrozen() const { return frozen; }
    void setAlert(bool state) { alert = state; }
    // How often it painted (tests).
    int32_t getPaintCount() const { return paints; }
    static void resetIdleCounter();

private:
    bool alert = false;
    bool frozen = false;
    bool registered = false;
    int32_t paints = 0;
};
