// Windows and dialogs built from skin templates. The scene "templates"
// builds the template "panel" of the driver's own skin on the scene and logs
// its tree ("view CLASS 'NAME' L T R B", indented by depth).
//
// Script commands:
//   template NAME             runs the template as a modal dialog (the next lines run inside it) and logs
//                             "template NAME answers 0|1"
//   dialogtemplate NAME       a dialog controller runs the template; logs the dialog's buttons and height
//   press TAG                 presses the control of that tag in the front modal dialog
#include "framework/core/fcontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udialog.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// The names in here are used by the code below: the scene builds "panel", driverTemplatesLoad()
// looks up the bitmap "pix", and DriverTemplateController treats controls called "ok" and "cancel"
// specially. The filmstrip "strip" shares the path "pix" and has two frames. askOk and askCancel
// differ in their buttons, so that dialogtemplate can log both a dialog with an OK button and one
// without.
const char kDriverTemplateSkin[] = R"(<skin>
<resources>
 <bitmap name="pix" path="pix.png"/>
 <filmstrip name="strip" path="pix" framecount="2"/>
</resources>
<template name="panel" size="0,0,300,200" title="Panel">
 <decor name="back" size="0,0,300,200" style="solidrect" bgcolor="#E0E0E0"/>
 <button name="ok" size="10,10,80,20" title="OK"/>
 <switch name="power" size="100,10,20,20"/>
 <switch name="lamp" size="130,10,20,20" bitmap="strip"/>
 <checkbox name="check" size="160,10,100,16" title="Check"/>
 <slider name="level" size="10,40,120,16"/>
 <knob name="gain" size="140,40,30,30"/>
 <knob name="dial" size="180,40,0,0" bitmap="strip"/>
 <text name="readout" size="10,70,100,16" style="border"/>
 <edit name="entry" size="120,70,100,16" style="border|immediate"/>
 <valuebox name="amount" size="10,90,60,16"/>
 <optmenu name="choice" size="80,90,100,16" style="border"/>
 <label name="caption" size="10,110,120,16" title="Label"/>
 <progressbar name="busy" size="10,130,120,16" style="border"/>
 <image name="picture" size="140,110,16,32" bitmap="pix"/>
 <sizehandle name="grip" size="284,184,16,16"/>
</template>
<template name="askOk" size="0,0,160,40" title="Confirm" buttons="ok|cancel">
 <label name="note" title="Sure?" size="10,10,100,20"/>
</template>
<template name="askCancel" size="0,0,160,40" title="Only Cancel" buttons="cancel">
 <label name="note" title="Sure?" size="10,10,100,20"/>
</template>
</skin>
)";

// The driver's skin in force in the process's builder, with pixels for its bitmap.
void driverTemplatesLoad()
{
    UIWizard* wizard = UIWizard::getInstance();
    UIDescription* d = wizard->parseText(kDriverTemplateSkin, int32_t(std::strlen(kDriverTemplateSkin)), true);
    if (!d)
        return;
    // Templates are resolved before the wizard gets the description, so no view is built from
    // unresolved ones. A text that doesn't parse returns above and leaves the wizard's description
    // as it was.
    d->resolveTemplates();
    wizard->setDescription(d);
    // Drops only this function's reference; the description is reached through the wizard from
    // here on.
    d->release();
    if (FBitmapNode* node = wizard->getDescription()->findBitmapNode("pix")) {
        auto* pixels = new UDIBitmap(UPoint(16, 32), 32);
        // Rows 0 to 15 get one colour and rows 16 to 31 another, so the two halves of the 16 by 32
        // bitmap can be told apart in a drawing: y = 15 is still the first colour, y = 16 the
        // second.
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 16; ++x)
                pixels->setPixel(x, y, y < 16 ? 0xFF3060C0u : 0xFFC06030u);
        node->setBitmap(pixels);
    }
}

// Values by name for the built views.
class DriverTemplateController : public IController
{
public:
    // Gives back the one reference held on each value that findValue() made. The controller
    // therefore has to outlive the views that ask it for values.
    ~DriverTemplateController() override
    {
        for (auto& [name, value] : values)
            value->release();
    }
    // Makes values on demand: the first request for a name creates an integer value from 0 to 100,
    // and later requests for that name return the same object, so views of equal name share it. A
    // null name counts as an empty one.
    CmObject* findValue(const char* name) override
    {
        std::string key = name ? name : "";
        // Unnamed views and the two dialog buttons get no value from here, so nothing is stored in
        // the map for them.
        if (key == "ok" || key == "cancel" || key.empty())
            return nullptr;
        // The lookup inserts a null pointer for a new name, which the next lines fill through the
        // reference.
        auto& v = values[key];
        if (!v)
            v = new UIntValue(0, 100);
        return v;
    }
    std::map<std::string, UValue*> values;
};

