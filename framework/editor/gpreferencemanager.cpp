/*
 * Keeps the tree of preferences and does the work that runs over it: finding entries by path,
 * adding preferences, loading and storing them, stepping them by command and opening the editor.
 * Other code reaches it through the global gPreferenceManager, and the defaults hooks registered
 * here do nothing while that pointer is null. Commands must be enabled before addPreference() is
 * called, because only then does a preference get the command name by which receiveMessage() finds
 * it later.
 */
#include "framework/editor/gpreferencemanager.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferenceeditor.h"
#include "framework/editor/gtree.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/upopupwindow.h"
#include "framework/xml/fattributes.h"

#include <cstdio>
#include <cstring>
#include <vector>

CM_IMPLEMENT_CLASS(GPreferenceManager, CmObject)

GPreferenceManager* gPreferenceManager = nullptr;

namespace {

ULiteral literalActivated("Activated: %s");
ULiteral literalDeactivated("Deactivated: %s");
ULiteral literalChanged("Changed: %s");

constexpr int32_t kFeedbackSize = 1024;
constexpr int32_t kFeedbackMilliseconds = 2200;

void loadPreferencesAfterDefaults()
{
    if (gPreferenceManager)
        gPreferenceManager->loadAllDefaults();
}

void storePreferencesBeforeSave()
{
    if (gPreferenceManager)
        gPreferenceManager->storeAllDefaults();
}

// Runs during static initialisation, when there may be no manager yet; the hooks therefore look up
// the global each time they are called.
[[maybe_unused]] const bool preferenceHooksRegistered
    = (addDefaultsLoadedHook(&loadPreferencesAfterDefaults), addDefaultsSaveHook(&storePreferencesBeforeSave), true);

// The name a child answers to in a path: its own, or its preference's title.
FString childName(GTreeEntry* child)
{
    // A child whose object is not a GModel answers with an empty name, so an ordinary path part
    // never matches it.
    if (auto* model = cmCast<GModel>(child->getObject()))
        return model->getName();
    if (child->getObject())
        return FString();
    return FString(child->getOwnName() ? child->getOwnName() : "");
}

// The untranslated text of a shown text, or the text itself.
const char* keyOf(const char* shown)
{
    // Turns a translated text back into its key, so names built from it stay the same in every
    // language. Without a translator or a key the shown text is used.
    const char* key = gTranslator && shown ? gTranslator->findKey(shown) : nullptr;
    return key && *key ? key : shown;
}

bool isActionOfCategory(FMessage* message, GAction*& action)
{
    action = cmCast<GAction>(message->getObject("Action"));
    return action && FTypes::String(action->getCategory()).compare(GPreferenceManager::kCategory, 0) == 0;
}

template <class F>
void forEachPreference(GTree* tree, F f)
{
    // The preferences are gathered before f sees the first one, so f may change the tree without
    // upsetting the iterator.
    std::vector<GPreference*> all;
    for (GTreeIterator it(tree, 12); !it.isDone();)
        if (auto* p = cmCast<GPreference>(it.next()->getObject()))
            all.push_back(p);
    for (GPreference* p : all)
        f(p);
}

bool storeOne(FAttributes& list, GPreference* p)
{
    FString name;
    // A preference without an attribute name cannot be stored in the list and is passed over.
    if (!p->getAttributeName(name))
        return false;
    return list.storeObject(name.text(), p);
}

} // namespace

bool getPreferencePagePath(GTree* tree, GTreeEntry* entry, FString& out)
{
    out.assign("");
    if (!tree || !entry)
        return false;
    std::vector<GTreeEntry*> chain;
    // The chain is gathered from the entry upwards and then read backwards, with the root left
    // out. A folder Colors inside Editor gives "Editor-Colors"; the root itself gives an empty
    // text and false.
    for (GTreeEntry* e = entry; e && e != tree->getRoot(); e = e->getParentEntry())
        chain.push_back(e);
    bool first = true;
    for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
        FString part;
        if (!tree->getEntryName(*i, part))
            continue; // an object entry while no editor names it
        if (!first)
            out.append("-");
        out.append(part.text());
        first = false;
    }
    return !first;
}

GPreferenceManager::GPreferenceManager()
    : tree(new GTree("Preferences", nullptr, GTree::kTakesObjects | GTree::kSortsEntries))
{
}

