/*
 * Runs the toolkit's file dialog and turns the user's choice into a list of paths sorted by native
 * path. run() settles the start path and current filter, then runDialog() builds the dialog, runs
 * it modally and collects the results. The selector can also serve the dialogs layer:
 * USelectorBackend makes a selector from a file request and answers native path strings, while
 * alerts and logins are passed on. A selector owns its results and holds references to its filter
 * list and custom view, but only borrows the initial path and parent window, which must outlive
 * the run.
 */
#include "framework/gui/app/ufileselector.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/ufileselectorshared.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/folders.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

CM_IMPLEMENT_CLASS(UFileSelector, CmObject)

namespace {

constexpr const char* kSelectorReplace = "Do you want to replace ";
constexpr const char* kSelectorSection = "UFileSelector";
constexpr const char* kSelectorLastFolder = "Last Folder";

bool selectorStartup()
{
    return UFileSelector::startup();
}

FInitializer selectorStartupHook(&selectorStartup, "UFileSelector");

// A path of another class than FNPath gives an empty string, which runDialog() treats as no start
// folder.
std::string selectorNative(const FPath* path)
{
    if (const auto* native = cmCast<FNPath>(path))
        return native->getNativePath().text();
    return {};
}

// File requests of the dialogs layer go to the toolkit's selector; the rest
// to the backend that was installed before.
class USelectorBackend : public platform::dialogs::Backend
{
public:
    std::vector<std::string> runFileDialog(const platform::dialogs::FileDialogRequest& request) override;
    int32_t runAlert(const platform::dialogs::AlertRequest& request) override
    {
        return previous ? previous->runAlert(request) : forward().runAlert(request);
    }
    int32_t runAlertWithOption(const platform::dialogs::AlertRequest& request, bool& ticked) override
    {
        return previous ? previous->runAlertWithOption(request, ticked) : forward().runAlertWithOption(request, ticked);
    }
    bool runLogin(const platform::dialogs::LoginRequest& request, std::string& name, std::string& password) override
    {
        return previous ? previous->runLogin(request, name, password) : forward().runLogin(request, name, password);
    }

    platform::dialogs::Backend* previous = nullptr;

private:
    // Without a backend before, the scripted one: reached by stepping aside for the call.
    class Forward : public platform::dialogs::Backend
    {
        template <class F>
        static auto call(F f)
        {
            // With no backend installed, the dialogs call made by f cannot come back to this
            // object and recurse. The answer is held in a local so that the backend is in place
            // again before the caller gets it.
            platform::dialogs::Backend* mine = platform::dialogs::setBackend(nullptr);
            auto answer = f();
            platform::dialogs::setBackend(mine);
            return answer;
        }

