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
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

CM_IMPLEMENT_CLASS(UAddedWindow, UWindow)
CM_IMPLEMENT_CLASS(UFileSelectorDialog, UModalDialog)
CM_IMPLEMENT_CLASS(UFileSelector, CmObject)

namespace {

constexpr const char* kSelectorAllReadable = "All Readable Documents";
constexpr const char* kSelectorReplace = "Do you want to replace ";
constexpr int32_t kSelectorListTag = 10;
constexpr int32_t kSelectorTypeTag = 11;
constexpr int32_t kSelectorUpTag = 12;
constexpr int32_t kSelectorPathTag = 13;
constexpr int32_t kSelectorWidth = 440;
constexpr int32_t kSelectorListHeight = 180;
constexpr int32_t kSelectorRowHeight = 20;
constexpr int32_t kSelectorUpWidth = 50;
constexpr const char* kSelectorSection = "UFileSelector";
constexpr const char* kSelectorLastFolder = "Last Folder";

UAddedWindow* gSelectorAddedWindow = nullptr;

bool selectorStartup()
{
    return UFileSelector::startup();
}

FInitializer selectorStartupHook(&selectorStartup, "UFileSelector");

std::string selectorNative(const FPath* path)
{
    if (const auto* native = cmCast<FNPath>(path))
        return native->getNativePath().text();
    return {};
}

bool selectorIsFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string selectorJoin(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The height the dialog needs for what it shows.
int32_t selectorHeight(const UFileSelector* selector, UScheme* scheme)
{
    int32_t m = scheme->getMetric(0);
    int32_t h = 3 * m + kSelectorRowHeight + kSelectorListHeight;
    bool save = selector->getMode() == UFileSelector::kSaveFile;
    if (selector->countFilters() >= 2 || (save && selector->countFilters() >= 1))
        h += m + kSelectorRowHeight;
    if (save)
        h += m + kSelectorRowHeight;
    if (UView* custom = selector->getCustomView())
        h += m + custom->getFrame().getHeight();
    return h + 3 * m + scheme->getMetric(1);
}

UScheme* selectorScheme()
{
    UScheme* s = UScheme::getDialogScheme();
    return s ? s : UScheme::getCurrent();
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
    static USelectorBackend backend;
    return backend;
}

bool gSelectorBackendInstalled = false;

std::vector<std::string> USelectorBackend::runFileDialog(const platform::dialogs::FileDialogRequest& request)
{
    // Off the main thread the scripted or previous backend answers.
    if (!gController || !gController->isMainThread())
        return previous ? previous->runFileDialog(request) : std::vector<std::string> {};
    auto* list = new CmLinkedList;
    list->ownership = CmContainer::kTakesOver;
    for (const platform::dialogs::FileFilter& f : request.filters) {
        auto* type = new FFileType(f.typeCode);
        type->setName(f.name.c_str());
        type->setExtension(f.extension.c_str());
        list->append(type);
    }
    FNPath* start = request.startFolder.empty() ? nullptr : new FNPath(request.startFolder.c_str(), FPath::kFolder);
    // A proposed name goes in as the start file, whose folder the dialog
    // shows and whose name it offers.
    if (request.kind == platform::dialogs::FileDialogKind::SaveFile && !request.proposedName.empty()) {
        std::string folder = request.startFolder;
        if (!folder.empty() && !selectorIsFolder(folder))
            folder = std::filesystem::path(folder).parent_path().string();
        if (!selectorIsFolder(folder))
            folder = UFileSelector::getStartFolder();
        if (start)
            start->release();
        start = new FNPath(selectorJoin(folder, request.proposedName).c_str(), FPath::kFile);
    }
    UFileSelector selector(int32_t(request.kind), request.title.c_str(), list, request.defaultFilter, start);
    list->release();
    auto* parent = static_cast<CmObject*>(request.parentWindow);
    if (auto* window = cmCast<UWindow>(parent))
        selector.setParentWindow(window);
    if (auto* view = cmCast<UView>(static_cast<CmObject*>(request.accessory)))
        selector.setCustomView(view, request.accessoryValue);
    std::vector<std::string> chosen;
    int32_t n = selector.run();
    for (int32_t i = 0; i < n; ++i)
        if (auto* path = cmCast<FNPath>(selector.getResult(i)))
            chosen.push_back(path->getNativePath().text());
    if (start)
        start->release();
    return chosen;
}

} // namespace

// ---- The added window ----

UAddedWindow::UAddedWindow(UView* view)
    : UWindow(view ? FTypes::Rect(view->getFrame()) : FTypes::Rect(), "AddedWindow", 0)
    , hosted(view)
{
    if (hosted) {
        hosted->incRef();
        hosted->setAttachment(int16_t(kAttachMask));
    }
    gSelectorAddedWindow = this;
    state |= kUpdatesDeferred;
    style |= kNoErase;
}

UAddedWindow::UAddedWindow(const UAddedWindow& other)
    : UWindow(other)
    , hosted(other.hosted)
{
    if (hosted)
        hosted->incRef();
}

UAddedWindow::~UAddedWindow()
{
    if (gSelectorAddedWindow == this)
        gSelectorAddedWindow = nullptr;
    if (hosted)
        hosted->release();
}

UAddedWindow* UAddedWindow::getCurrent()
{
    return gSelectorAddedWindow;
}

bool UAddedWindow::show()
{
    // The view is shown by the dialog it stands in; this window has no platform window of its own.
    if (!getPlatformWindow())
        return false;
    return UWindow::show();
}

UScheme* UAddedWindow::getScheme() const
{
    return selectorScheme();
}

int32_t UAddedWindow::receiveMessage(FMessage* message)
{
    if (UScheme* scheme = getScheme())
        UScheme::setCurrent(scheme);
    if (hosted && hosted->receiveMessage(message) == 1)
        return 1;
    return UWindow::receiveMessage(message);
}

// ---- The dialog ----

UFileSelectorDialog::UFileSelectorDialog(UFileSelector* owner, const char* title)
    : UModalDialog(FTypes::Rect(0, 0, kSelectorWidth, selectorHeight(owner, selectorScheme())), 0, title)
    , selector(owner)
{
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t w = getWidth();
    int32_t y = m;
    // The shown folder as a field: readable in any scheme, and a path typed
    // there is gone to on Return.
    pathField = new UTextEdit(FTypes::Rect(m, y, w - 2 * m - kSelectorUpWidth, y + kSelectorRowHeight),
                              UTextDisplay::kBorder, "", nullptr, 0);
    pathField->setJustification(UTextDisplay::kJustLeft);
    if (UValue* typed = pathField->getValue())
        typed->setTarget(this, kSelectorPathTag);
    addView(pathField);
    upButton = scheme->createControl(0, FTypes::Rect(w - m - kSelectorUpWidth, y, w - m, y + kSelectorRowHeight), 1,
                                     nullptr, translateLiteral("Up"));
    if (auto* up = cmCast<UControl>(upButton)) {
        up->setTarget(this, kSelectorUpTag);
        addView(up);
    } else if (upButton) {
        upButton->release();
        upButton = nullptr;
    }
    y += kSelectorRowHeight + m;
    // A double click (or Return) in the list comes to the dialog as its OK
    // tag from the list itself: see update.
    uint64_t listStyle = UScrollView::kVerticalBar | UScrollView::kSchemeFrame | UMatrixView::kRowSelection
                         | UMatrixView::kClosesWindow | UMatrixView::kTypeAhead;
    if (selector->getMode() != UFileSelector::kOpenFiles)
        listStyle |= UMatrixView::kSingleSelection;
    list = new UStringList(FTypes::Rect(m, y, w - m, y + kSelectorListHeight), listStyle);
    list->setTarget(this, kSelectorListTag);
    addView(list);
    y += kSelectorListHeight;
    bool save = selector->getMode() == UFileSelector::kSaveFile;
    int32_t count = selector->countFilters();
    if (count >= 2 || (save && count >= 1)) {
        y += m;
        auto* menu = new UMenu("Type");
        if (!save)
            menu->addItem(translateLiteral(kSelectorAllReadable), 1);
        for (int32_t i = 0; i < count; ++i)
            menu->addItem(selector->getFilter(i)->getName(), i + 2);
        typeMenu = new UOptionMenu(FTypes::Rect(m, y, w - m, y + kSelectorRowHeight), 0, menu, nullptr, 0, false);
        menu->release();
        typeMenu->setTarget(this, kSelectorTypeTag);
        addView(typeMenu);
        y += kSelectorRowHeight;
    }
    if (save) {
        y += m;
        nameField = new UTextEdit(FTypes::Rect(m, y, w - m, y + kSelectorRowHeight), 0, "", nullptr, 0);
        addView(nameField);
        y += kSelectorRowHeight;
    }
    if ((customView = selector->getCustomView())) {
        y += m;
        URect f = customView->getFrame();
        customView->setFrame(URect(m, y, m + f.getWidth(), y + f.getHeight()), false);
        customView->incRef();
        addView(customView);
        selector->customOrigin = UPoint(m, y);
    }
    addButtons(1, -1);
}

void UFileSelectorDialog::refreshList()
{
    refreshing = true;
    std::vector<FTypes::String> texts;
    for (const Entry& e : entries)
        texts.push_back(FTypes::String(e.folder ? (e.name + "/").c_str() : e.name.c_str()));
    list->setStrings(texts);
    refreshing = false;
    showSelection();
}

void UFileSelectorDialog::showSelection()
{
    refreshing = true;
    list->deselectAll();
    for (int32_t i : selected)
        list->select(i);
    list->setSelectedIndex(selected.empty() ? -1 : selected.back());
    refreshing = false;
}

bool UFileSelectorDialog::setFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    if (error)
        return false;
    std::vector<Entry> folders, files;
    bool foldersOnly = selector->getMode() >= UFileSelector::kChooseFolder;
    for (const auto& item : it) {
        std::string name = item.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        bool isFolder = item.is_directory(error);
        if (isFolder)
            folders.push_back({ name, true });
        else if (!foldersOnly && selector->filterItem(name.c_str(), false))
            files.push_back({ name, false });
    }
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    folder = path;
    entries = folders;
    entries.insert(entries.end(), files.begin(), files.end());
    selected.clear();
    refreshing = true;
    pathField->setText(folder.c_str());
    refreshing = false;
    refreshList();
    selector->notify("NewSelectedFolder");
    return true;
}

