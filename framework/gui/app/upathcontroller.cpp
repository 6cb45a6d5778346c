/*
 * Keeps paths and their editable text in step, for one path and for a list of them. In the single
 * case typed text passes through update and applyText into the path, while setPath and browse
 * write the path back into the text. In the list case add and remove requests act on both the
 * shown lines and the list, which correspond by index. Each controller holds a reference to its
 * path or list and detaches its values when destroyed.
 */
#include "framework/gui/app/upathcontroller.h"

#include "framework/core/uhostlist.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"

#include <cstring>

namespace {

// The full text of a path; empty without one.
FTypes::String pathControllerFullText(const FPath* path)
{
    FTypes::String text;
    if (path)
        path->getFullPath(text);
    return text;
}

// Values that outlive their controller must not call back into it.
void pathControllerDropTargets(UValueContainer& values, CmObject* target)
{
    for (int32_t i = 0; i < values.getCount(); ++i)
        if (auto* value = cmCast<UValue>(values.getValueAt(i)))
            if (value->getTarget() == target)
                value->setTarget(nullptr, value->getTag(), false);
}

} // namespace

UPathController::UPathController(bool folderKind)
    : path(new FNPath(folderKind ? FPath::kFolder : FPath::kFile))
    , folder(folderKind)
{
    addValue(new UStringValue, this, kPathStringTag, "pathString");
    addBoolValue(this, kBrowseTag, "browse");
    textValue = findValueByTag(kPathStringTag);
    updateText();
}

UPathController::UPathController(FNPath* given)
{
    if (given) {
        path = given;
        // A path from the caller is shared and needs a reference of its own; one made with new
        // already brings the reference that the destructor releases.
        path->addRef();
        folder = path->isFolder();
    } else {
        path = new FNPath(FPath::kFolder);
        folder = true;
    }
    addValue(new UStringValue, this, kPathStringTag, "pathString");
    addBoolValue(this, kBrowseTag, "browse");
    textValue = findValueByTag(kPathStringTag);
    updateText();
}

UPathController::UPathController(const UPathController& other)
    : UValueContainer(other)
    , CmObject(other)
    , path(other.path)
    , folder(other.folder)
    , textValue(other.textValue)
{
    if (path)
        path->addRef();
}

UPathController::~UPathController()
{
    pathControllerDropTargets(*this, this);
    if (path)
        path->release();
    path = nullptr;
}

// Null releases the old path and leaves the shown text and the folder kind unchanged. The same
// path again still refreshes the text, because its contents may have changed.
void UPathController::setPath(FNPath* newPath)
{
    if (newPath != path) {
        if (path)
            path->release();
        path = newPath;
        if (!path)
            return;
        path->addRef();
        folder = path->isFolder();
    }
    updateText();
}

void UPathController::updateText()
{
    if (!textValue)
        return;
    FTypes::String full = pathControllerFullText(path);
    FTypes::String shown;
    textValue->toString(shown);
    // Text that already matches is not written again, since a write may come back through update
    // as a change and run applyText once more.
    if (std::strcmp(full.text(), shown.text()) != 0)
        textValue->fromString(full.text());
}

void UPathController::applyText()
{
    if (!path || !textValue)
        return;
    FTypes::String text;
    textValue->toString(text);
    int32_t kind = folder ? FPath::kFolder : FPath::kFile;
    // The text goes through a temporary path and is then assigned, so the held object stays the
    // same for others that share it. Empty text assigns an empty path.
    FNPath typed(kind);
    if (!text.isEmpty())
        typed.setFullPath(text.text(), kind);
    path->assign(typed);
    path->changed(kChanged);
}