GPreferenceManager::GPreferenceManager(const GPreferenceManager& other)
    : CmObject(other)
    , tree(other.tree)
    , presetsEnabled(other.presetsEnabled)
    , storeMarkedOnly(other.storeMarkedOnly)
    , commandsEnabled(other.commandsEnabled)
{
    // A copy shares the tree instead of duplicating its entries, and this reference balances the
    // decRef() in the destructor.
    if (tree)
        tree->incRef();
}

GPreferenceManager::~GPreferenceManager()
{
    if (commandsEnabled && gCommandManager)
        gCommandManager->removeHandler(this);
    // Destroying a manager that is not the global one, such as a copy, leaves the global pointer
    // alone.
    if (gPreferenceManager == this)
        gPreferenceManager = nullptr;
    if (tree)
        tree->decRef();
}

void GPreferenceManager::setCommandsEnabled(bool on)
{
    // A repeated call with the same value stops here, so the handler is not added twice.
    if (on == commandsEnabled)
        return;
    commandsEnabled = on;
    if (!gCommandManager)
        return;
    if (on)
        gCommandManager->addHandler(this);
    else
        gCommandManager->removeHandler(this);
}

// The path is an array of names ended by a null pointer; a null or empty path gives the root. With
// create set, missing levels are added on the way down, otherwise the first missing name ends the
// search with null. Among children of the same name the first one wins.
GTreeEntry* GPreferenceManager::findEntry(const char* const* path, bool create)
{
    GTreeEntry* current = tree ? tree->getRoot() : nullptr;
    for (int32_t i = 0; current && path && path[i]; ++i) {
        GTreeEntry* match = nullptr;
        for (GTreeEntry* c = current->firstChild(); c && !match; c = c->nextSibling())
            if (strcmp(childName(c).text(), path[i]) == 0)
                match = c;
        if (!match && create)
            match = tree->addEntry(current, path[i], nullptr, -1);
        current = match;
    }
    return current;
}

CmObject* GPreferenceManager::findPreference(const char* const* path)
{
    GTreeEntry* e = findEntry(path, false);
    return e ? e->getObject() : nullptr;
}

bool GPreferenceManager::collectPreferences(const char* const* path, CmContainer& container)
{
    GTreeEntry* e = findEntry(path, false);
    if (!e)
        return false;
    // Only objects of direct children are added; deeper levels are not searched.
    for (GTreeEntry* c = e->firstChild(); c; c = c->nextSibling())
        if (c->getObject())
            container.add(c->getObject());
    return container.getCount() > 0;
}

// Takes over the caller's reference in every case. When the folder or the entry cannot be made,
// the preference is released here, so after false the caller must not use it again.
bool GPreferenceManager::addPreference(GPreference* preference, const char* const* path, const char* sortKey)
{
    if (!preference)
        return false;
    GTreeEntry* folder = findEntry(path, true);
    if (!folder) {
        preference->decRef();
        return false;
    }
    auto* prefValue = cmCast<GPreferenceValue>(preference);
    if (commandsEnabled && prefValue
        && (prefValue->getType() == GPreferenceValue::kCheckBox || prefValue->getType() == GPreferenceValue::kOptionMenu)) {
        FString folderName;
        tree->getEntryName(folder, folderName);
        const char* title = preference->getName().text();
        // The command name is made from the keys and its title from the shown texts. Folder
        // "Editor" with preference "Wrap" gives the name "Editor - Wrap" in any language that has
        // the keys, while the title follows the translation.
        FString name(keyOf(folderName.text()));
        name.append(" - ");
        name.append(keyOf(title));
        prefValue->setCommandName(name.text());
        FString commandTitle(folderName);
        commandTitle.append(" - ");
        commandTitle.append(title);
        if (gCommandManager)
            gCommandManager->findOrCreateCommand(kCategory, name.text(), commandTitle.text());
    }
    GTreeEntry* entry = tree->addEntry(folder, preference->getName().text(), preference, -1);
    if (!entry) {
        preference->decRef();
        return false;
    }
    // Without the folder flag the preference gets no page of its own: collectPages() and
    // findPagePosition() pass over it, and it appears on its parent's page instead.
    if (preference->isInline())
        entry->setFlags(GTreeEntry::kFolder, false);
    if (sortKey)
        preference->setSortKey(sortKey);
    return true;
}

void GPreferenceManager::storeAllDefaults()
{
    forEachPreference(tree, [](GPreference* p) { p->storeDefaults(); });
}