bool UFileSelectorDialog::selectEntry(const std::string& name, bool add)
{
    for (int32_t i = 0; i < int32_t(entries.size()); ++i) {
        if (entries[size_t(i)].name != name)
            continue;
        bool several = selector->getMode() == UFileSelector::kOpenFiles;
        if (!add || !several)
            selected.clear();
        if (std::find(selected.begin(), selected.end(), i) == selected.end())
            selected.push_back(i);
        showSelection();
        if (nameField && !entries[size_t(i)].folder)
            nameField->setText(name.c_str());
        auto* path = new FNPath(selectorJoin(folder, name).c_str(), entries[size_t(i)].folder ? FPath::kFolder
                                                                                             : FPath::kFile);
        selector->notify("NewSelectedPath", "SelectedPath", path);
        path->release();
        return true;
    }
    return false;
}

bool UFileSelectorDialog::openEntry(const std::string& name)
{
    for (const Entry& e : entries)
        if (e.name == name) {
            if (e.folder)
                return setFolder(selectorJoin(folder, name));
            selectEntry(name);
            pressOK();
            return true;
        }
    return false;
}

bool UFileSelectorDialog::goUp()
{
    std::filesystem::path p(folder);
    if (!p.has_parent_path() || p.parent_path() == p)
        return false;
    return setFolder(p.parent_path().string());
}

