// Event-script commands for the preference editor and the organise dialog.
// Each dialog runs modally over the script's next lines, which press its
// buttons, edit its working copies or send it keys; when it closes the
// command logs what the dialog left behind.
//
//   prefeditor [presets]         a preference manager with "General" (switch "Show Tips",
//                                box "Volume" 10) and "Audio" (box "Rate" 44); opens the
//                                editor on the remembered page, modally. Afterwards logs
//                                "prefs Show_Tips=S Volume=V Rate=R" and whether the
//                                defaults file exists ("defaults file yes|no")
//   prefpage N                   selects the editor's page N and logs its title
//   prefedit TITLE VALUE         sets a shown preference's working copy ("_" for spaces)
//   prefmark FOLDER              clicks a folder's cell of the editor's "Store" column
//                                and logs "mark FOLDER on|off"
//   prefname TEXT                the name typed at the next name question ("_" for spaces)
//   prefpress TAG                presses the front dialog's control of that tag
//   organize memory|folder       a list "Sounds" with "Alpha", "Beta" and the fixed "Fixed"
//                                (folder: files in the pool folder, no fixed preset); opens
//                                the organise dialog modally. Afterwards logs
//                                "list NAMES" and, for the folder, "files NAMES"
//   organizeselect ROW           selects one row of the dialog's list
#include "framework/core/fdefaults.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferenceeditor.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/editor/gtree.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/xml/fsettings.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct UDriverPreferencesState
{
    GPreferenceManager* manager = nullptr;
    bool showTips = false;
    GPreferenceEditor* editor = nullptr;
    UOrganizePresetsDialog* organizer = nullptr;
    std::vector<std::string> names;
};

UDriverPreferencesState udriverPreferences;

