/*
 * Builds the dialog of recent documents and turns its buttons into messages for the application.
 * Each button carries a value whose target is the dialog and whose tag names the action; update
 * receives the value, closes the dialog and posts the matching "StartupAction". "Type" 0 asks for
 * a new project and 1 for opening, with a "Path" if a recent document was chosen, while the
 * destructor posts 2. The messenger, application, controller and scheme are all checked before
 * use, so the code copes when one is absent.
 */
#include "framework/editor/gopendocumentoptions.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gapplication.h"
#include "framework/editor/grecentdocuments.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool gRecentDialogShown = false;

// Decides whether leaving the dialog also quits the program. Without a controller the answer is
// false, so the last button reads "Cancel" and Command-Q is left to the base class.
bool recentIsStandalone()
{
    return gController && gController->getMode() == 1;
}

// Takes over the caller's message: it is either posted or, with no messenger or application,
// released so that it does not leak. Callers must not use the message afterwards.
void recentPost(FMessage* message)
{
    if (gMessenger && gApplication) {
        gMessenger->post(gApplication, message);
        gMessenger->skipNextDelivery();
    } else {
        message->release();
    }
}

int32_t recentMetric(UScheme* scheme, int32_t index, int32_t fallback)
{
    return scheme ? scheme->getMetric(index) : fallback;
}

// The caller gets the new value with a reference of its own and must release it.
UValue* recentTaggedValue(CmObject* target, int32_t tag)
{
    auto* value = new UValue;
    value->setTarget(target, tag);
    return value;
}

} // namespace

bool GOpenDocumentOptions::isShown()
{
    return gRecentDialogShown;
}

GOpenDocumentOptions::GOpenDocumentOptions()
    : UModalDialog(FTypes::Rect(0, 0, 400, 200), 0x3001, nullptr)
{
    char title[256];
    std::snprintf(title, sizeof(title), translateLiteral("%s Open Document Options"),
                  gApplication ? gApplication->getName() : "");
    setName(title);
    UScheme* scheme = getScheme();
    int32_t m = recentMetric(scheme, 0, 8);
    int32_t h = recentMetric(scheme, 1, 20);
    const char* openSelection = translateLiteral("Open Selection");
    const char* openOther = translateLiteral("Open Other...");
    const char* newProject = translateLiteral("New Project");
    // The buttons share one width, wide enough for the longest title plus 20: if the widest text
    // measures 95, a metric of 80 grows to 115.
    int32_t b = recentMetric(scheme, 2, 80);
    if (scheme)
        for (const char* text : { openSelection, openOther, newProject })
            b = std::max(b, scheme->getFont(0).getStringWidth(text) + 20);

    // Compares each pair of names, with case, and stops at the first match. Two files named "Song"
    // in different folders would look the same in the list, so one such pair switches every row to
    // full paths.
    CmLinkedList& recent = GApplication::getRecentDocuments();
    for (int32_t i = 0; i < recent.getCount() && !fullPaths; ++i)
        for (int32_t j = i + 1; j < recent.getCount(); ++j) {
            auto* a = cmCast<FPath>(recent.at(i));
            auto* c = cmCast<FPath>(recent.at(j));
            if (a && c && std::strcmp(a->getName(), c->getName()) == 0) {
                fullPaths = true;
                break;
            }
        }

    // The list takes what the button column and the bottom row leave. With m 8, h 20 and b 80 it
    // spans 8 to 304 across and 8 to 164 down, and the buttons start at 312.
    list = new UStringList(FTypes::Rect(m, m, 400 - 2 * m - b, 200 - 2 * m - h), 0xdb80012);
    list->setAttachment(int16_t(kAttachMask));
    for (int32_t i = 0; i < recent.getCount(); ++i)
        if (auto* path = cmCast<FPath>(recent.at(i))) {
            FTypes::String text;
            if (fullPaths)
                path->getFullPath(text);
            else
                text = path->getName();
            list->addString(text.text());
        }
    // Selecting the first row lets "Open Selection", the default button in this case, work
    // straight away.
    if (recent.getCount() > 0)
        list->setSelectedIndex(0);
    addView(list);

    int32_t left = 400 - b - m;
    int32_t top = m;
    struct Button
    {
        const char* title;
        int32_t tag;
    };
    for (const Button& button : { Button { openSelection, kOpenSelectionTag }, Button { openOther, kOpenOtherTag },
                                  Button { newProject, kNewProjectTag } }) {
        UValue* value = recentTaggedValue(this, button.tag);
        UView* control = scheme ? scheme->createControl(0, FTypes::Rect(left, top, left + b, top + h), 0, value,
                                                        button.title)
                                : nullptr;
        // Gives up this function's own reference whether or not a control was made, so the value
        // does not leak when there is no scheme.
        value->release();
        // Moves on before the null check, so a button that could not be made still leaves its gap.
        // With m 8 and h 20 the tops are 8, 36 and 64.
        top += m + h;
        if (!control)
            continue;
        control->setAttachment(int16_t(kAttachRight | kAttachTop));
        addView(control);
        // With no recent documents there is nothing to select, so this button is disabled and "New
        // Project" becomes the default instead of it.
        if (button.tag == kOpenSelectionTag && recent.getCount() == 0)
            control->setEnabled(false);
        auto* asControl = cmCast<UControl>(control);
        if (asControl && ((button.tag == kOpenSelectionTag && recent.getCount() > 0) ||
                          (button.tag == kNewProjectTag && recent.getCount() == 0)))
            setDefaultControl(asControl);
    }
    addHelpButton("open options");
    UValue* quitValue = recentTaggedValue(this, kCancelTag);
    if (UView* quit = scheme ? scheme->createControl(0, FTypes::Rect(left, 200 - m - h, left + b, 200 - m), 0, quitValue,
                                                     translateLiteral(recentIsStandalone() ? "Quit" : "Cancel"))
                             : nullptr) {
        quit->setAttachment(int16_t(kAttachRight | kAttachBottom));
        addView(quit);
    }
    quitValue->release();
    // The limits are least width, least height, greatest width and greatest height. The greatest
    // height leaves room for one row more than the recent list can hold: with m 8, h 20, rows of
    // 16 and a maximum of 10 it is 24 + 176 + 20 = 220. Full paths may widen the dialog to 800
    // instead of 500.
    int32_t maxCount = GApplication::getRecentDocumentPaths().getMaximumCount();
    setSizeLimits(FTypes::Rect(b + 3 * m + 120, 150, fullPaths ? 800 : 500,
                               3 * m + (maxCount + 1) * recentMetric(scheme, 7, 16) + h));
    gRecentDialogShown = true;
}

