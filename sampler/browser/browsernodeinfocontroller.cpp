/*
 * Fills a set of named text values from one browser node and runs the properties dialog on them.
 * The constructor takes the texts once, and checkCondition then answers from those values whether
 * path and information are there. The icon and the file manager button go back to the node itself,
 * so it is read for as long as the dialog is open.
 */
#include "sampler/browser/browsernodeinfocontroller.h"

#include "sampler/browserbase/browsernode.h"

#include "framework/files/fnpath.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uimage.h"
#include "platform/launch/launch.h"

#include <cstring>

BrowserNodeInfoController::BrowserNodeInfoController(BrowserNode* shown)
    : node(shown)
{
    // The values are made before the node is looked at, so the dialog's names exist even without a
    // node. Only the push value is given this object.
    addStringValue(nullptr, 0, "name");
    addStringValue(nullptr, 0, "type");
    addStringValue(nullptr, 0, "path");
    addStringValue(nullptr, 0, "info");
    addPushValue(this, kTagShowInExplorer, "showInExplorer");
    if (!node)
        return;
    setTextOf("name", node->getName());
    const char* type = node->getTypeName();
    setTextOf("type", type && *type ? type : "Virtual Folder");
    if (FPath* path = node->getPath()) {
        FTypes::String text;
        path->getFullPath(text);
        setTextOf("path", text.text() ? text.text() : "");
    }
    FTypes::String info;
    if (node->getInfo(info) && info.text() && *info.text()) {
        std::string text = info.text();
        // Line breaks become spaces so that the information reads as one line.
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        // A file's information begins with its name, which the dialog shows already.
        const std::string name = node->getName();
        // The extra character is the separator after the name: "Kick.wav 44100 Hz" loses 9
        // characters and leaves "44100 Hz". Information that is only the name becomes empty, and
        // "hasInfo" is then false.
        if (!name.empty() && text.compare(0, name.size(), name) == 0)
            text.erase(0, std::min(text.size(), name.size() + 1));
        setTextOf("info", text.c_str());
    }
}

bool BrowserNodeInfoController::runDialog()
{
    return UModalDialog::runTemplate("BrowserNodeInfoDialog", this, 0, nullptr, nullptr, nullptr, nullptr);
}

bool BrowserNodeInfoController::checkCondition(const char* term)
{
    if (!term)
        return false;
    FTypes::String text;
    if (!std::strcmp(term, "hasPath")) {
        toStringOf("path", text);
        return text.text() && *text.text();
    }
    if (!std::strcmp(term, "hasInfo")) {
        toStringOf("info", text);
        return text.text() && *text.text();
    }
    // This asks for the class of the path, so a folder with an FNPath also answers true.
    if (!std::strcmp(term, "isNativeFile")) {
        FPath* path = node ? node->getPath() : nullptr;
        return path && path->isKindOf("FNPath");
    }
    return false;
}

UView* BrowserNodeInfoController::createControl(FViewNode* viewNode, CmObject*)
{
    const char* name = viewNode ? viewNode->getName() : nullptr;
    if (!name || std::strcmp(name, "icon") != 0)
        return nullptr;
    // The node's own icon goes first, then the dictionary's folder icon. Without a dictionary the
    // image is made with a null icon.
    UBitmap* icon = node ? node->getIcon() : nullptr;
    if (!icon)
        if (UIconDict* dict = UIconDict::get())
            icon = dict->getFolderIcon();
    const URect r = viewNode->getRect();
    return new UImage(FTypes::Rect(r.left, r.top, r.right, r.bottom), icon);
}

void BrowserNodeInfoController::update(CmObject* sender, int32_t)
{
    auto* value = cmCast<UValue>(sender);
    // Only a change to a nonzero value acts, so the button going back to 0 reveals nothing.
    if (!value || value->getTag() != kTagShowInExplorer || value->getValue() == 0)
        return;
    FPath* path = node ? node->getPath() : nullptr;
    auto* native = cmCast<FNPath>(path);
    if (!native)
        return;
    char buffer[FNPath::kMaxNativePath] = {};
    // A path that is gone shows nothing.
    if (native->getNativePath(buffer))
        platform::launch::reveal(buffer);
}
