/*
 * Loads skin descriptions, keeps the current one, and answers the build's questions about symbols,
 * variables and registered classes. A skin load opens a file system, parses the main file and its
 * includes into one UIDescription, resolves the templates and makes the result current through
 * setDescription. Two static objects register themselves as skin services and skin loader, and
 * forward their calls to the shared wizard. That wizard is made by getInstance on first use and
 * dropped by destroyInstance. Symbols must be defined before a parse, because variant blocks are
 * decided while the text is read.
 */
#include "framework/gui/description/uiwizard.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/ulanguage.h"
#include "framework/core/utranslator.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/files/fvfilesystem.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uskinloader.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uieventcollection.h"
#include "framework/gui/description/uiparser.h"
#include "framework/gui/description/uiscriptcontext.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/ucontrolclasses.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

CM_IMPLEMENT_CLASS(UIWizardVariable, CmObject)
CM_IMPLEMENT_CLASS_ABSTRACT(UIWizard, CmObject)

UIWizard* gCurrentWizard = nullptr;

namespace {

// The shared wizard. It is kept apart from gCurrentWizard, which names the first wizard
// constructed and can be a different object.
UIWizard* globalWizard = nullptr;

bool wizardExtensionIs(FPath* path, const char* extension)
{
    FTypes::String text;
    return path && path->getExtension(text) && text.compare(extension, 1) == 0;
}

// A description read from memory; null when the text does not parse.
UIDescription* wizardParseStream(UIWizard* wizard, FStream* stream, FFileSystem* system, FString& errorText,
                                 FString& errorContext)
{
    UIParser parser(stream, system);
    bool ok = parser.parse(wizard);
    // The error details are copied out, after a success as well, because the parser ends with this
    // function.
    errorText = parser.getErrorText();
    FTypes::String line;
    parser.getErrorLine(line);
    errorContext = line;
    return ok ? parser.takeDescription(false) : nullptr;
}

// What the skin-bound bitmaps below reach the builder through.
class WizardSkinServices : public USkinServices
{
public:
    WizardSkinServices() { USkinServices::set(this); }
    ~WizardSkinServices() override
    {
        // Another object may have been installed since, so only an own registration is taken back.
        if (USkinServices::get() == this)
            USkinServices::set(nullptr);
    }
    void addSkinDependent(ISkinDependent* dependent) override { UIWizard::getInstance()->addSkinDependent(dependent); }
    void removeSkinDependent(ISkinDependent* dependent) override
    {
        // peekInstance keeps a bitmap that goes after the wizard from bringing a new wizard to
        // life just to be removed from it.
        if (UIWizard* wizard = UIWizard::peekInstance())
            wizard->removeSkinDependent(dependent);
    }
    bool hasBuilder() override { return UIWizard::peekInstance() != nullptr; }
    bool hasDescription() override
    {
        UIWizard* wizard = UIWizard::peekInstance();
        return wizard && wizard->peekDescription();
    }
    UBitmap* findSkinBitmap(const char* name) override
    {
        UIWizard* wizard = UIWizard::peekInstance();
        // getDescription makes an empty description when there is none, whereas the collection
        // lookup below then returns null.
        return wizard ? wizard->getDescription()->getBitmap(name ? name : "", true) : nullptr;
    }
    UBitmapCollection* findSkinBitmapCollection(const char* name) override
    {
        UIWizard* wizard = UIWizard::peekInstance();
        return wizard && wizard->peekDescription() ? wizard->peekDescription()->getBitmapCollection(name) : nullptr;
    }
};

// The description header of a skin (no includes, nothing finished).
int32_t readWizardSkinHeader(const std::string& path, FSkinHeader& header, std::string& errorText,
                             int32_t& errorLine)
{
    FNPath skin(path.c_str(), FPath::kFile);
    FPath inner;
    FFileSystem* system = UIWizard::getInstance()->openSkinFileSystem(&skin, inner);
    // The result is 0 when the skin cannot be opened, -1 when its text does not parse, with the
    // error text and line filled in, and 1 when the header was read.
    if (!system)
        return 0;
    FStream* stream = system->openRead(&inner, kFileOpenRead);
    if (!stream) {
        system->release();
        return 0;
    }
    UIParser parser(stream, nullptr);
    bool parsed = parser.parse(UIWizard::getInstance());
    system->closeStream(stream);
    if (!parsed) {
        errorText = parser.getErrorText() ? parser.getErrorText() : "";
        errorLine = parser.getLine();
        system->release();
        return -1;
    }
    UIDescription* description = parser.takeDescription(false);
    // The parser was given no file system, so the description gets it here; the preview bitmap
    // below has to be read from the skin.
    description->setFileSystem(system, &inner);
    system->release();
    FTypes::String text;
    // A key that the description lacks leaves its field in the header untouched.
    auto entry = [&](const char* key, FSkinHeader::Entry& out) {
        text = FTypes::String("");
        if (description->getHeaderInfo(key, text))
            out.set(text.text());
    };
    entry("Application", header.application);
    entry("Skin-Name", header.name);
    entry("Author", header.author);
    entry("Contact", header.contact);
    entry("Comment", header.comment);
    if (UBitmap* preview = description->getPreviewBitmap()) {
        // The description is released below, so the header needs a reference of its own to keep
        // the preview.
        preview->addRef();
        header.preview = preview;
    }
    description->release();
    return 1;
}

// The application's skin loading goes through the process's builder.
class WizardSkinLoader : public USkinLoader
{
public:
    WizardSkinLoader() { USkinLoader::setInstance(this); }
    ~WizardSkinLoader() override
    {
        if (USkinLoader::instance() == this)
            USkinLoader::setInstance(nullptr);
    }
    bool loadSkin(const std::string& path) override
    {
        FNPath skin(path.c_str(), FPath::kFile);
        return UIWizard::getInstance()->loadSkin(&skin);
    }
    std::string getErrorText() override { return UIWizard::getInstance()->getErrorText(); }
    std::string getContextText() override { return UIWizard::getInstance()->getErrorContext(); }
    void notifySkinDependents() override { UIWizard::getInstance()->notifySkinDependents(); }
    // The event handlers, the builder, then the UI script context.
    void shutdown() override
    {
        // Script handlers hold references to compiled scripts, so they go before the context those
        // scripts were compiled in.
        gEventCollection.clear();
        UIWizard::destroyInstance();
        UIScriptContext::deleteGlobal();
    }
    int32_t readSkinHeader(const std::string& path, FSkinHeader& header, std::string& errorText,
                           int32_t& errorLine) override
    {
        return readWizardSkinHeader(path, header, errorText, errorLine);
    }
};

template <class Factory>
struct WizardClassEntry
{
    std::string name;
    Factory factory;
};

// The constructors do the registering, so defining these two objects is what connects the wizard
// to the layers that use the interfaces.
WizardSkinServices wizardSkinServices;
WizardSkinLoader wizardSkinLoader;

} // namespace

