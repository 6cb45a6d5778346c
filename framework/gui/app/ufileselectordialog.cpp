/*
 * Builds and drives the selector's window: lists a folder, tracks the selection and turns it into
 * native paths. The constructor lays out the views and makes the dialog their target, so user
 * actions arrive in update, which hands them to the same operations scripts can call. setFolder is
 * the one place where the folder and its entries change, and it empties the selection, whose
 * numbers are positions in entries. pressOK fills chosen and sets confirmed before closing;
 * pressCancel clears both. The refreshing flag marks the dialog's own writes to its views, so
 * update does not take them for user input.
 */
#include "framework/gui/app/ufileselectordialog.h"

#include "framework/core/utranslator.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/app/ufileselectorshared.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/lists/utexteditcell.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/folders.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

CM_IMPLEMENT_CLASS(UFileSelectorDialog, UModalDialog)

namespace {

constexpr const char* kSelectorAllReadable = "All Readable Documents";

// The tags 10 to 13 tell update which view spoke. They must stay clear of 1 and -1, the tags given
// to addButtons for OK and Cancel.
constexpr int32_t kSelectorListTag = 10;

constexpr int32_t kSelectorTypeTag = 11;

constexpr int32_t kSelectorUpTag = 12;

constexpr int32_t kSelectorPathTag = 13;

constexpr int32_t kSelectorWidth = 440;

constexpr int32_t kSelectorListHeight = 180;

constexpr int32_t kSelectorRowHeight = 20;

constexpr int32_t kSelectorUpWidth = 50;

constexpr uint8_t kSelectorKeyReturn = 4;

constexpr uint8_t kSelectorKeyEnter = 19;

// The height the dialog needs for what it shows.
int32_t selectorHeight(const UFileSelector* selector, UScheme* scheme)
{
    // Must add up the same rows under the same conditions as the constructor, or views overlap the
    // buttons or leave a gap. With a margin m of 10, a save dialog with one filter and no custom
    // view takes 30 + 20 + 180, then 30 for the pop-up and 30 for the name field: 290, before the
    // closing 3 * m and the second metric.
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

} // namespace

// The height is worked out before the base window exists, so it takes the scheme from
// selectorScheme; the body can then ask the window itself. From there y runs down the dialog as
// each row is placed.
UFileSelectorDialog::UFileSelectorDialog(UFileSelector* owner, const char* title)
    : UModalDialog(FTypes::Rect(0, 0, kSelectorWidth, selectorHeight(owner, fileselector::selectorScheme())),
                   int32_t(UWindow::kReturnToDialog), title)
    , selector(owner)
{
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t w = getWidth();
    int32_t y = m;
    // The shown folder as a field: readable in any scheme, and a path typed
    // there is gone to on Return, which goes no further (see onKeyDown).
    pathField = new UTextEdit(FTypes::Rect(m, y, w - 2 * m - kSelectorUpWidth, y + kSelectorRowHeight),
                              int32_t(UTextDisplay::kBorder) | int32_t(UTextEdit::kAlwaysNotify), "", nullptr, 0);
    pathField->setJustification(UTextDisplay::kJustLeft);
    if (UValue* typed = pathField->getValue())
        typed->setTarget(this, kSelectorPathTag);
    addView(pathField);
    upButton = scheme->createControl(0, FTypes::Rect(w - m - kSelectorUpWidth, y, w - m, y + kSelectorRowHeight), 1,
                                     nullptr, translateLiteral("Up"));
    // The scheme may answer something that is not a UControl, or nothing. Such a view cannot be
    // given a target, so it is released and upButton stays null; users of getUpButton must expect
    // that.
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
    // A single filter leaves an open dialog nothing to choose between, so it gets no pop-up; a
    // save dialog shows even one.
    if (count >= 2 || (save && count >= 1)) {
        y += m;
        auto* menu = new UMenu("Type");
        // Filter i is added with i + 2 whether or not the first item is there, so in a save dialog
        // the numbers begin at 2 instead of 1.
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
        // addView takes over a reference, as it does for the views created above. The custom view
        // also belongs to the selector, so it needs one more before it is added.
        customView->incRef();
        addView(customView);
        selector->customOrigin = UPoint(m, y);
    }
    addButtons(1, -1);
}

void UFileSelectorDialog::refreshList()
{
    // Filling the list may send its value to update, which would read it as a click; the flag
    // holds that off. It is a plain bool, not a counter, and showSelection ends by clearing it
    // too.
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
    // The entry selected last becomes the list's current row; -1 stands for no selection.
    list->setSelectedIndex(selected.empty() ? -1 : selected.back());
    refreshing = false;
}

bool UFileSelectorDialog::setFolder(const std::string& path)
{
    // The folder is opened before any member changes, so when it cannot be read the old folder,
    // entries and selection all stay as they were.
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    if (error)
        return false;
    std::vector<Entry> folders, files;
    bool foldersOnly = selector->getMode() >= UFileSelector::kChooseFolder;
    for (const auto& item : it) {
        std::string name = item.path().filename().string();
        // Names that begin with a dot are left out, folders as well as files.
        if (name.empty() || name[0] == '.')
            continue;
        bool isFolder = item.is_directory(error);
        if (isFolder)
            folders.push_back({ name, true });
        else if (!foldersOnly && selector->filterItem(name.c_str(), false))
            files.push_back({ name, false });
    }
    // A directory iterator gives no fixed order. The comparison is by character code, so "Zoo"
    // comes before "apple".
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    folder = path;
    entries = folders;
    entries.insert(entries.end(), files.begin(), files.end());
    // The old numbers point into the previous entries and would select the wrong rows, so they go
    // before the list is refilled.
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
        // Outside kOpenFiles the add argument has no effect: the new entry replaces the selection.
        if (!add || !several)
            selected.clear();
        if (std::find(selected.begin(), selected.end(), i) == selected.end())
            selected.push_back(i);
        showSelection();
        // Selecting a folder leaves a name already typed in a save dialog alone.
        if (nameField && !entries[size_t(i)].folder)
            nameField->setText(name.c_str());
        auto* path = new FNPath(fileselector::selectorJoin(folder, name).c_str(), entries[size_t(i)].folder ? FPath::kFolder
                                                                                             : FPath::kFile);
        selector->notify("NewSelectedPath", "SelectedPath", path);
        path->release();
        return true;
    }
    return false;
}

