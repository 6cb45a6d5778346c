#include "sampler/editor/controllers/briselschemes.h"

#include "framework/core/fstartup.h"
#include "framework/gui/controls/ubitmapscrollbar.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/fviewnodekinds.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/values/upatternvalue.h"
#include "framework/gui/views/udrawport.h"
#include "sampler/pluginshell/pluginmodule.h"

namespace {

// "patterntext": a text display over a pattern value made from the node's
// text, whose '%' names are the values of the node's controller.
UView* briselPatternText(FViewNode* node, IController* controller)
{
    if (!node)
        return nullptr;
    auto* control = static_cast<FControlNode*>(node);
    auto* value = new UPatternValue(node->title.text(), controller);
    auto* display = new UTextDisplay(node->getRect(), parseTextStyle(control->getAttributeText("style"), false), value,
                                     nullptr, 0);
    const char* just = control->getAttributeText("just");
    if (just && *just)
        display->setJustification(UTextDisplay::parseJustificationWords(just));
    value->release();
    return display;
}

bool registerBriselControls()
{
    registerBriselControlClasses();
    return true;
}

const FInitializer gBriselControlsInitializer(&registerBriselControls, "BriselControls");

// The module's set-up makes the editor's schemes before the application
// object, which then keeps them.
void briselCreateModuleSchemes() { BriselScheme::getInstance(); }

struct BriselSchemesHookInstaller
{
    BriselSchemesHookInstaller()
    {
        PluginModuleHooks hooks = pluginModuleHooks();
        hooks.createSchemes = &briselCreateModuleSchemes;
        setPluginModuleHooks(hooks);
    }
} gBriselSchemesHook;

} // namespace

void registerBriselControlClasses() { UIWizard::registerControlClass("patterntext", &briselPatternText); }

BriselScheme::BriselScheme() = default;

BriselScheme::~BriselScheme() = default;

UView* BriselScheme::createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                                   const char* title)
{
    if (kind == 4) {
        int32_t native = 0;
        UIDescription* skin = UIWizard::getCurrentDescription();
        if (!skin || !skin->getDefine("Use Native Scrollbars", native))
            native = 0;
        if (native == 0 && scrollBitmaps.isValid() && scrollBitmaps.getCount() > 11)
            return new UBitmapScrollBar(frame, &scrollBitmaps, style, value, true, 2, 4);
    }
    return UScheme::createControl(kind, frame, style, value, title);
}

void BriselScheme::drawValueBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text)
{
    UFont font(getFont(4));
    font.setColor(getColor(31));
    font.setStyle(0);
    port.setFont(font);
    if (fraction < 0) {
        port.setBrush(getBrush(17));
        port.fillRect(r);
        return;
    }
    if (progressBitmap.isValid()) {
        const int32_t w = progressBitmap.getWidth();
        const int32_t h = progressBitmap.getHeight();
        const int32_t sourceSplit = int32_t(float(w) * fraction);
        const int32_t destSplit = r.left + int32_t(float(r.right - r.left) * fraction);
        // The filled part from the lower frame, the rest from the upper one.
        if (sourceSplit > 0 && destSplit > r.left)
            port.drawBitmapPart(&progressBitmap, FTypes::Rect(0, h / 2, sourceSplit, h),
                                FTypes::Rect(r.left, r.top, destSplit, r.bottom), UBitmap::kModeCopy);
        if (sourceSplit < w && destSplit < r.right)
            port.drawBitmapPart(&progressBitmap, FTypes::Rect(sourceSplit, 0, w, h / 2),
                                FTypes::Rect(destSplit, r.top, r.right, r.bottom), UBitmap::kModeCopy);
    }
    if (text && *text) {
        port.setFont(font);
        port.drawStringInRect(text, r, 0, 0);
    }
}

void BriselScheme::loadIcons()
{
    // No system folder icon here: the skin's "folderIcon" serves, and the
    // skin-bound bitmap follows skin changes by itself.
}

BriselScheme* BriselScheme::getInstance()
{
    UScheme* application = UScheme::getApplicationScheme();
    if (application && application->isKindOf("BriselScheme"))
        return static_cast<BriselScheme*>(application);
    // The editor's scheme becomes the application's, so that the skin's
    // scheme section fills it; dialogs get theirs over it.
    auto* scheme = new BriselScheme;
    // Made after the application prepared its schemes: the colours and fonts
    // the skin leaves unnamed come from the platform, as in any other scheme.
    scheme->loadSystemColors();
    scheme->loadSystemFonts();
    UScheme::setApplicationScheme(scheme);
    UScheme::setAddedWindowScheme(scheme);
    scheme->release();
    auto* dialog = new BriselDialogScheme(scheme);
    UScheme::setDialogScheme(dialog);
    dialog->release();
    return scheme;
}

void BriselScheme::makeCurrent() { UScheme::setCurrent(getInstance()); }

UScheme* BriselScheme::getDialogInstance()
{
    getInstance();
    return UScheme::getDialogScheme();
}