UIWizard::UIWizard()
{
    if (!gCurrentWizard)
        gCurrentWizard = this;
}

UIWizard::~UIWizard()
{
    if (description)
        description->release();
    description = nullptr;
    // Variables still on the stack at the end belong to the wizard, which took them over in
    // pushVariable.
    for (UIWizardVariable* v : variables)
        v->release();
    variables.clear();
    dependents.clear();
    if (gCurrentWizard == this)
        gCurrentWizard = nullptr;
    if (globalWizard == this)
        globalWizard = nullptr;
    // Swapping in null returns the builder the shell had. Another wizard is put back, while this
    // one stays cleared.
    if (UIWizard* shell = setShellBuilder(nullptr); shell != this)
        setShellBuilder(shell);
}

UIWizard* UIWizard::getInstance()
{
    if (!globalWizard) {
        globalWizard = new UIWizard;
        globalWizard->applyLanguageSymbols();
    }
    return globalWizard;
}

UIWizard* UIWizard::peekInstance()
{
    return globalWizard;
}

void UIWizard::destroyInstance()
{
    UIWizard* wizard = globalWizard;
    // The pointer is cleared before the release, so that code called from the destructor finds no
    // wizard through peekInstance. A call to getInstance at that time would make a new one.
    globalWizard = nullptr;
    if (wizard)
        wizard->release();
}

UIDescription* UIWizard::getCurrentDescription()
{
    return gCurrentWizard ? gCurrentWizard->getDescription() : nullptr;
}

// The result is not null even when no skin was loaded, so a test for a loaded description has to
// use peekDescription.
UIDescription* UIWizard::getDescription()
{
    if (!description)
        description = new UIDescription;
    return description;
}

