#include "sampler/editor/controllers/vsdiagnostics.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"

namespace {

// One count for the whole process.
int32_t diagnosticsIdleCount = 0;

} // namespace

VsDiagnostics::VsDiagnostics(const URect& size, int32_t tag, VstSampler* sampler, CControlListener* listener)
    : CEditor(size, tag, sampler, listener)
{
    if (gController) {
        gController->addIdleHandler(this);
        registered = true;
    }
}

VsDiagnostics::~VsDiagnostics()
{
    if (registered && gController)
        gController->removeIdleHandler(this);
}

void VsDiagnostics::resetIdleCounter() { diagnosticsIdleCount = 0; }

int32_t VsDiagnostics::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        if (diagnosticsIdleCount == 1) {
            diagnosticsIdleCount = 0;
            return 1;
        }
        ++diagnosticsIdleCount;
        invalidate();
        setDirty(true);
        return 1;
    }
    return CView::receiveMessage(message);
}

void VsDiagnostics::draw(CDrawContext* context)
{
    if (!frozen && context) {
        context->setFillColor(alert ? CColor { 255, 0, 0, 255 } : CColor { 0, 0, 0, 255 });
        context->fillRect(getSize());
        ++paints;
    }
    CView::draw(context);
}

void VsDiagnostics::mouse(CDrawContext* context, const UPoint& where)
{
    (void)context;
    (void)where;
    frozen = !frozen;
}