std::string driverTemplatesRect(const URect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// Logs the view before its subviews and goes down by recursion, so the log reads from parent to
// child. Each level indents by two blanks: a view at depth 2 starts after four. A view without a
// name is logged as ''.
void driverTemplatesDump(UView* view, UDriverLog& log, int32_t depth)
{
    log.line(std::string(size_t(depth) * 2, ' ') + "view " + view->getClassName() + " '" +
             (view->getName() ? view->getName() : "") + "' " + driverTemplatesRect(view->getFrame()));
    if (const auto* list = view->getSubviews())
        for (UView* v : *list)
            driverTemplatesDump(v, log, depth + 1);
}

void driverTemplatesScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    driverTemplatesLoad();
    // Declared ahead of the views and destroyed when the scene returns, after root has been
    // released, so the values outlast the controls using them.
    DriverTemplateController controller;
    UView* view = UIWizard::getInstance()->createView("panel", &controller, nullptr);
    if (!view) {
        log.line("no view");
        return;
    }
    auto* root = new UDriverRootView(&device, width, height);
    root->addView(view);
    // The tree is logged before the drawing, so its lines come ahead of whatever drawUpdate()
    // logs.
    driverTemplatesDump(view, log, 0);
    root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
    root->release();
    // Takes the driver's skin out of the process again; the next getInstance() starts without it.
    UIWizard::destroyInstance();
}

const UDriverSceneRegistration driverTemplatesSceneRegistration("templates", &driverTemplatesScene);

// Kept between script commands, so a second template in one script finds the values the first one
// left. Null means that the skin isn't loaded for the script yet.
DriverTemplateController* driverTemplatesController = nullptr;

// The first call loads the skin and makes the controller; later calls just return it. Commands
// that need the skin have to come through here first.
DriverTemplateController* driverTemplatesScriptController()
{
    if (!driverTemplatesController) {
        driverTemplatesLoad();
        driverTemplatesController = new DriverTemplateController;
    }
    return driverTemplatesController;
}

bool driverTemplatesRun(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string&)
{
    const char* name = line.arguments[0].c_str();
    // Returns only when the dialog has closed. The script lines that follow run meanwhile, so
    // their log lines stand before the "answers" line.
    bool answer = UModalDialog::runTemplate(name, driverTemplatesScriptController(), 0, nullptr, nullptr, nullptr,
                                            nullptr);
    context.log.line("template " + line.arguments[0] + " answers " + std::to_string(answer ? 1 : 0));
    return true;
}

// A dialog controller that reports the dialog it was given before it runs.
class DriverTemplateDialogController : public UDialogController
{
public:
    DriverTemplateDialogController(const char* name, UDriverLog& log)
        : UDialogController(name)
        , log(log)
    {
    }
    // Used as a hook to log the dialog, not just to answer the question. Tag 1 is looked up as OK
    // and -1 as Cancel; askCancel has no OK button, so it should log "ok no cancel yes". The
    // answer -1 makes Cancel the default.
    int32_t getDefaultButtonTag() override
    {
        if (UModalDialog* d = getDialog()) {
            log.line("dialog height " + std::to_string(d->getHeight()) + " ok " +
                     (UModalDialog::findControl(d, 1) ? "yes" : "no") + " cancel " +
                     (UModalDialog::findControl(d, -1) ? "yes" : "no"));
        }
        return -1;
    }
    // Values are dealt with here entirely: tags 1 and -1 log and close the dialog, and any other
    // value's message is dropped without reaching the base class. Senders that aren't values go on
    // to UDialogController.
    void update(CmObject* sender, int32_t message) override
    {
        if (sender && sender->isKindOf("UValue")) {
            int32_t tag = static_cast<UValue*>(sender)->getTag();
            if (tag == 1 || tag == -1) {
                log.line(std::string("dialog closes with ") + std::to_string(tag));
                closeDialog(sender);
            }
            return;
        }
        UDialogController::update(sender, message);
    }
    UDriverLog& log;
};

bool driverTemplatesDialog(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string&)
{
    // Called for its side effect of loading the skin; the returned controller isn't needed, since
    // this dialog has its own.
    driverTemplatesScriptController();
    auto* controller = new DriverTemplateDialogController(line.arguments[0].c_str(), context.log);
    controller->createDialog(0, nullptr);
    controller->release();
    return true;
}

// Finds the control by tag in the front modal window, so it works only while a dialog is up, as in
// the lines after "template". No dialog, no such control and a control without a value all end in
// the same error.
bool driverTemplatesPress(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* dialog = gDesktop ? gDesktop->getFrontModalWindow() : nullptr;
    UControl* control = dialog ? UModalDialog::findControl(dialog, std::atoi(line.arguments[0].c_str())) : nullptr;
    if (!control || !control->getValue()) {
        error = "line " + std::to_string(line.number) + ": no control " + line.arguments[0];
        return false;
    }
    // Logged before the value changes, so that the lines the press causes follow it.
    context.log.line("press " + line.arguments[0]);
    // A press is the value going to its maximum with notification; pump() then lets the results
    // happen before the next script line.
    control->getValue()->setValueNotify(control->getValue()->getMax());
    context.pump();
    return true;
}

// Two commands register this function, so it must stand being called twice: the pointer is nulled
// after the delete. The next script then loads the skin afresh.
void driverTemplatesEnd()
{
    if (driverTemplatesController)
        delete driverTemplatesController;
    driverTemplatesController = nullptr;
    UIWizard::destroyInstance();
}

// The two numbers bound the argument count, which lets the handlers read arguments[0] without a
// check.
const UDriverScriptCommandRegistration driverTemplatesRunRegistration("template", 1, 1, &driverTemplatesRun,
                                                                       &driverTemplatesEnd);
const UDriverScriptCommandRegistration driverTemplatesDialogRegistration("dialogtemplate", 1, 1,
                                                                          &driverTemplatesDialog, &driverTemplatesEnd);
const UDriverScriptCommandRegistration driverTemplatesPressRegistration("press", 1, 1, &driverTemplatesPress);

} // namespace