FFileSystem* UIWizard::openSkinFileSystem(FPath* skinPath, FPath& innerPath)
{
    FVFileSystem* system = nullptr;
    // For "/skins/blue/main.xml" the folder "/skins/blue" is mounted and the inner path is
    // "/main.xml". A "krf" file is mounted itself, and its description is expected at "/skin.xml".
    if (wizardExtensionIs(skinPath, "xml")) {
        FTypes::String inner("/");
        inner.append(skinPath->getName());
        innerPath = FPath(inner.text(), FPath::kFile);
        FPath* folder = skinPath->clone();
        folder->ascend();
        system = new FVFileSystem(folder, true);
        folder->release();
    } else if (wizardExtensionIs(skinPath, "krf")) {
        innerPath = FPath("/skin.xml", FPath::kFile);
        system = new FVFileSystem(skinPath, true);
    } else {
        return nullptr;
    }
    // The caller gets a reference it must release; a file system that did not mount is released
    // here and reported as null.
    if (!system->isMounted()) {
        system->release();
        return nullptr;
    }
    return system;
}

namespace {

UIWizard::SkinLoadedHook gSkinLoadedHook = nullptr;

void tellSkinLoaded(UIDescription* loaded)
{
    if (!gSkinLoadedHook)
        return;
    FString name;
    // A skin without this header entry gives the hook an empty text. The text lives in a local
    // string, so a hook that needs it later must copy it.
    if (loaded)
        loaded->getHeaderInfo("Skin-Name", name);
    gSkinLoadedHook(name.text());
}

} // namespace

void UIWizard::setSkinLoadedHook(SkinLoadedHook hook)
{
    gSkinLoadedHook = hook;
}

bool UIWizard::loadSkin(FPath* path)
{
    // Symbols and the script context come before the parse: variant blocks test the symbols while
    // the file is read, and scripts compile only when a global context exists.
    applyLanguageSymbols();
    if (gDescriptionOptions & kDescriptionScripts)
        UIScriptContext::enableScripts();
    FPath inner;
    FFileSystem* system = path ? openSkinFileSystem(path, inner) : nullptr;
    if (!system) {
        errorText = translateLiteral("Invalid Skin File!");
        return false;
    }
    UIDescription* loaded = parseDescription(system, &inner, 0);
    system->release();
    // A failed load leaves the previous description current.
    if (!loaded)
        return false;
    setDescription(loaded);
    // setDescription took its own reference, so the one from parseDescription is given up.
    loaded->release();
    tellSkinLoaded(description);
    return true;
}

UIDescription* UIWizard::parseDescription(FFileSystem* system, FPath* path, int32_t depth)
{
    // The depth limit also ends a chain of files that include each other. The null it returns
    // makes the whole load fail, because one lost part discards the result.
    if (depth > kMaxIncludeDepth || !system || !path)
        return nullptr;
    FStream* stream = system->openRead(path, kFileOpenRead);
    if (!stream)
        return nullptr;
    // Only the main file resets the scheme; an include doing so would wipe out the values already
    // applied while its parent was parsed. The stream is opened first, so a file that cannot be
    // read leaves the scheme as it was.
    if (depth == 0 && (gDescriptionOptions & kDescriptionResetScheme))
        if (UScheme* scheme = UScheme::getApplicationScheme())
            scheme->reset();
    // The whole file in memory, read from there.
    auto* memory = new FMemoryStream;
    memory->copyFrom(stream);
    memory->rewind();
    system->closeStream(stream);

    UIParser parser(memory, system);
    memory->release();
    bool ok = parser.parse(this);
    UIDescription* result = nullptr;
    if (ok) {
        result = parser.takeDescription(false);
        result->setFileSystem(system, path);
        if (gDescriptionOptions & kDescriptionIncludes) {
            std::vector<FPath*> includes;
            result->collectIncludes(includes);
            // After a failed part the loop goes on only to release the remaining paths, which are
            // owned here.
            for (FPath* include : includes) {
                if (result) {
                    UIDescription* part = parseDescription(system, include, depth + 1);
                    if (part) {
                        result->merge(part);
                    } else {
                        result->release();
                        result = nullptr;
                    }
                }
                include->release();
            }
        }
    }
    errorText = parser.getErrorText();
    FTypes::String line;
    parser.getErrorLine(line);
    errorContext = line;
    // Templates are resolved once, after the includes are merged, so that a template in one file
    // can build on one from another.
    if (result && depth == 0)
        result->resolveTemplates();
    return result;
}

