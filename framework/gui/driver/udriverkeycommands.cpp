// Event-script commands for the key-command editors. The editor runs modally
// over the script's next lines; "press TAG" presses its buttons and "answer N"
// queues the answer of its next question. Every command logs the questions
// asked meanwhile as "asked MESSAGE" (line breaks as " | ").
//
//   keyeditor builtin|template   the global command manager, emptied, with File/Save (Command+S), Edit/Copy
//                                (Command+C), Edit/Paste (Command+V), Edit/Undo (Command+Z), View/Zoom In
//                                and View/Zoom Out; opens the built-in editor, or the editor of the
//                                driver's own "KeyCommands" template. Afterwards logs
//                                "keys CATEGORY/NAME=KEY ..." and "keyfile yes|no" (the user's file)
//   keyselect CATEGORY NAME      selects a command in the open editor ("_" for spaces); logs
//                                "selected CATEGORY/NAME KEYS" (keys joined by ";")
//   keytype KEY                  presses the key (file form, e.g. Command+C) in the key field; logs
//                                "assigned TEXT" (who holds it)
//   keyvalue NAME VALUE          sets a value of the template's editor: a text ("_" for spaces) or a
//                                number; logs "selected ..." afterwards
//   keysetname NAME              the name typed at the next set-name question
//   keytoggle                    runs "Toggle Alternate Key Commands"; logs "toggle answers N" and
//                                the notice as "notice TEXT"
//   keyselected                  logs "selected ..." of the open editor
//   searchtext TEXT              types into the open search dialog; logs "found N: CATEGORY/TITLE,..."
//   searchselect ROW             selects a row of the open search dialog
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/gcommandeditor.h"
#include "framework/editor/ukeylistdialogs.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/lists/ukeycodeedit.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fsettings.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The name attributes are what a script gives to keyvalue. "storageFilter" and "showMacros" are
// also compared by name in udriverKeysValue, so rename them in both places.
const char kDriverKeyCommandsSkin[] = R"(<skin>
<template name="KeyCommands" size="0,0,640,460" title="Key Commands">
 <view name="commandTree" size="10,10,300,300"/>
 <view name="keyList" size="320,10,150,100"/>
 <view name="keyInput" size="320,120,150,20"/>
 <text name="assignedCommand" size="320,145,200,20"/>
 <button name="assignKeyCommand" size="320,170,90,20" title="Assign"/>
 <button name="removeKeyCommand" size="420,170,90,20" title="Remove"/>
 <button name="resetCurrent" size="520,170,90,20" title="Reset"/>
 <edit name="searchText" size="320,220,90,20"/>
 <button name="search" size="420,220,90,20" title="Search"/>
 <view name="altKeySetList" size="320,245,150,60"/>
 <button name="storeAlternateSet" size="480,245,60,20" title="Store"/>
 <checkbox name="storageFilter" size="550,270,80,20" title="Store"/>
 <button name="showMacros" size="10,320,100,20" title="Show Macros"/>
 <button name="ok" size="540,320,90,20" title="OK"/>
 <view name="macroControls" size="10,345,620,100">
  <view name="macroView" size="0,0,300,100"/>
  <button name="newMacro" size="310,0,100,20" title="New Macro"/>
  <button name="addToMacro" size="310,50,100,20" title="Add Command"/>
 </view>
</template>
</skin>
)";

// What the commands share during a script. Commands nested inside the modal editor see the same
// values, and udriverKeysEnd puts the defaults back.
struct UDriverKeyCommandsState
{
    // Needed because the notice callback gets no script context. It is set by keyeditor and
    // keytoggle before anything can raise a notice.
    UDriverLog* log = nullptr;
    // How many entries of the dialog script's asked list have been gone through, including those
    // that are not alerts.
    size_t askedLogged = 0;
    // A queue: names are added at the back by keysetname and taken from the front, one per
    // question.
    std::vector<std::string> names;
    // True once the driver's own template is installed, which obliges udriverKeysEnd to destroy
    // the wizard again.
    bool templateLoaded = false;
};