bool UFileSelectorDialog::openEntry(const std::string& name)
{
    // Each match returns at once, which it must: setFolder replaces the entries this loop walks
    // over.
    for (const Entry& e : entries)
        if (e.name == name) {
            if (e.folder)
                return setFolder(fileselector::selectorJoin(folder, name));
            selectEntry(name);
            pressOK();
            return true;
        }
    return false;
}

bool UFileSelectorDialog::goUp()
{
    std::filesystem::path p(folder);
    // The root is its own parent, so going up from "/" answers false, while "/a" leads to "/". A
    // path without a parent part also ends here.
    if (!p.has_parent_path() || p.parent_path() == p)
        return false;
    return setFolder(p.parent_path().string());
}

bool UFileSelectorDialog::goToPath(const std::string& typed)
{
    std::string path = typed;
    // "~/Docs" becomes the home folder plus "/Docs", as substr(1) keeps the slash. A bare "~" is
    // home, and another path without a leading slash counts from the shown folder, including one
    // such as "~name".
    if (path.size() > 1 && path[0] == '~' && path[1] == '/')
        path = platform::fs::homeFolder() + path.substr(1);
    else if (path == "~")
        path = platform::fs::homeFolder();
    else if (!path.empty() && path[0] != '/')
        path = fileselector::selectorJoin(folder, path);
    std::error_code error;
    // Normalising works on the text alone: "/a/b/../c/" becomes "/a/c/", and the slash at the end
    // is then dropped from text, but not from a lone "/". The name below comes from normal, which
    // keeps that slash, so a path typed with one has an empty name and is not taken for a file.
    std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    std::string text = normal.string();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (fileselector::selectorIsFolder(text) && setFolder(text))
        return true;
    const bool save = selector->getMode() == UFileSelector::kSaveFile;
    const bool folders = selector->getMode() >= UFileSelector::kChooseFolder;
    const std::string parent = normal.parent_path().string();
    const std::string name = normal.filename().string();
    if (!folders && !name.empty() && fileselector::selectorIsFolder(parent)) {
        if (save) {
            // The folder is listed again only when it differs. The dialog stays open here: the
            // name is filled in and the user still has to press OK.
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
    // Unlike pressOK, this enters a single selected folder in the choose-folder modes too. There a
    // double click goes into the folder, while the OK button chooses it.
    if (selected.size() == 1 && entries[size_t(selected[0])].folder) {
        setFolder(fileselector::selectorJoin(folder, entries[size_t(selected[0])].name));
        return;
    }
    pressOK();
}

bool UFileSelectorDialog::choosePopupEntry(int32_t index)
{
    if (!typeMenu)
        return false;
    // A changed value is sent to update, whose type case applies the filter and lists the folder
    // again. Returning here keeps that from happening twice.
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
    // Emptied first, so an early return below leaves no paths from an earlier attempt.
    chosen.clear();
    int32_t mode = selector->getMode();
    if (mode == UFileSelector::kSaveFile) {
        std::string name = getFileName();
        if (name.empty())
            return;
        chosen.push_back(fileselector::selectorJoin(folder, name));
    } else if (mode >= UFileSelector::kChooseFolder) {
        // With nothing selected, the folder being shown is itself the choice.
        chosen.push_back(selected.empty() ? folder : fileselector::selectorJoin(folder, entries[size_t(selected.back())].name));
    } else {
        // A single selected folder opens instead of ending the dialog.
        if (selected.size() == 1 && entries[size_t(selected[0])].folder) {
            setFolder(fileselector::selectorJoin(folder, entries[size_t(selected[0])].name));
            return;
        }
        // Folders in a multiple selection are skipped: one folder and two files give two paths.
        // Two folders alone give none, and the dialog stays open.
        for (int32_t i : selected)
            if (!entries[size_t(i)].folder)
                chosen.push_back(fileselector::selectorJoin(folder, entries[size_t(i)].name));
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

bool UFileSelectorDialog::onKeyDown(const UKeyCode& key)
{
    // Return in the folder field went to the folder; in any other field it
    // presses the default button.
    if (pathTakesReturn) {
        // The flag lasts for one key, whichever it is, so a later Return in another field still
        // reaches the default button.
        pathTakesReturn = false;
        if (key.virtualKey == kSelectorKeyReturn || key.virtualKey == kSelectorKeyEnter)
            return true;
    }
    return UModalDialog::onKeyDown(key);
}

bool UFileSelectorDialog::requestClose()
{
    // Closing the window counts as Cancel, so chosen is empty and isConfirmed answers false.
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
        // Noted before the text is compared, so Return on an unchanged path is also kept from
        // pressing the default button.
        pathTakesReturn = UTextEditCell::isEndedByReturn();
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
        // Besides the dialog's own writes, this drops -1 and rows beyond the entries, which would
        // index outside the vector.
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
        // Listing the same folder again applies the new filter, so this must follow
        // selectPopupEntry. It also drops the selection.
        setFolder(folder);
        break;
    default:
        UModalDialog::update(sender, message);
    }
}