UIDescription* UIWizard::parseText(const char* text, int32_t length, bool finish)
{
    // The wizard goes along as the parse context, so its symbols decide variant blocks here too. A
    // failure leaves errorText and errorContext as they were.
    UIParser parser(text, length);
    if (!parser.parse(this))
        return nullptr;
    return parser.takeDescription(finish);
}

void UIWizard::setDescription(UIDescription* newDescription)
{
    // The new reference is taken before the old one is released, so that passing the current
    // description again does not destroy it.
    if (newDescription)
        newDescription->addRef();
    if (description)
        description->release();
    description = newDescription;
    if (!description)
        return;
    description->loadPresets();
    if (description->hasSchemeSection())
        description->loadSchemeCursors();
    // Compiled only while a global context exists.
    if (auto* onLoad = dynamic_cast<UIScript*>(description->getScript("onLoad")))
        onLoad->run(static_cast<UView*>(nullptr));
}

bool UIWizard::loadSkinResource(UResource* resource)
{
    FPath* archive = resource ? resource->getPath() : nullptr;
    if (!archive)
        return false;
    auto* system = new FVFileSystem(archive, true);
    archive->release();
    bool ok = false;
    if (system->isMounted()) {
        FPath inner("/skin.xml", FPath::kFile);
        if (UIDescription* loaded = parseDescription(system, &inner, 0)) {
            setDescription(loaded);
            loaded->release();
            ok = true;
            tellSkinLoaded(description);
        }
    }
    system->release();
    return ok;
}

bool UIWizard::loadDescriptionResource(UResource* resource, bool merge)
{
    FStream* stream = resource ? resource->openStream() : nullptr;
    if (!stream)
        return false;
    UIDescription* loaded = wizardParseStream(this, stream, nullptr, errorText, errorContext);
    stream->release();
    if (!loaded)
        return false;
    // A replacing description is complete, so its templates are resolved and setDescription runs
    // its presets and "onLoad". A merged one gets neither step here.
    if (!merge) {
        loaded->resolveTemplates();
        setDescription(loaded);
        loaded->release();
    } else if (description) {
        description->merge(loaded);
    } else {
        // The creation reference passes straight to the member, so there is no release as in the
        // replacing branch.
        description = loaded;
    }
    return true;
}

void UIWizard::loadDescriptionText(const char* text)
{
    // A null text counts as length 0 and gives the parser an empty stream.
    UIDescription* loaded = parseText(text, text ? int32_t(std::strlen(text)) : 0, false);
    if (!loaded)
        return;
    if (description)
        description->merge(loaded);
    else
        description = loaded;
}

FTagNode* UIWizard::loadTemplateText(const char* text)
{
    UIDescription* loaded = parseText(text, text ? int32_t(std::strlen(text)) : 0, false);
    if (!loaded)
        return nullptr;
    FTagNode* templates = loaded->getRoot()->getTemplates();
    // Without a template the whole text is discarded, including anything else it defined.
    if (templates->children.empty()) {
        loaded->release();
        return nullptr;
    }
    // Fetched before the merge, after which loaded is no longer used. The caller can pass this
    // pointer to removeTemplate later.
    FTagNode* first = templates->children.front();
    if (description)
        description->merge(loaded);
    else
        description = loaded;
    return first;
}

bool UIWizard::removeTemplate(FTagNode* templateNode)
{
    if (!description || !templateNode)
        return false;
    FTagNode* templates = description->getRoot()->getTemplates();
    // Only a direct child of the templates node can be removed. It is detached first and then
    // deleted, so the caller's pointer is dead after a true result.
    if (!templates->removeChild(templateNode))
        return false;
    delete templateNode;
    return true;
}

bool UIWizard::reloadDescription()
{
    if (!description || !description->getFileSystem() || !description->getPath())
        return false;
    // Both belong to the current description. The copied path and the extra reference keep them
    // usable during the parse, independent of that description.
    FPath path(*description->getPath());
    FFileSystem* system = description->getFileSystem();
    system->addRef();
    UIDescription* loaded = parseDescription(system, &path, 0);
    system->release();
    if (!loaded)
        return false;
    setDescription(loaded);
    loaded->release();
    // Dependents are told only once the new description is current, since they look their bitmaps
    // up through it.
    notifySkinDependents();
    return true;
}

