/*
 * Builds a modal about box whose size and content come from the skin's template or, failing that,
 * from a picture. The constructor first fills the value container, then lets the template find
 * those values through findValue, and ends early if a view was built. Without a template it puts
 * the picture and a version label straight into the dialog.
 */
#include "sampler/editor/controllers/vstaboutdialog.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uimage.h"

VstAboutDialog::VstAboutDialog(const char* version, const char* second, UBitmap* bitmap)
    : UModalDialog(FTypes::Rect(0, 0, 500, 300), 0x10000000, nullptr)
{
    const std::string versionText = version ? version : "";
    std::string thanks = versionText;
    // With a non-empty second text, "thanks" becomes 30 spaces, the version and that text;
    // otherwise it equals "version".
    if (second && *second)
        thanks = std::string(30, ' ') + versionText + second;
    values.addValue(new UStringValue(versionText.c_str()), nullptr, 0, "version");
    values.addValue(new UStringValue(thanks.c_str()), nullptr, 0, "thanks");
    values.addBoolValue(nullptr, 0, "scroll")->setValue(1);

    // The three values must exist by now, because this dialog is the controller the template is
    // built with.
    if (UView* view = UIWizard::getInstance()->createView("about", this, nullptr)) {
        fromTemplate = true;
        const URect size = view->getFrameExtent();
        setFrame(FTypes::Rect(0, 0, size.getWidth(), size.getHeight()), false);
        view->setFrame(FTypes::Rect(0, 0, size.getWidth(), size.getHeight()), false);
        addView(view);
        return;
    }
    FTypes::Rect frame(0, 0, 500, 300);
    if (!bitmap)
        if (UIDescription* description = UIWizard::getCurrentDescription())
            bitmap = description->getBitmap("bmAbout");
    if (bitmap) {
        frame = FTypes::Rect(0, 0, bitmap->getWidth(), bitmap->getHeight());
        addView(new UImage(frame, bitmap));
    }
    setFrame(frame, false);
    const int32_t width = frame.right - frame.left;
    const int32_t height = frame.bottom - frame.top;
    // A strip ten high across the full width: at height 300 it runs from 272 to 282.
    addView(new ULabel(FTypes::Rect(0, height - 28, width, height - 18), versionText.c_str(), 0, 1));
}

VstAboutDialog::~VstAboutDialog()
{
    // The template's views hold this dialog as their controller: they go
    // while it is still whole.
    removeAllViews();
}

CmObject* VstAboutDialog::findValue(const char* name) { return values.findValue(name); }

bool VstAboutDialog::onMouseDown(const FTypes::Point& p)
{
    // The base class gets the click first; only one it leaves unhandled closes the box.
    if (UModalDialog::onMouseDown(p))
        return true;
    close();
    return true;
}