void UPathController::browse()
{
    // Text still in the field is applied first, so the selector is handed what the user sees.
    applyText();
    if (!path)
        return;
    UFileSelector selector(folder ? UFileSelector::kChooseFolder : UFileSelector::kOpenFile, nullptr, path);
    if (UWindow* window = gDesktop ? gDesktop->findWindowByController(this) : nullptr)
        selector.setParentWindow(window);
    if (selector.run() <= 0)
        return;
    FPath* chosen = selector.getResult(0);
    // The path is tested again because setPath may have cleared it while the selector was running.
    if (!chosen || !path)
        return;
    path->assign(*chosen);
    // The text is renewed before the change is announced, so listeners find path and text in
    // agreement.
    updateText();
    path->changed(kChanged);
}

// The browse value acts only when nonzero, so its return to zero does not open the selector again.
void UPathController::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value || message != kChanged)
        return;
    if (value->getTag() == kPathStringTag) {
        applyText();
        if (path)
            path->changed(kChanged);
    } else if (value->getTag() == kBrowseTag && value->getValue() != 0) {
        browse();
    }
}

UPathListController::UPathListController()
{
    values.addBoolValue(this, kAddPathTag, "addPath");
    values.addBoolValue(this, kRemovePathTag, "removePath");
    values.addStringListValue(this, kPathListTag, "pathList");
}

UPathListController::UPathListController(const UPathListController& other)
    : FController(other)
    , values(other.values)
    , list(other.list)
{
    if (list)
        list->addRef();
}

UPathListController::~UPathListController()
{
    pathControllerDropTargets(values, this);
    if (list)
        list->release();
    list = nullptr;
}

void UPathListController::setList(IList* newList)
{
    // Setting the same list again does nothing, so the lines do not pick up changes made to it
    // elsewhere.
    if (newList == list)
        return;
    if (list)
        list->release();
    list = newList;
    if (list)
        list->addRef();
    auto* lines = cmCast<UStringListValue>(values.findValueByTag(kPathListTag));
    if (!lines)
        return;
    // Notification is off during the refill, and listeners hear of one change at the end instead
    // of one for each line.
    lines->enableNotify(false);
    lines->removeAll();
    int32_t count = list ? list->getCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* entry = cmCast<FPath>(list->at(i));
        // An entry that is not a path still gets an empty line. Skipping it would shift later
        // lines against the list, and removePath uses one index for both.
        lines->addString(pathControllerFullText(entry).text());
    }
    lines->enableNotify(true);
    lines->changed(kChanged);
}

bool UPathListController::contains(FPath* candidate) const
{
    if (!list || !candidate)
        return false;
    int32_t count = list->getCount();
    for (int32_t i = 0; i < count; ++i) {
        auto* entry = cmCast<FPath>(list->at(i));
        // Compares by isEqual, so a different object for the same path also counts as present.
        if (entry && entry->isEqual(candidate))
            return true;
    }
    return false;
}

void UPathListController::addPath()
{
    if (!gFileSystem)
        return;
    FPath* chosen = gFileSystem->chooseFolder("", nullptr);
    if (!chosen)
        return;
    // A folder already in the list adds neither an entry nor a line. Without a list, contains
    // answers false and only the line is added.
    if (!contains(chosen)) {
        if (list)
            list->add(chosen);
        if (auto* lines = cmCast<UStringListValue>(values.findValueByTag(kPathListTag)))
            lines->addString(pathControllerFullText(chosen).text());
    }
    // Gives back the reference from chooseFolder, on the duplicate route too.
    chosen->release();
}

void UPathListController::removePath()
{
    auto* lines = cmCast<UStringListValue>(values.findValueByTag(kPathListTag));
    if (!lines)
        return;
    // The value of the lines is the selected index. It is read before the removal, which may move
    // the selection, and then serves for the list as well.
    int32_t index = lines->getValue();
    lines->removeString(index);
    // The list is asked even when there was no such line.
    if (list)
        if (FUnknown* entry = list->at(index))
            list->remove(entry);
}

// A newly selected line also arrives here, but its tag matches neither request and nothing
// happens.
void UPathListController::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value || message != kChanged || value->getValue() == 0)
        return;
    if (value->getTag() == kAddPathTag)
        addPath();
    else if (value->getTag() == kRemovePathTag)
        removePath();
}
