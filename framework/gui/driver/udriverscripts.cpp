// Scenes of skin scripts: a script-drawn view whose script draws with
// "port" and names itself through "view", with the script engine registered
// for the scene.
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fscriptobject.h"
#include "framework/gui/description/ugraphicsview.h"
#include "framework/gui/description/uiscriptcontext.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"

#include <string>

namespace {

class DriverScriptsRoot : public UDriverRootView
{
public:
    using UDriverRootView::UDriverRootView;
    bool isAttached() const override { return true; }
};

// A red line from (5, 10) to (45, 10) and a blue one down from (20, 2) in a
// 60 x 40 view at (10, 10).
const UDriverSceneRegistration driverScriptsGraphics(
    "skin-script", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        FComponentRegistry* savedRegistry = gComponentRegistry;
        auto* registry = new FComponentRegistry;
        auto* engines = FScriptEngineList::getGlobal() ? nullptr : new FScriptEngineList;
        bool made = !gUIScriptContext && UIScriptContext::enableScripts();
        log.line(std::string("context ") + (gUIScriptContext ? "yes" : "no"));
        UIScript* script = UIScript::compile("port.setPen(0x0000FF); port.moveTo(5, 10); port.lineTo(45, 10);\n"
                                             "port.setPen(0xFF0000); port.moveTo(20, 2); port.lineTo(20, 30);\n"
                                             "view.title = 'drawn ' + view.width + 'x' + view.height;",
                                             "scene.js");
        auto* root = new DriverScriptsRoot(&d, w, h);
        auto* graphics = new UGraphicsView(FTypes::Rect(10, 10, 70, 50), "dial", script);
        root->addView(graphics);
        root->drawUpdate(FTypes::Rect(0, 0, w, h), log);
        log.line(std::string("title ") + graphics->getName());
        root->release();
        if (script)
            script->release();
        if (made)
            UIScriptContext::deleteGlobal();
        delete engines;
        delete registry;
        gComponentRegistry = savedRegistry;
    });

} // namespace