    public:
        std::vector<std::string> runFileDialog(const platform::dialogs::FileDialogRequest& r) override
        {
            return call([&] { return platform::dialogs::runFileDialog(r); });
        }
        int32_t runAlert(const platform::dialogs::AlertRequest& r) override
        {
            bool unused = false;
            return runAlertWithOption(r, unused);
        }
        int32_t runAlertWithOption(const platform::dialogs::AlertRequest& r, bool& ticked) override
        {
            return call([&] {
                // Missing buttons become empty strings. Without a first button a plain alert is
                // shown and its answer is returned unchanged; the answers of ask and askWithOption
                // are lowered by one, so a 1 comes back as 0.
                std::string b1 = r.buttons.size() > 0 ? r.buttons[0] : std::string();
                std::string b2 = r.buttons.size() > 1 ? r.buttons[1] : std::string();
                std::string b3 = r.buttons.size() > 2 ? r.buttons[2] : std::string();
                if (b1.empty())
                    return platform::dialogs::showAlert(r.message, r.explanation, {});
                if (!r.option.empty())
                    return platform::dialogs::askWithOption(r.message, r.explanation, r.option, ticked, b1, b2, b3) - 1;
                return platform::dialogs::ask(r.message, r.explanation, b1, b2, b3) - 1;
            });
        }
        bool runLogin(const platform::dialogs::LoginRequest& r, std::string& name, std::string& password) override
        {
            return call([&] { return platform::dialogs::askLogin(r, name, password); });
        }

    };
    Forward& forward()
    {
        static Forward instance;
        return instance;
    }
};

USelectorBackend& selectorBackend()
{
    // One instance for the whole process, so the pointer given to setBackend stays valid for as
    // long as it is installed.
    static USelectorBackend backend;
    return backend;
}

bool gSelectorBackendInstalled = false;

std::vector<std::string> USelectorBackend::runFileDialog(const platform::dialogs::FileDialogRequest& request)
{
    // Off the main thread the scripted or previous backend answers.
    if (!gController || !gController->isMainThread())
        return previous ? previous->runFileDialog(request) : std::vector<std::string> {};
    // The list owns the types appended to it. The selector takes its own reference to the list, so
    // the release after its construction leaves the filters alive for the run.
    auto* list = new CmLinkedList;
    list->ownership = CmContainer::kTakesOver;
    for (const platform::dialogs::FileFilter& f : request.filters) {
        auto* type = new FFileType(f.typeCode);
        type->setName(f.name.c_str());
        type->setExtension(f.extension.c_str());
        list->append(type);
    }
    // Without a start folder this stays null, which lets run() look for the folder remembered for
    // the filter's type.
    FNPath* start = request.startFolder.empty() ? nullptr : new FNPath(request.startFolder.c_str(), FPath::kFolder);
    // A proposed name goes in as the start file, whose folder the dialog
    // shows and whose name it offers.
    if (request.kind == platform::dialogs::FileDialogKind::SaveFile && !request.proposedName.empty()) {
        // A start folder that is really a file is cut to its parent: "/home/a/x.txt" with the
        // proposed name "b.txt" starts at "/home/a/b.txt". If that parent is no folder either,
        // getStartFolder() supplies one.
        std::string folder = request.startFolder;
        if (!folder.empty() && !fileselector::selectorIsFolder(folder))
            folder = std::filesystem::path(folder).parent_path().string();
        if (!fileselector::selectorIsFolder(folder))
            folder = UFileSelector::getStartFolder();
        if (start)
            start->release();
        start = new FNPath(fileselector::selectorJoin(folder, request.proposedName).c_str(), FPath::kFile);
    }
    // The kind is passed on as the mode by its number, so FileDialogKind and the selector's modes
    // must keep the same values.
    UFileSelector selector(int32_t(request.kind), request.title.c_str(), list, request.defaultFilter, start);
    list->release();
    // The cast expects the request to carry a CmObject pointer; an object that is no UWindow is
    // ignored and the dialog gets no parent.
    auto* parent = static_cast<CmObject*>(request.parentWindow);
    if (auto* window = cmCast<UWindow>(parent))
        selector.setParentWindow(window);
    if (auto* view = cmCast<UView>(static_cast<CmObject*>(request.accessory)))
        selector.setCustomView(view, request.accessoryValue);
    std::vector<std::string> chosen;
    int32_t n = selector.run();
    // The paths are copied out as strings because the selector releases its results when this
    // function returns.
    for (int32_t i = 0; i < n; ++i)
        if (auto* path = cmCast<FNPath>(selector.getResult(i)))
            chosen.push_back(path->getNativePath().text());
    // The selector took no reference to the start path, so it may only be released once the run is
    // over.
    if (start)
        start->release();
    return chosen;
}

} // namespace