bool UFileSelectorDialog::goToPath(const std::string& typed)
{
    std::string path = typed;
    if (path.size() > 1 && path[0] == '~' && path[1] == '/')
        path = platform::fs::homeFolder() + path.substr(1);
    else if (path == "~")
        path = platform::fs::homeFolder();
    else if (!path.empty() && path[0] != '/')
        path = selectorJoin(folder, path);
    std::error_code error;
    std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    std::string text = normal.string();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (selectorIsFolder(text) && setFolder(text))
        return true;
    const bool save = selector->getMode() == UFileSelector::kSaveFile;
    const bool folders = selector->getMode() >= UFileSelector::kChooseFolder;
    const std::string parent = normal.parent_path().string();
    const std::string name = normal.filename().string();
    if (!folders && !name.empty() && selectorIsFolder(parent)) {
        if (save) {
            if (parent != folder && !setFolder(parent))
                return false;
            setFileName(name.c_str());
            return true;
        }
        // Only a file the list would show.
        if (name[0] != '.' && std::filesystem::is_regular_file(text, error)
            && selector->filterItem(name.c_str(), false) && (parent == folder || setFolder(parent))
            && selectEntry(name)) {
            openSelection();
            return true;
        }
    }
    refreshing = true;
    pathField->setText(folder.c_str());
    refreshing = false;
    return false;
}

void UFileSelectorDialog::openSelection()
{
    if (selected.size() == 1 && entries[size_t(selected[0])].folder) {
        setFolder(selectorJoin(folder, entries[size_t(selected[0])].name));
        return;
    }
    pressOK();
}

bool UFileSelectorDialog::choosePopupEntry(int32_t index)
{
    if (!typeMenu)
        return false;
    if (UValue* v = typeMenu->getValue())
        if (v->getValue() != index) {
            v->setValueNotify(index);
            return true;
        }
    // The same entry again still counts as a choice.
    selector->selectPopupEntry(index);
    selector->notify("NewFileType", "FileType", selector->getCurrentFilter());
    setFolder(folder);
    return true;
}