UDriverKeyCommandsState udriverKeys;

// Script arguments cannot hold spaces, so "Zoom_In" stands for "Zoom In". A real underscore
// therefore cannot be passed.
std::string udriverKeysText(const std::string& word)
{
    std::string text = word;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Passes false, as keytype does when parsing, so a logged key can be typed back in the same form.
// A null text becomes an empty string, since std::string must not be built from null.
std::string udriverKeysKeyText(const UKeyCode& key)
{
    FTypes::String text;
    key.toString(text, false);
    return text.text() ? text.text() : "";
}

// Logs the alerts added since the last call, so a question appears once even though the asked list
// keeps growing.
void udriverKeysLogAsked(UDriverLog& log)
{
    std::vector<platform::dialogs::script::Asked> asked = platform::dialogs::script::asked();
    for (size_t i = udriverKeys.askedLogged; i < asked.size(); i++)
        if (asked[i].what == platform::dialogs::script::Asked::What::Alert) {
            std::string text = asked[i].alert.message;
            // Restarting the search from the beginning still ends, because the replacement holds
            // no line break. "Save\nchanges?" becomes "Save | changes?".
            for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n'))
                text.replace(at, 1, " | ");
            log.line("asked " + text);
        }
    udriverKeys.askedLogged = asked.size();
}

// Returns false and leaves the text alone when no name is queued, so a script has to run
// keysetname before the step that asks.
bool udriverKeysAskName(const char*, const char*, std::string& text)
{
    if (udriverKeys.names.empty())
        return false;
    text = udriverKeys.names.front();
    udriverKeys.names.erase(udriverKeys.names.begin());
    return true;
}

void udriverKeysNotice(const char* text, int32_t)
{
    if (udriverKeys.log)
        udriverKeys.log->line(std::string("notice ") + (text ? text : ""));
}

// With fresh set, the manager is emptied and refilled with the standard commands. Without it,
// existing commands and keys stay, and the set is added only if File/Save is missing; keytoggle
// uses this to work on the current state.
GCommandManager* udriverKeysManager(bool fresh)
{
    // The new object is not stored here: the next line reads gCommandManager and relies on the
    // constructor having set it.
    if (!gCommandManager)
        new GCommandManager;
    GCommandManager* m = gCommandManager;
    if (fresh) {
        m->removeAllKeyCommands();
        m->removeAllCommands();
        // Takes index 0 again and again, because a removal changes the positions of the categories
        // behind it.
        while (m->countCategories() > 0)
            m->removeCategory(m->getCategoryAt(0)->getName());
    }
    if (!m->findCommand("File", "Save")) {
        m->setMacrosEnabled(true);
        m->addCommandKey("File", "Save", UKeyCode('s', 0, UKeyCode::kCommand));
        m->addCommandKey("Edit", "Copy", UKeyCode('c', 0, UKeyCode::kCommand));
        m->addCommandKey("Edit", "Paste", UKeyCode('v', 0, UKeyCode::kCommand));
        m->addCommandKey("Edit", "Undo", UKeyCode('z', 0, UKeyCode::kCommand));
        // The two View commands get no key, so scripts also have commands to which a first key can
        // be assigned.
        m->findOrCreateCommand("View", "Zoom In");
        m->findOrCreateCommand("View", "Zoom Out");
    }
    return m;
}

UWindow* udriverKeysFront()
{
    return gDesktop ? gDesktop->getFrontModalWindow() : nullptr;
}

// The template editor is recognised by the controller of the front modal window, the built-in one
// by the window's own class. The commands therefore try this lookup first and udriverKeysEditor
// second. Both look at the front window alone, so a dialog above the editor hides it from them.
GCommandEditController* udriverKeysController()
{
    UWindow* front = udriverKeysFront();
    IController* c = front ? front->getController() : nullptr;
    return c ? cmCast<GCommandEditController>(c->getObject()) : nullptr;
}

GCommandEditor* udriverKeysEditor()
{
    return cmCast<GCommandEditor>(udriverKeysFront());
}

// Joins the keys in the order the manager lists them: two bindings read "Command+C;Command+K". A
// command without keys gives an empty string, as does a null command or a missing manager.
std::string udriverKeysOf(GCommand* command)
{
    if (!command || !gCommandManager)
        return "";
    CmLinkedList bindings;
    gCommandManager->getKeyCommands(command->getCategory(), command->getName(), bindings);
    std::string text;
    for (int32_t i = 0; i < bindings.getCount(); i++)
        text += (i ? ";" : "") + udriverKeysKeyText(static_cast<GKeyCommand*>(bindings.at(i))->getKey());
    bindings.removeAll();
    return text;
}

void udriverKeysLogSelected(UDriverLog& log)
{
    GCommand* command = nullptr;
    if (GCommandEditController* c = udriverKeysController())
        command = c->getSelectedCommand();
    else if (GCommandEditor* e = udriverKeysEditor())
        command = e->getEditorView()->getSelectedCommand();
    // A command without a key still gets the separating space, so the line is "selected View/Zoom
    // In " with a blank at its end.
    if (command)
        log.line(std::string("selected ") + command->getCategory() + "/" + command->getName() + " "
                 + udriverKeysOf(command));
    else
        log.line("selected none");
}

// Starts from a destroyed wizard either way, so no earlier description remains. If the template is
// not wanted or does not parse, templateLoaded stays false and keyeditor reports "builtin".
void udriverKeysLoadTemplate(bool wanted)
{
    UIWizard::destroyInstance();
    udriverKeys.templateLoaded = false;
    if (!wanted)
        return;
    UIWizard* wizard = UIWizard::getInstance();
    UIDescription* d
        = wizard->parseText(kDriverKeyCommandsSkin, int32_t(std::strlen(kDriverKeyCommandsSkin)), true);
    if (!d)
        return;
    // The templates are resolved before the wizard receives the description. The local reference
    // is dropped once it has been handed over.
    d->resolveTemplates();
    wizard->setDescription(d);
    d->release();
    udriverKeys.templateLoaded = true;
}

// Prepares callbacks, template and commands, then opens the editor. The call to open it is modal:
// the script's next lines run inside it, and the "keys" and "keyfile" lines come after it has
// closed.
bool udriverKeysEditorRun(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    // Commands run while an editor is open, so a nested keyeditor can arrive here. It is refused
    // before it would empty the manager under the open editor.
    if (udriverKeysController() || udriverKeysEditor()) {
        error = "a key-command editor is open already";
        return false;
    }
    udriverKeys.log = &context.log;
    GCommandEditController::setNameAsker(&udriverKeysAskName);
    GCommandEditController::setNoticeShower(&udriverKeysNotice);
    // Has to be done before the editor opens, since the installed description decides which editor
    // is meant. The log line below tells what was really loaded, not what was asked for.
    udriverKeysLoadTemplate(line.arguments[0] == "template");
    GCommandManager* m = udriverKeysManager(true);
    context.log.line(std::string("keyeditor ") + (udriverKeys.templateLoaded ? "template" : "builtin"));
    openKeyCommandEditor(m);
    // Picks up questions that the commands run inside the editor did not log, such as one asked
    // while closing.
    udriverKeysLogAsked(context.log);
    std::string all;
    // Builds one line from the final bindings, for example "File/Save=Command+S
    // Edit/Copy=Command+C". A command with two keys appears twice and one without keys is absent.
    for (int32_t i = 0; i < m->countKeyCommands(); i++) {
        GKeyCommand* k = m->getKeyCommandAt(i);
        all += std::string(all.empty() ? "" : " ") + k->getCategory() + "/" + k->getCommandName() + "="
               + udriverKeysKeyText(k->getKey());
    }
    context.log.line("keys " + all);
    context.log.line(std::string("keyfile ") + (settingsFileExists("Key Commands") ? "yes" : "no"));
    return true;
}

bool udriverKeysSelect(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    std::string category = udriverKeysText(line.arguments[0]);
    std::string name = udriverKeysText(line.arguments[1]);
    bool ok = false;
    // The template's controller takes the command's own names. The built-in editor selects by
    // displayed titles, so the command is looked up first and the category name translated; an
    // unknown command fails before the editor is asked.
    if (GCommandEditController* c = udriverKeysController()) {
        ok = c->selectCommand(category.c_str(), name.c_str());
    } else if (GCommandEditor* e = udriverKeysEditor()) {
        GCommand* command = gCommandManager ? gCommandManager->findCommand(category.c_str(), name.c_str()) : nullptr;
        ok = command && e->getEditorView()->selectByTitles(translateLiteral(category.c_str()), command->getTitle());
    } else {
        error = "no key-command editor";
        return false;
    }
    if (!ok) {
        error = "no command " + category + "/" + name;
        return false;
    }
    udriverKeysLogSelected(context.log);
    return true;
}

bool udriverKeysType(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UKeyCodeEdit* input = nullptr;
    std::string assigned;
    GCommandEditController* c = udriverKeysController();
    // Looked up only when there is no controller, so at most one of the two is set.
    GCommandEditor* e = c ? nullptr : udriverKeysEditor();
    if (c)
        input = c->getKeyInput();
    else if (e)
        input = e->getEditorView()->getKeyInput();
    // Past this check either c or e is set, which the last branch relies on when it uses e without
    // a test of its own.
    if (!input) {
        error = "no key field";
        return false;
    }
    UKeyCode key;
    key.parse(line.arguments[0].c_str(), false);
    // Hands the key straight to the field. The pump then lets pending work run, so that the
    // assigned text is read after the editor has reacted.
    input->onKeyDown(key);
    context.pump();
    if (c)
        assigned = c->getAssignedCommandText();
    else if (const char* name = e->getEditorView()->getAssignedLabel()->getName())
        assigned = name;
    context.log.line("assigned " + assigned);
    return true;
}

// Works on the template's editor alone; with the built-in one there is no controller and the
// command fails with "no value".
bool udriverKeysValue(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    GCommandEditController* c = udriverKeysController();
    auto* value = c ? cmCast<UValue>(c->findValue(line.arguments[0].c_str())) : nullptr;
    if (!value) {
        error = "no value " + line.arguments[0];
        return false;
    }
    // Text values take the words with underscores turned into spaces; other values are set from a
    // number, where a word that is no number counts as 0.
    if (cmCast<UStringValue>(value)) {
        value->fromString(udriverKeysText(line.arguments[1]).c_str());
    } else {
        // Notifies, so that the controller acts as on a click. A button is then put back to 0,
        // which lets the same line press it again later, while the two named switches keep their
        // state.
        value->setValueNotify(std::atoi(line.arguments[1].c_str()));
        // A button springs back without a notice.
        if (value->getMax() <= 1 && line.arguments[0] != "storageFilter" && line.arguments[0] != "showMacros")
            value->setValue(0);
    }
    context.pump();
    udriverKeysLogAsked(context.log);
    // Looked up afresh instead of using c: pressing "ok" may have closed the editor, and then
    // there is no selection to log.
    if (udriverKeysController())
        udriverKeysLogSelected(context.log);
    return true;
}

bool udriverKeysSelected(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string&)
{
    udriverKeysLogSelected(context.log);
    return true;
}

bool udriverKeysSetName(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string&)
{
    udriverKeys.names.push_back(udriverKeysText(line.arguments[0]));
    return true;
}

// Works without an open editor, so it sets up the log and the notice callback itself.
bool udriverKeysToggle(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string&)
{
    udriverKeys.log = &context.log;
    GCommandEditController::setNoticeShower(&udriverKeysNotice);
    GCommandManager* m = udriverKeysManager(false);
    auto* action = new GAction("Tools", "Toggle Alternate Key Commands");
    FMessage message("Interpret");
    // The action travels inside the message, so its reference is kept until the manager has
    // answered.
    message.setObject("Action", action, 0);
    int32_t answer = m->receiveMessage(&message);
    action->release();
    context.log.line("toggle answers " + std::to_string(answer));
    return true;
}

// Finds the dialog only while it is the front modal window, so its commands must run before it
// closes.
UCommandSearchDialog* udriverKeysSearch()
{
    return cmCast<UCommandSearchDialog>(udriverKeysFront());
}

bool udriverKeysSearchText(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UCommandSearchDialog* dialog = udriverKeysSearch();
    if (!dialog) {
        error = "no search dialog";
        return false;
    }
    // Sets the field's text and reads the results directly afterwards, without a pump between. Two
    // results would print as "found 2: View/Zoom In,View/Zoom Out".
    dialog->getSearchText()->fromString(udriverKeysText(line.arguments[0]).c_str());
    std::string found;
    for (int32_t i = 0; i < dialog->countResults(); i++)
        found += std::string(i ? "," : "") + dialog->getResult(i)->getCategory() + "/"
                 + dialog->getResult(i)->getCommandName();
    context.log.line("found " + std::to_string(dialog->countResults()) + ": " + found);
    return true;
}

bool udriverKeysSearchSelect(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string& error)
{
    UCommandSearchDialog* dialog = udriverKeysSearch();
    int32_t row = std::atoi(line.arguments[0].c_str());
    // Rows count from 0, so with three results 0 to 2 are valid. The dialog is tested first
    // because the count is read from it. Text that is no number selects row 0.
    if (!dialog || row < 0 || row >= dialog->countResults()) {
        error = "no search row " + line.arguments[0];
        return false;
    }
    // Clears the old selection first, so the given row is the only one selected.
    dialog->getTable()->deselectAll();
    dialog->getTable()->select(row);
    return true;
}

// Named by three registrations, so it may run more than once. A second run finds templateLoaded
// false and just sets the same defaults again.
void udriverKeysEnd()
{
    GCommandEditController::setNameAsker(nullptr);
    GCommandEditController::setNoticeShower(nullptr);
    GCommandEditController::setAlternateSetIndex(0);
    if (udriverKeys.templateLoaded)
        UIWizard::destroyInstance();
    // Comes last because templateLoaded is read just above. It also drops unused names and the log
    // pointer, which belongs to the script that has ended.
    udriverKeys = UDriverKeyCommandsState();
}

// The handlers index their arguments without a check and lean on the two counts given here:
// keyselect reads two and registers 2, 2. The commands that leave callbacks, names or a log
// pointer behind also name udriverKeysEnd, so the cleanup does not depend on keyeditor having run.
const UDriverScriptCommandRegistration udriverKeysEditorRegistration("keyeditor", 1, 1, &udriverKeysEditorRun,
                                                                     &udriverKeysEnd);
const UDriverScriptCommandRegistration udriverKeysSelectRegistration("keyselect", 2, 2, &udriverKeysSelect);
const UDriverScriptCommandRegistration udriverKeysTypeRegistration("keytype", 1, 1, &udriverKeysType);
const UDriverScriptCommandRegistration udriverKeysValueRegistration("keyvalue", 2, 2, &udriverKeysValue);
const UDriverScriptCommandRegistration udriverKeysSelectedRegistration("keyselected", 0, 0, &udriverKeysSelected);
const UDriverScriptCommandRegistration udriverKeysSetNameRegistration("keysetname", 1, 1, &udriverKeysSetName,
                                                                      &udriverKeysEnd);
const UDriverScriptCommandRegistration udriverKeysToggleRegistration("keytoggle", 0, 0, &udriverKeysToggle,
                                                                     &udriverKeysEnd);
const UDriverScriptCommandRegistration udriverKeysSearchTextRegistration("searchtext", 1, 1, &udriverKeysSearchText);
const UDriverScriptCommandRegistration udriverKeysSearchSelectRegistration("searchselect", 1, 1,
                                                                           &udriverKeysSearchSelect);

} // namespace