namespace fileselector {

bool selectorIsFolder(const std::string& path)
{
    // The error_code overload makes a path that cannot be examined answer false instead of
    // throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string selectorJoin(const std::string& folder, const std::string& name)
{
    // Avoids a double slash: "/" and "a" give "/a", "/tmp" and "a" give "/tmp/a". An empty folder
    // gives the bare name.
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

UScheme* selectorScheme()
{
    UScheme* s = UScheme::getDialogScheme();
    return s ? s : UScheme::getCurrent();
}

} // namespace fileselector

// Takes no reference to the initial path. The new filter list owns its entries, and the
// constructor with a single type relies on that when it appends its copy.
UFileSelector::UFileSelector(int32_t mode, const char* title, FPath* initialPath)
    : mode(mode)
    , title(title ? title : "")
    , initialPath(initialPath)
    , filters(new CmLinkedList)
{
    filters->ownership = CmContainer::kTakesOver;
}

UFileSelector::UFileSelector(int32_t mode, const char* title, const FFileType* type, FPath* initialPath)
    : UFileSelector(mode, title, initialPath)
{
    if (type)
        filters->append(new FFileType(*type));
}

// Shares the caller's list instead of copying it, so later changes to the list show up here. A
// null list is replaced by an empty one.
UFileSelector::UFileSelector(int32_t mode, const char* title, CmLinkedList* list, int32_t index, FPath* initialPath)
    : initialFilterIndex(index)
    , mode(mode)
    , title(title ? title : "")
    , initialPath(initialPath)
    , filters(list)
{
    if (filters) {
        filters->incRef();
    } else {
        filters = new CmLinkedList;
        filters->ownership = CmContainer::kTakesOver;
    }
}

// Filters and custom view are shared by reference, which also keeps the copied currentFilter
// pointer valid, while the results are duplicated. An open dialog and its added window are not
// taken over.
UFileSelector::UFileSelector(const UFileSelector& other)
    : CmObject()
    , filterType(other.filterType)
    , customOrigin(other.customOrigin)
    , currentFilter(other.currentFilter)
    , initialFilterIndex(other.initialFilterIndex)
    , mode(other.mode)
    , title(other.title)
    , initialPath(other.initialPath)
    , filters(other.filters)
    , parentWindow(other.parentWindow)
    , customView(other.customView)
    , customValue(other.customValue)
{
    if (filters)
        filters->incRef();
    if (customView)
        customView->incRef();
    for (FNPath* p : other.results)
        results.push_back(new FNPath(*p));
}

UFileSelector::~UFileSelector()
{
    if (filters)
        filters->release();
    if (customView)
        customView->release();
    for (FNPath* p : results)
        p->release();
}

void UFileSelector::setCustomView(UView* view, int32_t value)
{
    // The new view is referenced before the old one is released, so setting the same view again
    // cannot destroy it in between.
    if (view)
        view->incRef();
    if (customView)
        customView->release();
    customView = view;
    customValue = value;
    // A value of 0 is stored but not written to the control, which then keeps the value it has.
    if (auto* control = cmCast<UControl>(view))
        if (value && control->getValue())
            control->getValue()->setValue(value);
}

// The path stays owned by the selector and is released by the next run() or the destructor. A
// position out of range gives null.
FPath* UFileSelector::getResult(int32_t position) const
{
    return position >= 0 && position < int32_t(results.size()) ? results[size_t(position)] : nullptr;
}

FFileType* UFileSelector::getFilter(int32_t position) const
{
    return filters && position >= 0 && position < filters->getCount() ? cmCast<FFileType>(filters->at(position))
                                                                        : nullptr;
}

int32_t UFileSelector::countFilters() const
{
    return filters ? filters->getCount() : 0;
}

FFileType* UFileSelector::findFilter(uint32_t macType) const
{
    for (int32_t i = 0; i < countFilters(); ++i)
        if (FFileType* t = getFilter(i); t && t->getMacType() == macType)
            return t;
    return nullptr;
}

// Sets the borrowed filter and its type code together, with code 0 for null. The filter has to
// stay in the list for as long as it is current.
void UFileSelector::setCurrentFilter(FFileType* filter)
{
    currentFilter = filter;
    filterType = filter ? filter->getMacType() : 0;
}

// The loop does not stop at a match, so among filters of the same name the last one becomes
// current. An unknown name changes nothing.
void UFileSelector::selectFilterByName(const char* name)
{
    for (int32_t i = 0; i < countFilters(); ++i)
        if (FFileType* t = getFilter(i); t && name && std::string(t->getName()) == name)
            setCurrentFilter(t);
}

void UFileSelector::selectPopupEntry(int32_t index)
{
    // With several filters, and when not saving, entry 0 stands for all of them and the filters
    // follow from 1, so entry 2 selects filter 1. Otherwise entry and filter index are equal.
    // Entry 0 changes only filterType and leaves currentFilter as it was.
    if (countFilters() > 1 && mode != kSaveFile) {
        if (index == 0) {
            filterType = kAllReadable;
            return;
        }
        --index;
    }
    if (FFileType* t = getFilter(index))
        setCurrentFilter(t);
}

bool UFileSelector::filterItem(const char* name, bool folder) const
{
    if (folder)
        return true;
    std::string text = name ? name : "";
    size_t dot = text.rfind('.');
    // Only the part after the last dot counts: "a.tar.gz" gives "gz". Names such as "README" or
    // ".profile" have no extension.
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : text.substr(dot + 1);
    FFileType item;
    item.setExtension(extension.c_str());
    item.setUnixType(extension.c_str());
    // A filter without extension and type code lets every document through.
    auto matches = [&](const FFileType* filter) {
        if (!*filter->getExtension() && !filter->getMacType())
            return true;
        // Without an extension on either side there is nothing to compare, so such an item passes
        // only through a filter that has neither extension nor type code.
        if (extension.empty() || !*filter->getExtension())
            return false;
        return item.matches(*filter);
    };
    // In these two modes one matching filter is enough, and an empty filter list lets everything
    // through.
    if (filterType == kAllReadable || filterType == kAnyType) {
        for (int32_t i = 0; i < countFilters(); ++i)
            if (const FFileType* t = getFilter(i); t && matches(t))
                return true;
        return countFilters() == 0;
    }
    return !currentFilter || matches(currentFilter);
}

void UFileSelector::notify(const char* type, const char* key, CmObject* object)
{
    // The added window exists only while runDialog() has a custom view to show; at other times the
    // message is dropped.
    if (!addedWindow)
        return;
    FMessage message("FileSelector");
    message.setObject("Type", new CmString(type), 1);
    if (key && object)
        message.setObject(key, object, 2);
    addedWindow->receiveMessage(&message);
}

std::string UFileSelector::defaultPathKey(uint32_t macType)
{
    std::string key;
    // Takes the lowest byte first, so 0x41424344 becomes "DCBA". Stored folders are found by this
    // key, so a change of the order would lose them.
    for (int32_t shift = 0; shift < 32; shift += 8)
        key += char((macType >> shift) & 0xFF);
    return key;
}

std::string UFileSelector::getStartFolder()
{
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kSelectorSection, 0, false) : nullptr;
    const char* last = d ? d->getString(kSelectorLastFolder) : nullptr;
    // The remembered folder may be gone by now, so it is checked again. Home and then "/" follow,
    // which means the answer is not empty.
    if (last && fileselector::selectorIsFolder(last))
        return last;
    std::string home = platform::fs::homeFolder();
    return fileselector::selectorIsFolder(home) ? home : std::string("/");
}

void UFileSelector::setLastFolder(const std::string& folder)
{
    if (FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kSelectorSection, 0, true) : nullptr; d && !folder.empty())
        d->setString(kSelectorLastFolder, folder.c_str());
}