// Posting here covers each way the dialog can end, the buttons included. The shown flag is cleared
// even when there is nobody to post to.
GOpenDocumentOptions::~GOpenDocumentOptions()
{
    if (gMessenger && gApplication) {
        auto* message = new FMessage("StartupAction");
        message->setInt("Type", 2);
        gMessenger->post(gApplication, message);
        gMessenger->skipNextDelivery();
    }
    gRecentDialogShown = false;
}

// Focus moves only after the base class has really shown the dialog; a failed show leaves it where
// it was.
bool GOpenDocumentOptions::show()
{
    bool shown = UModalDialog::show();
    if (shown && gController)
        gController->moveFocus(true, false);
    return shown;
}

// Command-Q is caught only in the standalone program, where it does the same as the "Quit" button.
// Other keys go to the base class.
bool GOpenDocumentOptions::onKeyDown(const UKeyCode& key)
{
    if (recentIsStandalone() && (key.character == 'q' || key.character == 'Q') &&
        (key.modifiers & UKeyCode::kCommand)) {
        if (gController)
            gController->requestQuit();
        close();
        return true;
    }
    return UModalDialog::onKeyDown(key);
}

void GOpenDocumentOptions::update(CmObject* sender, int32_t message)
{
    // Only values are handled here, since the action is read from their tag; other senders and
    // unknown tags go to the base class.
    auto* value = sender && sender->isKindOf("UValue") ? static_cast<UValue*>(sender) : nullptr;
    if (!value) {
        UModalDialog::update(sender, message);
        return;
    }
    switch (value->getTag()) {
    case kOpenSelectionTag: {
        // The row serves directly as the index into the recent documents, so the list has to keep
        // their order. With no row selected, or no FNPath at that index, the dialog stays open and
        // nothing is posted.
        int32_t row = list ? list->getSelectedIndex() : -1;
        auto* path = row >= 0 ? cmCast<FNPath>(GApplication::getRecentDocuments().at(row)) : nullptr;
        if (!path)
            return;
        auto* post = new FMessage("StartupAction");
        post->setInt("Type", 1);
        // The message carries its own copy of the path, so it does not depend on the recent list
        // staying unchanged until delivery.
        post->setObject("Path", new FNPath(*path), 1);
        // The message is complete before the dialog closes, and no member is used after this call.
        // The other cases keep the same order.
        close();
        recentPost(post);
        return;
    }
    case kOpenOtherTag: {
        auto* post = new FMessage("StartupAction");
        // Without a "Path" this differs from "Open Selection", which posts the same type.
        post->setInt("Type", 1);
        close();
        recentPost(post);
        return;
    }
    case kNewProjectTag: {
        auto* post = new FMessage("StartupAction");
        post->setInt("Type", 0);
        close();
        recentPost(post);
        return;
    }
    case kCancelTag:
        if (recentIsStandalone() && gController)
            gController->requestQuit();
        close();
        return;
    default:
        UModalDialog::update(sender, message);
    }
}