int32_t UIWizard::receiveMessage(FMessage* message)
{
    if (message && message->isName("ReloadDescription")) {
        // The message counts as handled even when the reload fails.
        reloadDescription();
        return 1;
    }
    return 0;
}

void UIWizard::notifySkinDependents()
{
    // A dependent may come or go while it is told.
    std::vector<ISkinDependent*> told = dependents;
    // The walk goes over the copy, and each entry is looked up in the live list before it is
    // called, because an earlier call may have removed it. One added meanwhile is not told this
    // time.
    for (ISkinDependent* d : told)
        if (std::find(dependents.begin(), dependents.end(), d) != dependents.end())
            d->skinChanged();
}

void UIWizard::addSkinDependent(ISkinDependent* dependent)
{
    // Duplicates are kept: a dependent added twice is told twice and has to be removed twice.
    if (dependent)
        dependents.push_back(dependent);
}

void UIWizard::removeSkinDependent(ISkinDependent* dependent)
{
    auto it = std::find(dependents.begin(), dependents.end(), dependent);
    if (it != dependents.end())
        dependents.erase(it);
}

void UIWizard::reportValidationError()
{
    FTypes::String text("Skin validation failed: ");
    text.append(errorText);
    text.append("\n");
    text.append(errorContext);
    UAlert::show(text.text());
}

void UIWizard::define(const char* symbol)
{
    // A symbol is stored at most once, which is why undefine can stop at the first match.
    if (!symbol || isDefined(symbol))
        return;
    symbols.emplace_back(symbol);
}

void UIWizard::undefine(const char* symbol)
{
    for (auto it = symbols.begin(); it != symbols.end(); ++it)
        if (it->compare(symbol ? symbol : "", 0) == 0) {
            symbols.erase(it);
            return;
        }
}

bool UIWizard::isDefined(const char* symbol) const
{
    if (!symbol)
        return false;
    // This symbol holds without being in the list, so neither undefine nor clearSymbols can take
    // it away.
    if (std::strcmp(symbol, "MAC") == 0)
        return true;
    for (const FString& s : symbols)
        if (s.compare(symbol, 0) == 0)
            return true;
    return false;
}

void UIWizard::clearSymbols()
{
    symbols.clear();
}

bool UIWizard::beginSymbolScope(const char* symbol)
{
    // The result must be handed to endSymbolScope, which then leaves a symbol alone that was
    // already defined outside the scope.
    bool was = isDefined(symbol);
    if (symbol && *symbol)
        define(symbol);
    return was;
}

void UIWizard::endSymbolScope(const char* symbol, bool wasDefined)
{
    if (symbol && *symbol && !wasDefined)
        undefine(symbol);
}

// Splits the condition at white space and combines the terms strictly from left to right, without
// precedence. With only A defined, "A OR B AND C" is first true for "A OR B" and then false with
// C. An empty or null condition is false.
bool UIWizard::evaluateCondition(const char* condition, IController* controller)
{
    bool result = false;
    bool negate = false;
    char pending = 0;
    FTypes::String word;
    auto finishWord = [&]() {
        if (word.isEmpty())
            return;
        if (word.compare("NOT", 0) == 0) {
            // Toggling lets two NOT words cancel each other. The negation applies to the next term
            // only and is cleared after it.
            negate = !negate;
        } else if (word.compare("AND", 0) == 0) {
            pending = '&';
        } else if (word.compare("OR", 0) == 0) {
            pending = '|';
        } else {
            // A variable's name is replaced by its value before the lookup. The result is copied
            // because substitute returns a buffer that its next call overwrites.
            FTypes::String term(substitute(word.text()));
            bool value = (controller && controller->checkCondition(term.text())) || isDefined(term.text());
            if (negate)
                value = !value;
            // A term without an operator before it replaces the result, which is how the first
            // term sets it; "A B" therefore yields the value of B.
            result = pending == '&' ? result && value : pending == '|' ? result || value : value;
            negate = false;
            pending = 0;
        }
        word = "";
    };
    for (const char* p = condition ? condition : ""; *p; ++p) {
        // The cast is needed because isspace is undefined for negative values, which bytes above
        // 127 have where char is signed.
        if (std::isspace(static_cast<unsigned char>(*p)))
            finishWord();
        else
            word.append(*p);
    }
    // The last word has no white space behind it to finish it.
    finishWord();
    return result;
}