void UFileSelector::getStoredPlacement(UPoint& location, UPoint& size)
{
    // These values stay when nothing is stored. Location and size are replaced independently, so a
    // stored location can come with the size (-1, -1).
    location = UPoint(300, 200);
    size = UPoint(-1, -1);
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults("UFileSelector", 0, false) : nullptr;
    if (!d)
        return;
    if (auto* p = cmCast<UPoint>(d->getObject("Location")))
        location = *p;
    if (auto* p = cmCast<UPoint>(d->getObject("Size")))
        size = *p;
}

bool UFileSelector::startup()
{
    // The default location is written only into an empty section, so a placement stored earlier
    // survives the start.
    if (gDefaultPool)
        if (FDefaults* d = gDefaultPool->getDefaults("UFileSelector", 0, true); d && d->isEmpty()) {
            d->setObject("Location", new UPoint(300, 200));
        }
    return true;
}

// Takes over the caller's reference. The list stays sorted by native path, so result 0 is the
// first in that order and not the first one picked; equal paths are both kept.
void UFileSelector::addResult(FNPath* path)
{
    auto less = [](const FNPath* a, const FNPath* b) {
        return std::string(a->getNativePath().text()) < std::string(b->getNativePath().text());
    };
    results.insert(std::upper_bound(results.begin(), results.end(), path, less), path);
}