void UFileSelectorDialog::showPopupEntry(int32_t index)
{
    if (typeMenu && typeMenu->getValue())
        typeMenu->getValue()->setValue(index);
}

void UFileSelectorDialog::setFileName(const char* text)
{
    if (nameField)
        nameField->setText(text ? text : "");
}

std::string UFileSelectorDialog::getFileName() const
{
    if (!nameField)
        return {};
    FTypes::String text;
    nameField->getText(text);
    return text.text();
}

void UFileSelectorDialog::pressOK()
{
    chosen.clear();
    int32_t mode = selector->getMode();
    if (mode == UFileSelector::kSaveFile) {
        std::string name = getFileName();
        if (name.empty())
            return;
        chosen.push_back(selectorJoin(folder, name));
    } else if (mode >= UFileSelector::kChooseFolder) {
        chosen.push_back(selected.empty() ? folder : selectorJoin(folder, entries[size_t(selected.back())].name));
    } else {
        // A single selected folder opens instead of ending the dialog.
        if (selected.size() == 1 && entries[size_t(selected[0])].folder) {
            setFolder(selectorJoin(folder, entries[size_t(selected[0])].name));
            return;
        }
        for (int32_t i : selected)
            if (!entries[size_t(i)].folder)
                chosen.push_back(selectorJoin(folder, entries[size_t(i)].name));
        if (chosen.empty())
            return;
    }
    confirmed = true;
    close();
}

void UFileSelectorDialog::pressCancel()
{
    confirmed = false;
    chosen.clear();
    close();
}

bool UFileSelectorDialog::requestClose()
{
    pressCancel();
    return true;
}

void UFileSelectorDialog::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value) {
        UModalDialog::update(sender, message);
        return;
    }
    switch (value->getTag()) {
    case 1: {
        if (value->getValue() <= 0)
            break;
        // The list answers a double click or Return with the OK tag, from a
        // value of its own.
        UControl* ok = UModalDialog::findControl(this, 1);
        if (ok && ok->getValue() == value)
            pressOK();
        else
            openSelection();
        break;
    }
    case kSelectorUpTag:
        if (value->getValue() > 0)
            goUp();
        break;
    case kSelectorPathTag: {
        if (refreshing)
            break;
        FTypes::String typed;
        value->toString(typed);
        if (typed.text() && *typed.text() && folder != typed.text())
            goToPath(typed.text());
        break;
    }
    case -1:
        if (value->getValue() > 0)
            pressCancel();
        break;
    case kSelectorListTag: {
        int32_t row = value->getValue();
        if (refreshing || row < 0 || row >= int32_t(entries.size()))
            break;
        if (selector->getMode() == UFileSelector::kOpenFiles) {
            // Shift and Command clicks: the list's own rows are the selection.
            selected.clear();
            for (int32_t i = 0; i < int32_t(entries.size()); ++i)
                if (i != row && list->isSelected(i))
                    selected.push_back(i);
            selectEntry(entries[size_t(row)].name, true);
        } else {
            selectEntry(entries[size_t(row)].name);
        }
        break;
    }
    case kSelectorTypeTag:
        selector->selectPopupEntry(value->getValue());
        selector->notify("NewFileType", "FileType", selector->getCurrentFilter());
        setFolder(folder);
        break;
    default:
        UModalDialog::update(sender, message);
    }
}

// ---- The selector ----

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
    if (view)
        view->incRef();
    if (customView)
        customView->release();
    customView = view;
    customValue = value;
    if (auto* control = cmCast<UControl>(view))
        if (value && control->getValue())
            control->getValue()->setValue(value);
}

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

void UFileSelector::setCurrentFilter(FFileType* filter)
{
    currentFilter = filter;
    filterType = filter ? filter->getMacType() : 0;
}

void UFileSelector::selectFilterByName(const char* name)
{
    for (int32_t i = 0; i < countFilters(); ++i)
        if (FFileType* t = getFilter(i); t && name && std::string(t->getName()) == name)
            setCurrentFilter(t);
}

void UFileSelector::selectPopupEntry(int32_t index)
{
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
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : text.substr(dot + 1);
    FFileType item;
    item.setExtension(extension.c_str());
    item.setUnixType(extension.c_str());
    // A filter without extension and type code lets every document through.
    auto matches = [&](const FFileType* filter) {
        if (!*filter->getExtension() && !filter->getMacType())
            return true;
        if (extension.empty() || !*filter->getExtension())
            return false;
        return item.matches(*filter);
    };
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
    for (int32_t shift = 0; shift < 32; shift += 8)
        key += char((macType >> shift) & 0xFF);
    return key;
}