// Returns either the caller's own text or the wizard's buffer, which stays valid only until the
// next call that substitutes.
const char* UIWizard::substitute(const char* text)
{
    // Most texts a build asks about are empty: nothing to look for.
    if (variables.empty() || !text || !*text)
        return text;
    substitution = text;
    // The newest variable goes first, so an inner one hides an outer one of the same name: with x
    // as 1 and then x as 2, "a x" becomes "a 2". Names of older variables inside an inserted value
    // are replaced in turn.
    for (size_t i = variables.size(); i-- > 0;) {
        UIWizardVariable* v = variables[i];
        if (!v->name || !*v->name)
            continue;
        FTypes::String value;
        bool valueMade = false;
        int32_t nameLength = int32_t(std::strlen(v->name));
        // Each search resumes after the inserted value, so a value that holds
        // its own name cannot loop.
        int32_t from = 0;
        while (true) {
            FTypes::String rest(substitution.text() + from);
            // The position found is relative to the rest, so from is added to it for the
            // replacement. With the name n and the value nn, "a n b" becomes "a nn b" and the
            // search resumes at 4.
            int32_t at = rest.find(v->name, -1, 0);
            if (at < 0)
                break;
            // The value is turned into text only once the name has been found, and then reused for
            // further matches.
            if (!valueMade) {
                valueMade = true;
                if (v->value.isText())
                    value = v->value.getText() ? v->value.getText() : "";
                else
                    value.printf("%lld", static_cast<long long>(v->value.toInt64()));
            }
            substitution.replace(from + at, nameLength, value.text());
            from += at + value.length();
        }
    }
    return substitution.text();
}

void UIWizard::pushVariable(UIWizardVariable* variable)
{
    if (variable)
        variables.push_back(variable);
}

UIWizardVariable* UIWizard::popVariable()
{
    if (variables.empty())
        return nullptr;
    // The reference goes back to the caller, who has to release the variable.
    UIWizardVariable* top = variables.back();
    variables.pop_back();
    return top;
}

void UIWizard::applyLanguageSymbols()
{
    if (!gTranslator)
        return;
    // The symbol is only ever added here; a later change to another language does not take it out
    // again.
    int32_t kind = LanguageSupport::findLanguageByCode(gTranslator->getLanguageCode());
    if (kind == 3 || kind == 9 || kind == 17)
        define("Language:Asia");
}

namespace {

// Made on first use: other units register while the program loads.
template <int Kind, class Factory>
std::vector<WizardClassEntry<Factory>>& wizardList()
{
    // The Kind number keeps the lists apart even if two factory types happen to be the same type.
    static std::vector<WizardClassEntry<Factory>> entries;
    return entries;
}

auto& wizardViewClasses() { return wizardList<0, UIViewClassFactory>(); }
auto& wizardControlClasses() { return wizardList<1, UIControlClassFactory>(); }
auto& wizardSchemeClasses() { return wizardList<2, UISchemeClassFactory>(); }

template <class Factory>
Factory wizardFind(const std::vector<WizardClassEntry<Factory>>& list, const char* name)
{
    // The first match wins, so an earlier registration takes precedence over a later one of the
    // same name. A null name finds nothing.
    for (const auto& entry : list)
        if (name && entry.name == name)
            return entry.factory;
    return nullptr;
}

} // namespace

void UIWizard::registerViewClass(const char* name, UIViewClassFactory factory)
{
    wizardViewClasses().push_back({ name ? name : "", factory });
}

void UIWizard::registerControlClass(const char* name, UIControlClassFactory factory)
{
    wizardControlClasses().push_back({ name ? name : "", factory });
}

void UIWizard::registerSchemeClass(const char* name, UISchemeClassFactory factory)
{
    wizardSchemeClasses().push_back({ name ? name : "", factory });
}

UIViewClassFactory UIWizard::findViewClass(const char* name)
{
    return wizardFind(wizardViewClasses(), name);
}

UIControlClassFactory UIWizard::findControlClass(const char* name)
{
    // Then those that the layers below register at start-up.
    if (UIControlClassFactory factory = wizardFind(wizardControlClasses(), name))
        return factory;
    return UControlClasses::find(name);
}

UISchemeClassFactory UIWizard::findSchemeClass(const char* name)
{
    return wizardFind(wizardSchemeClasses(), name);
}