bool UFileSelector::askReplace(FNPath* path)
{
    std::string question = std::string(translateLiteral(kSelectorReplace)) + path->getName() + "?";
    return UAlert::ask(question.c_str(), translateLiteral("Replace"), translateLiteral("Cancel")) == 1;
}

int32_t UFileSelector::runDialog()
{
    // The start folder: the initial path when it is a folder, else its folder.
    std::string start = selectorNative(initialPath);
    std::string offeredName;
    // "/home/a/song.mid" opens "/home/a" and offers "song". A leading dot is no extension, so
    // ".profile" is offered whole. A missing path that is marked as a folder offers no name, but
    // its parent is still tried.
    if (!start.empty() && !fileselector::selectorIsFolder(start)) {
        if (initialPath && !initialPath->isFolder()) {
            offeredName = initialPath->getName();
            size_t dot = offeredName.rfind('.');
            if (dot != std::string::npos && dot > 0)
                offeredName.resize(dot);
        }
        start = std::filesystem::path(start).parent_path().string();
    }
    if (!fileselector::selectorIsFolder(start))
        start = getStartFolder();

    dialog = new UFileSelectorDialog(this, title.c_str());
    if (customView)
        addedWindow = new UAddedWindow(customView);
    // Over the parent window, unless that one has no frame.
    if (parentWindow && (!parentWindow->getPlatformWindow() || (parentWindow->getStyle() & UWindow::kNoFrame)))
        parentWindow = nullptr;
    if (parentWindow) {
        FTypes::Point where, size;
        parentWindow->getPosition(where);
        parentWindow->getSize(size);
        // Centres the dialog on the parent: at x 100 with width 800, a dialog 400 wide goes to x
        // 300. Only the vertical offset is held at 0 or more, so a dialog taller than the parent
        // starts at its top edge.
        dialog->setPosition(FTypes::Point(where.x + (size.x - dialog->getWidth()) / 2,
                                          where.y + std::max(0, (size.y - dialog->getHeight()) / 2)));
    }
    dialog->setFolder(start);
    // Reverses the mapping of selectPopupEntry(): with several filters outside save mode, filter 0
    // is shown as entry 1.
    if (currentFilter)
        for (int32_t i = 0; i < countFilters(); ++i)
            if (getFilter(i) == currentFilter)
                dialog->showPopupEntry(countFilters() > 1 && mode != kSaveFile ? i + 1 : i);
    if (!offeredName.empty())
        dialog->setFileName(offeredName.c_str());
    // Over a parent the dialog keeps the place it was given.
    if (parentWindow && gController)
        gController->runModalLoop(dialog);
    else
        dialog->runModal();

    // The choice is copied before the dialog is released. A dialog that was not confirmed gives an
    // empty list and leaves the remembered folder alone.
    std::vector<std::string> chosen = dialog->isConfirmed() ? dialog->getChosen() : std::vector<std::string> {};
    if (dialog->isConfirmed())
        setLastFolder(dialog->getFolder());
    for (const std::string& c : chosen) {
        if (mode == kSaveFile) {
            auto* path = new FNPath(c.c_str(), FPath::kFile);
            // The type and extension are applied before the test for an existing file, so the
            // question is about the name that will really be returned.
            if (currentFilter) {
                path->setFileType(*currentFilter);
                path->adjustExtension(false);
            }
            std::error_code error;
            // A refused replacement drops the path. If no result is left, the run reports a cancel
            // although the dialog was confirmed. An error in the test counts as no existing file.
            if (std::filesystem::exists(path->getNativePath().text(), error) && !askReplace(path)) {
                path->release();
                continue;
            }
            addResult(path);
        } else {
            // Relies on the order of the modes: kChooseFolder and those numbered above it yield
            // folders.
            addResult(new FNPath(c.c_str(), mode >= kChooseFolder ? FPath::kFolder : FPath::kFile));
        }
    }
    // Has to come before the added window is released, since notify() sends to it. With several
    // results the path is null, so the message goes out without "SelectedPath".
    if (results.empty())
        notify("CancelClicked");
    else
        notify("OkClicked", "SelectedPath", results.size() == 1 ? results[0] : nullptr);
    if (addedWindow) {
        addedWindow->release();
        addedWindow = nullptr;
    }
    UFileSelectorDialog* done = dialog;
    // The member is cleared first, so code that runs while the views are removed no longer finds
    // the dialog through the selector.
    dialog = nullptr;
    done->removeAllViews();
    done->release();
    return int32_t(results.size());
}