std::string UFileSelector::getStartFolder()
{
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kSelectorSection, 0, false) : nullptr;
    const char* last = d ? d->getString(kSelectorLastFolder) : nullptr;
    if (last && selectorIsFolder(last))
        return last;
    std::string home = platform::fs::homeFolder();
    return selectorIsFolder(home) ? home : std::string("/");
}

void UFileSelector::setLastFolder(const std::string& folder)
{
    if (FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kSelectorSection, 0, true) : nullptr; d && !folder.empty())
        d->setString(kSelectorLastFolder, folder.c_str());
}

void UFileSelector::getStoredPlacement(UPoint& location, UPoint& size)
{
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
    if (gDefaultPool)
        if (FDefaults* d = gDefaultPool->getDefaults("UFileSelector", 0, true); d && d->isEmpty()) {
            d->setObject("Location", new UPoint(300, 200));
        }
    return true;
}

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
    if (!start.empty() && !selectorIsFolder(start)) {
        if (initialPath && !initialPath->isFolder()) {
            offeredName = initialPath->getName();
            size_t dot = offeredName.rfind('.');
            if (dot != std::string::npos && dot > 0)
                offeredName.resize(dot);
        }
        start = std::filesystem::path(start).parent_path().string();
    }
    if (!selectorIsFolder(start))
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
        dialog->setPosition(FTypes::Point(where.x + (size.x - dialog->getWidth()) / 2,
                                          where.y + std::max(0, (size.y - dialog->getHeight()) / 2)));
    }
    dialog->setFolder(start);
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

    std::vector<std::string> chosen = dialog->isConfirmed() ? dialog->getChosen() : std::vector<std::string> {};
    if (dialog->isConfirmed())
        setLastFolder(dialog->getFolder());
    for (const std::string& c : chosen) {
        if (mode == kSaveFile) {
            auto* path = new FNPath(c.c_str(), FPath::kFile);
            if (currentFilter) {
                path->setFileType(*currentFilter);
                path->adjustExtension(false);
            }
            std::error_code error;
            if (std::filesystem::exists(path->getNativePath().text(), error) && !askReplace(path)) {
                path->release();
                continue;
            }
            addResult(path);
        } else {
            addResult(new FNPath(c.c_str(), mode >= kChooseFolder ? FPath::kFolder : FPath::kFile));
        }
    }
    if (results.empty())
        notify("CancelClicked");
    else
        notify("OkClicked", "SelectedPath", results.size() == 1 ? results[0] : nullptr);
    if (addedWindow) {
        addedWindow->release();
        addedWindow = nullptr;
    }
    UFileSelectorDialog* done = dialog;
    dialog = nullptr;
    done->removeAllViews();
    done->release();
    return int32_t(results.size());
}

int32_t UFileSelector::run()
{
    for (FNPath* p : results)
        p->release();
    results.clear();
    FFileType* candidate = getFilter(initialFilterIndex);
    // Open dialogs start where the last file of the type was opened.
    std::string key;
    if (!initialPath && candidate && candidate->getMacType()) {
        key = defaultPathKey(candidate->getMacType());
        static FNPath* remembered = new FNPath(FPath::kFolder);
        remembered->loadDefaultPath(key.c_str());
        if (!std::string(remembered->getNativePath().text()).empty())
            initialPath = remembered;
    }
    bool wait = gController && gController->isWaitCursor();
    if (wait)
        gController->setWaitCursor(false);
    setCurrentFilter(candidate ? candidate : getFilter(0));
    int32_t n = runDialog();
    if (wait)
        gController->setWaitCursor(true);
    if (gDesktop)
        for (UWindow* w : gDesktop->getPanelPlane()->getWindows())
            w->setHilite(true);
    if ((mode == kOpenFile || mode == kOpenFiles) && n > 0 && !key.empty()) {
        FNPath folder(*static_cast<FNPath*>(results[0]));
        folder.ascend();
        folder.storeDefaultPath(key.c_str());
    }
    if (gController)
        gController->setLastActiveWindow(parentWindow ? parentWindow : gController->getLastActiveWindow(), true);
    return n;
}

void UFileSelector::setToolkitBackend(bool state)
{
    if (state == gSelectorBackendInstalled)
        return;
    gSelectorBackendInstalled = state;
    if (state) {
        selectorBackend().previous = platform::dialogs::setBackend(&selectorBackend());
    } else {
        platform::dialogs::setBackend(selectorBackend().previous);
        selectorBackend().previous = nullptr;
    }
}

bool UFileSelector::hasToolkitBackend()
{
    return gSelectorBackendInstalled;
}