std::string udriverPreferencesText(const std::string& word)
{
    std::string text = word;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

bool udriverPreferencesAskName(const char*, const char*, const char*, std::string& text)
{
    if (udriverPreferences.names.empty())
        return false;
    text = udriverPreferences.names.front();
    udriverPreferences.names.erase(udriverPreferences.names.begin());
    return true;
}

GPreferenceValue* udriverPreferencesBox(const char* title, int32_t value)
{
    auto* live = new UIntValue(0, 100);
    live->setValue(value);
    auto* p = new GPreferenceValue(GPreferenceValue::kValueBox, title, live);
    p->setDefaultsKey("DriverPreferences", title);
    return p;
}

GPreference* udriverPreferencesFind(const std::string& title)
{
    GPreferenceManager* m = udriverPreferences.manager;
    if (!m)
        return nullptr;
    for (GTreeIterator it(m->getTree(), 12); !it.isDone();)
        if (auto* p = cmCast<GPreference>(it.next()->getObject()); p && p->getName().compare(title.c_str(), 0) == 0)
            return p;
    return nullptr;
}

int32_t udriverPreferencesLive(const char* title)
{
    auto* p = cmCast<GPreferenceValue>(udriverPreferencesFind(title));
    return p && p->getValue() ? p->getValue()->getValue() : -1;
}

bool udriverPreferencesEditor(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    if (udriverPreferences.editor || udriverPreferences.organizer) {
        error = "a dialog is open already";
        return false;
    }
    if (!udriverPreferences.manager) {
        auto* m = new GPreferenceManager;
        udriverPreferences.manager = m;
        gPreferenceManager = m;
        const char* const general[] = { "General", nullptr };
        const char* const audio[] = { "Audio", nullptr };
        auto* tips = new GPrefBoolValue("Show Tips", &udriverPreferences.showTips);
        tips->setDefaultsKey("DriverPreferences", "Show Tips");
        m->addPreference(tips, general);
        m->addPreference(udriverPreferencesBox("Volume", 10), general);
        m->addPreference(udriverPreferencesBox("Rate", 44), audio);
    }
    udriverPreferences.manager->setPresetsEnabled(!line.arguments.empty() && line.arguments[0] == "presets");
    UPresetListValue::setNameAsker(&udriverPreferencesAskName);
    if (gDefaultPool && !gDefaultPool->isLoaded())
        gDefaultPool->restoreAutoSavers();
    FNPath* defaults = newSettingsPath(FDefaultPool::kFileName, FNPath::kPreferencesFolder, true);
    std::string defaultsPath = defaults ? defaults->getNativePath().text() : "";
    if (defaults)
        defaults->release();
    std::error_code ignored;
    std::filesystem::remove(defaultsPath, ignored);

    auto* editor = new GPreferenceEditor(udriverPreferences.manager->getTree(), -1);
    udriverPreferences.editor = editor;
    context.log.line(std::string("editor opens on ") + editor->getTitleText());
    editor->runModal();
    udriverPreferences.editor = nullptr;
    editor->release();
    context.log.line(std::string("prefs Show_Tips=") + (udriverPreferences.showTips ? "1" : "0") +
                     " Volume=" + std::to_string(udriverPreferencesLive("Volume")) +
                     " Rate=" + std::to_string(udriverPreferencesLive("Rate")));
    context.log.line(std::string("defaults file ") +
                     (!defaultsPath.empty() && std::filesystem::exists(defaultsPath) ? "yes" : "no"));
    return true;
}

bool udriverPreferencesPage(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    if (!udriverPreferences.editor) {
        error = "no preference editor";
        return false;
    }
    udriverPreferences.editor->selectPage(std::atoi(line.arguments[0].c_str()));
    context.log.line(std::string("page ") + udriverPreferences.editor->getTitleText());
    return true;
}

bool udriverPreferencesEdit(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string& error)
{
    auto* p = cmCast<GPreferenceValue>(udriverPreferencesFind(udriverPreferencesText(line.arguments[0])));
    if (!p || !p->getEditValue()) {
        error = "no shown preference " + line.arguments[0];
        return false;
    }
    p->getEditValue()->setValueNotify(std::atoi(line.arguments[1].c_str()));
    return true;
}

bool udriverPreferencesMark(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    GPreferenceManager* m = udriverPreferences.manager;
    std::string name = udriverPreferencesText(line.arguments[0]);
    const char* const path[] = { name.c_str(), nullptr };
    GTreeEntry* entry = m ? m->findEntry(path, false) : nullptr;
    GPreferenceEditor* editor = udriverPreferences.editor;
    GTreeViewer* viewer = editor && editor->isStoreColumnShown() ? editor->getTreeViewer() : nullptr;
    UColumnList* columns = viewer ? viewer->getColumns() : nullptr;
    int32_t start = 0, end = 0;
    const int32_t row = viewer && entry ? viewer->getRowOfEntry(entry) : -1;
    if (!entry || !columns || row < 0 || !columns->getColumnSpan(1, start, end)) {
        error = "no Store cell for " + line.arguments[0];
        return false;
    }
    // A click into the row's Store cell, as the user makes it.
    viewer->onMouseDown(FTypes::Point(start + 5, viewer->getRowTop(row) + GTreeViewerBase::kRowHeight / 2));
    context.log.line("mark " + line.arguments[0] + (entry->hasFlag(GTreeEntry::kChecked) ? " on" : " off"));
    return true;
}

bool udriverPreferencesName(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string&)
{
    udriverPreferences.names.push_back(udriverPreferencesText(line.arguments[0]));
    return true;
}

bool udriverPreferencesPress(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* front = gDesktop ? gDesktop->getFrontModalWindow() : nullptr;
    UControl* control = front ? UModalDialog::findControl(front, std::atoi(line.arguments[0].c_str())) : nullptr;
    if (!control) {
        error = "no control " + line.arguments[0];
        return false;
    }
    control->getValue()->setValueNotify(control->getValue()->getMax());
    context.pump();
    return true;
}

std::string udriverPreferencesNames(FPresetList* list)
{
    std::string out;
    for (int32_t i = 0; list && i < list->getPresetCount(); ++i)
        out += std::string(i ? "," : "") + list->getPresetName(i);
    return out;
}

bool udriverPreferencesOrganize(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context,
                                std::string& error)
{
    if (udriverPreferences.editor || udriverPreferences.organizer) {
        error = "a dialog is open already";
        return false;
    }
    bool folder = line.arguments[0] == "folder";
    UPresetListValue::setNameAsker(&udriverPreferencesAskName);
    FPresetList* list = nullptr;
    FPresetList memory("Sounds");
    GModel state("state");
    std::string folderPath;
    if (folder) {
        list = getPresetPool()->findList("Sounds", FPresetList::kFolderList);
        for (const char* name : { "Alpha", "Beta" })
            list->addPreset(&state, name, true, -1);
        FNPath* pool = FPresetPool::newPoolFolder(false);
        folderPath = std::string(pool->getNativePath().text()) + "/Sounds";
        pool->release();
    } else {
        list = &memory;
        list->addPreset(new GModel("a"), "Alpha", true, -1);
        list->addPreset(new GModel("b"), "Beta", true, -1);
        list->addPreset(new GModel("f"), "Fixed", false, -1);
    }
    auto* dialog = new UOrganizePresetsDialog(list, nullptr);
    udriverPreferences.organizer = dialog;
    context.log.line("organize " + udriverPreferencesNames(list));
    dialog->runModal();
    udriverPreferences.organizer = nullptr;
    dialog->release();
    context.log.line("list " + udriverPreferencesNames(list));
    if (folder) {
        std::vector<std::string> files;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(folderPath, ignored))
            files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        std::string joined;
        for (const std::string& f : files)
            joined += (joined.empty() ? "" : ",") + f;
        context.log.line("files " + joined);
        list->releaseList();
    }
    return true;
}