void GPreferenceManager::loadAllDefaults()
{
    forEachPreference(tree, [](GPreference* p) { p->loadDefaults(); });
}

bool GPreferenceManager::storeAttributes(FAttributes& list) const
{
    if (!storeMarkedOnly) {
        forEachPreference(tree, [&](GPreference* p) { storeOne(list, p); });
        return true;
    }
    // The marks sit on entries with the folder flag. A marked preference stores itself, while a
    // marked plain folder stores all its direct child preferences, which is how inline ones are
    // included.
    for (GTreeIterator it(tree, 9); !it.isDone();) {
        GTreeEntry* e = it.next();
        if (!e->hasFlag(GTreeEntry::kFolder) || !e->hasFlag(GTreeEntry::kChecked))
            continue;
        if (auto* p = cmCast<GPreference>(e->getObject())) {
            storeOne(list, p);
            continue;
        }
        for (GTreeEntry* c = e->firstChild(); c; c = c->nextSibling())
            if (auto* p = cmCast<GPreference>(c->getObject()))
                storeOne(list, p);
    }
    return true;
}

bool GPreferenceManager::loadAttributes(FAttributes& list)
{
    forEachPreference(tree, [&](GPreference* p) {
        FString name;
        // Only preferences found in the list are marked. The mark lets the editor's applyEdits()
        // include them even if their page was never opened.
        if (p->getAttributeName(name) && list.loadObject(name.text(), p))
            p->setEditMark(true);
    });
    return true;
}

void GPreferenceManager::showFeedback(const char* text)
{
    lastFeedback.assign(text);
    UPopupWindow::showMessage(text, kFeedbackMilliseconds);
}

// A result of 0 means not handled. CanInterpret is answered by category alone, without looking for
// the preference; only Interpret searches the tree for the command name.
int32_t GPreferenceManager::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    bool interpret = message->isName("Interpret");
    if (!interpret && !message->isName("CanInterpret"))
        return 0;
    GAction* action = nullptr;
    if (!isActionOfCategory(message, action))
        return 0;
    if (!interpret)
        return 1;
    GPreferenceValue* found = nullptr;
    for (GTreeIterator it(tree, 12); !it.isDone() && !found;) {
        auto* p = cmCast<GPreferenceValue>(it.next()->getObject());
        if (p && p->getCommandName().compare(action->getName(), 0) == 0)
            found = p;
    }
    char buffer[kFeedbackSize];
    if (!found) {
        snprintf(buffer, sizeof buffer, translateLiteral(literalChanged), action->getTitle());
        showFeedback(buffer);
        return 0;
    }
    int32_t result = found->step();
    // A negative result from step() still counts as handled but shows no message.
    if (result < 0)
        return 1;
    // For a check box the result selects the text: 0 gives Deactivated, anything above gives
    // Activated. Other types show the title and the new value, and snprintf cuts off what does not
    // fit the buffer.
    if (found->getType() == GPreferenceValue::kCheckBox) {
        snprintf(buffer, sizeof buffer, translateLiteral(result ? literalActivated : literalDeactivated),
                 action->getTitle());
    } else {
        FTypes::String text;
        found->getValue()->toString(text);
        snprintf(buffer, sizeof buffer, "%s: %s", action->getTitle(), text.text());
    }
    showFeedback(buffer);
    return 1;
}

// Has to count exactly as GPreferenceEditor::collectPages() does, since the result is used as an
// index into its list. If the second folder in the walk matches, the result is 1.
int32_t GPreferenceManager::findPagePosition(const char* pageText)
{
    if (!pageText || !*pageText || !tree)
        return -1;
    int32_t position = 0;
    for (GTreeIterator it(tree, 8); !it.isDone();) {
        GTreeEntry* e = it.next();
        if (e == tree->getRoot() || !e->isFolder())
            continue;
        FString text;
        getPreferencePagePath(tree, e, text);
        if (text.compare(pageText, 0) == 0)
            return position;
        ++position;
    }
    return -1;
}

void GPreferenceManager::openEditor(const char* page)
{
    // A null, empty or unknown page gives -1, which opens the remembered page. The editor only
    // borrows the tree, so this manager must stay alive until runModal() has returned and the
    // editor is released.
    auto* editor = new GPreferenceEditor(tree, findPagePosition(page));
    editor->runModal();
    editor->release();
}
