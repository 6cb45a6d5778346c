#include "sampler/editor/controllers/briselschemes.h"

#include "framework/core/fstartup.h"
#include "framework/gui/controls/ubitmapscrollbar.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/fviewnodekinds.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/values/upatternvalue.h"

namespace {

BriselScheme* editorScheme = nullptr;
BriselDialogScheme* dialogScheme = nullptr;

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

} // namespace

void registerBriselControlClasses() { UIWizard::registerControlClass("patterntext", &briselPatternText); }

// ---- BriselScheme ----

BriselScheme::BriselScheme() = default;

BriselScheme::~BriselScheme()
{
    if (editorScheme == this)
        editorScheme = nullptr;
}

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

void BriselScheme::loadIcons()
{
    // No system folder icon here: the skin's "folderIcon" serves, and the
    // skin-bound bitmap follows skin changes by itself.
}

BriselScheme* BriselScheme::getInstance()
{
    if (!editorScheme)
        editorScheme = new BriselScheme;
    return editorScheme;
}

void BriselScheme::makeCurrent() { UScheme::setCurrent(getInstance()); }

UScheme* BriselScheme::getDialogInstance()
{
    if (!dialogScheme)
        dialogScheme = new BriselDialogScheme(getInstance());
    return dialogScheme;
}

void BriselScheme::destroyInstances()
{
    if (dialogScheme) {
        dialogScheme->release();
        dialogScheme = nullptr;
    }
    if (editorScheme) {
        if (UScheme::getCurrent() == editorScheme)
            UScheme::setCurrent(nullptr);
        BriselScheme* scheme = editorScheme;
        editorScheme = nullptr;
        scheme->release();
    }
}

// ---- BriselDialogScheme ----

BriselDialogScheme::BriselDialogScheme(UScheme* parent)
    : UDialogScheme(parent)
{
}

const UColor& BriselDialogScheme::getColor(int32_t index) const
{
    return index == kDialogBrush ? brush.getColor() : UDialogScheme::getColor(index);
}

UBrush& BriselDialogScheme::getBrush(int32_t index)
{
    return index == kDialogBrush ? brush : UDialogScheme::getBrush(index);
}

UFont& BriselDialogScheme::getFont(int32_t index)
{
    return index == kDialogFont ? font : UDialogScheme::getFont(index);
}

UView* BriselDialogScheme::createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                                         const char* title)
{
    return UScheme::createControl(kind, frame, style, value, title);
}