bool udriverPreferencesSelect(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string& error)
{
    UStringList* rows = udriverPreferences.organizer ? udriverPreferences.organizer->getListView() : nullptr;
    if (!rows) {
        error = "no organise dialog";
        return false;
    }
    rows->deselectAll();
    rows->select(std::atoi(line.arguments[0].c_str()));
    return true;
}

void udriverPreferencesEnd()
{
    UPresetListValue::setNameAsker(nullptr);
    udriverPreferences.names.clear();
    if (udriverPreferences.manager) {
        if (gPreferenceManager == udriverPreferences.manager)
            gPreferenceManager = nullptr;
        udriverPreferences.manager->release();
        udriverPreferences.manager = nullptr;
    }
}

const UDriverScriptCommandRegistration udriverPreferencesEditorCommand("prefeditor", 0, 1, &udriverPreferencesEditor,
                                                                       &udriverPreferencesEnd);
const UDriverScriptCommandRegistration udriverPreferencesPageCommand("prefpage", 1, 1, &udriverPreferencesPage);
const UDriverScriptCommandRegistration udriverPreferencesEditCommand("prefedit", 2, 2, &udriverPreferencesEdit);
const UDriverScriptCommandRegistration udriverPreferencesMarkCommand("prefmark", 1, 1, &udriverPreferencesMark);
const UDriverScriptCommandRegistration udriverPreferencesNameCommand("prefname", 1, 1, &udriverPreferencesName);
const UDriverScriptCommandRegistration udriverPreferencesPressCommand("prefpress", 1, 1, &udriverPreferencesPress);
const UDriverScriptCommandRegistration udriverPreferencesOrganizeCommand("organize", 1, 1, &udriverPreferencesOrganize,
                                                                         &udriverPreferencesEnd);
const UDriverScriptCommandRegistration udriverPreferencesSelectCommand("organizeselect", 1, 1,
                                                                       &udriverPreferencesSelect);

} // namespace
