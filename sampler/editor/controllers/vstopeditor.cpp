/*
 * Links focus messages to controls that the skin creates. viewCreated() picks out controls by
 * their template name and stores them by index; receiveMessage() later turns a message's name into
 * the same index and focuses the stored view. Value lookups are passed on to the editor.
 */
#include "sampler/editor/controllers/vstopeditor.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/briseleditor.h"

#include <cstring>

namespace {

// Both name tables follow the order of the focus enum, since one index links a parameter, its
// message name and its view.
const char* const kFocusParameters[VsTopEditor::kFocusCount] = {
    "Note Low", "Note High", "Velocity Low", "Velocity High", "Root Key",
};
const char* const kFocusNames[VsTopEditor::kFocusCount] = {
    "Focus LoKey", "Focus HiKey", "Focus LoVel", "Focus HiVel", "Focus RootKey",
};

} // namespace

VsTopEditor::VsTopEditor(BriselEditor* editor)
    : editor(editor)
{
}

CmObject* VsTopEditor::findValue(const char* name) { return editor ? editor->findValue(name) : nullptr; }

UView* VsTopEditor::viewCreated(UView* view, FViewNode* node)
{
    const char* name = node ? node->getName() : nullptr;
    // Skips the six characters of "param:", so "param:Root Key" fills index 4. A later view of the
    // same name replaces the earlier one.
    if (view && name && !std::strncmp(name, "param:", 6))
        for (int32_t i = 0; i < kFocusCount; ++i)
            if (!std::strcmp(name + 6, kFocusParameters[i]))
                views[i] = view;
    return view;
}

int32_t VsTopEditor::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Focus"))
        return 0;
    const char* name = message->getString("name");
    for (int32_t i = 0; name && i < kFocusCount; ++i)
        if (!std::strcmp(name, kFocusNames[i])) {
            // The control may not have been built by the skin; the message still counts as
            // handled.
            if (views[i] && gController)
                gController->setFocus(views[i]);
            break;
        }
    return 1;
}

void VsTopEditor::forgetViews()
{
    // The pointers hold no reference, so they have to be cleared before the views go, or a later
    // message would focus a dead one.
    for (UView*& v : views)
        v = nullptr;
}
