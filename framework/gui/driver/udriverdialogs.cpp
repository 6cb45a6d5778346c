// The toolkit's alert as the user sees it: its views drawn on the scene's
// device and its layout in the log.
#include "framework/gui/app/ualert.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/views/uscheme.h"

#include <string>
#include <vector>

namespace {

std::string udriverDialogsRect(const URect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

void udriverDialogsAlertScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    int32_t result = 0;
    bool flag = false;
    auto* alert = new UAlert(&result, "Save the changes to \"Song\" before closing?", "Save", "Don't Save", "Cancel",
                             &flag, 0);
    log.line("alert " + std::to_string(alert->getWidth()) + " " + std::to_string(alert->getHeight()));
    // The alert's views move onto the scene's root, keeping their frames.
    auto* root = new UDriverRootView(&device, width, height);
    std::vector<UView*> views;
    if (const auto* list = alert->getSubviews())
        views = *list;
    for (UView* v : views) {
        v->incRef();
        alert->removeView(v);
        log.line(std::string("view ") + v->getClassName() + " " + v->getName() + " " +
                 udriverDialogsRect(v->getFrame()));
        root->addView(v);
        v->release();
    }
    root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
    root->release();
    alert->release();
}

const UDriverSceneRegistration udriverDialogsAlertRegistration("dialogs-alert", &udriverDialogsAlertScene);

} // namespace