int32_t UFileSelector::run()
{
    // The results of an earlier run are released, so pointers taken from getResult() end here.
    for (FNPath* p : results)
        p->release();
    results.clear();
    FFileType* candidate = getFilter(initialFilterIndex);
    // Open dialogs start where the last file of the type was opened.
    std::string key;
    // A key is made only when the caller gave no initial path and the filter has a type code. An
    // empty key later means that no folder is stored.
    if (!initialPath && candidate && candidate->getMacType()) {
        key = defaultPathKey(candidate->getMacType());
        // The object is static because initialPath only borrows it and would otherwise dangle
        // after this block. All selectors share it, and it is loaded anew for each key.
        static FNPath* remembered = new FNPath(FPath::kFolder);
        remembered->loadDefaultPath(key.c_str());
        if (!std::string(remembered->getNativePath().text()).empty())
            initialPath = remembered;
    }
    // The wait cursor is off while the user works in the dialog and comes back only if it was on
    // before.
    bool wait = gController && gController->isWaitCursor();
    if (wait)
        gController->setWaitCursor(false);
    // Must precede runDialog(), which uses the current filter for the popup and for the extension
    // of a saved file. An index out of range falls back to the first filter.
    setCurrentFilter(candidate ? candidate : getFilter(0));
    int32_t n = runDialog();
    if (wait)
        gController->setWaitCursor(true);
    if (gDesktop)
        for (UWindow* w : gDesktop->getPanelPlane()->getWindows())
            w->setHilite(true);
    if ((mode == kOpenFile || mode == kOpenFiles) && n > 0 && !key.empty()) {
        // Works on a copy, so the result itself keeps its file name. With several files the first
        // in path order decides the folder.
        FNPath folder(*static_cast<FNPath*>(results[0]));
        folder.ascend();
        folder.storeDefaultPath(key.c_str());
    }
    // runDialog() may have cleared a parent that has no platform window or no frame; the last
    // active window is then used instead.
    if (gController)
        gController->setLastActiveWindow(parentWindow ? parentWindow : gController->getLastActiveWindow(), true);
    return n;
}

void UFileSelector::setToolkitBackend(bool state)
{
    // More than a shortcut: a second install would save this backend as its own previous one, and
    // passed-on alerts would then call themselves without end.
    if (state == gSelectorBackendInstalled)
        return;
    gSelectorBackendInstalled = state;
    if (state) {
        selectorBackend().previous = platform::dialogs::setBackend(&selectorBackend());
    } else {
        // Puts back the backend saved at install time, which may be null, in place of whichever is
        // installed by now.
        platform::dialogs::setBackend(selectorBackend().previous);
        selectorBackend().previous = nullptr;
    }
}

bool UFileSelector::hasToolkitBackend()
{
    return gSelectorBackendInstalled;
}
