/*
 * Reads translation dictionaries, keeps the entries for the current language and answers English
 * texts with their translations. At start the language choice is read before any dictionary,
 * because addString decides by the current code what to keep; applyLanguage comes last, once the
 * list of languages is known. A lookup tries the table, then the English replacements, and finally
 * gives back the text itself. Literal cells, host classes and the layers below all reach the one
 * instance through gTranslator.
 */
#include "framework/gui/draw/utranslator.h"

#include "framework/base/cmbuffer.h"
#include "framework/base/cmthashtable.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/ulanguage.h"
#include "framework/files/ffilestream.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/gui/draw/udictionnaryparser.h"
#include "platform/bundle/bundle.h"
#include "platform/dialogs/dialogs.h"

#include <cstring>

namespace {

constexpr const char* kRestartNote = "You must restart the application for the language switch to take effect.";

// The system's language while no choice was read.
const char* systemLanguageCode()
{
    return LanguageSupport::getLanguageCode(LanguageSupport::getSystemLanguage());
}

// Resource names stay inside the resources folder.
bool isPlainResourceName(const char* name)
{
    return name && *name && !strchr(name, '/') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// The name in the program's Contents folder (or a sub-folder of it); null
// when the program runs from no bundle.
FNPath* newContentsPath(const char* subFolder, const char* name)
{
    // This first path only finds out whether there is a Contents folder. The path returned belongs
    // to the caller, who releases it.
    FNPath contents(FPath::kFolder);
    if (!FNPath::getWellKnownPath(FNPath::kContentsFolder, contents) || contents.getNativePath().isEmpty())
        return nullptr;
    return new FNPath(name, FNPath::kContentsFolder, FPath::kFile, subFolder);
}

const char* translateThroughTranslator(const char* english)
{
    // Once the translator is destroyed gTranslator is null, and texts come back untranslated.
    return gTranslator ? gTranslator->translate(english) : english;
}

FUnknown* translatorHostClass()
{
    return static_cast<ITranslator*>(gTranslator);
}

UTranslator theTranslator;

const FStartupRegistration translatorHostClasses([] {
    FHostClasses::registerClass(ITranslator::iid, &translatorHostClass);
    FHostClasses::registerClass(ITranslator::iid2, &translatorHostClass);
});

const struct TranslatorInstaller
{
    TranslatorInstaller() { installLiteralTranslator(); }
} translatorInstaller;

} // namespace

// The address is a constant, so the pointer is set before any constructor of static objects runs.
UTranslator* gTranslator = &theTranslator;

ULiteral gLiteralYes { "Yes" };
ULiteral gLiteralNo { "No" };
ULiteral gLiteralCancel { "Cancel" };
ULiteral gLiteralOK { "OK" };
ULiteral gLiteralContinue { "Continue" };
ULiteral gLiteralSave { "Save" };
ULiteral gLiteralApply { "Apply" };
ULiteral gLiteralReset { "Reset" };
ULiteral gLiteralReplace { "Replace" };
ULiteral gLiteralDelete { "Delete" };
ULiteral gLiteralRemove { "Remove" };
ULiteral gLiteralSelectAll { "Select All" };
ULiteral gLiteralSelectNone { "Select None" };

void installLiteralTranslator()
{
    setLiteralTranslator(&translateThroughTranslator);
}

// The cell is marked even when no translation was found. One shown before the dictionary is loaded
// therefore keeps its English text for the rest of the run, so loading has to come first.
const char* translateLiteral(ULiteral& cell)
{
    if (!cell.text || !cell.text[0])
        return "";
    if (!cell.translated) {
        if (gTranslator)
            cell.text = gTranslator->translate(cell.text);
        cell.translated = true;
    }
    return cell.text;
}

UTranslator::UTranslator()
    : table(new Table(kBucketCount))
{
    // Set while the table is empty: entries filed under another hash would not be found again.
    table->hashFunction = &cmTHashConstStringKey<ConstString>;
}

UTranslator::~UTranslator()
{
    // Only the translator in use clears the pointer; destroying another instance leaves it alone.
    // The pool goes too, and with it every string handed out from it.
    if (gTranslator == this)
        gTranslator = nullptr;
    delete table;
}

int32_t UTranslator::queryInterface(const FUID& id, void** obj)
{
    // Both interface ids answer with the same pointer. addRef and release count nothing, so a
    // caller's release never destroys the static instance.
    if (id == FUnknown::iid || id == ITranslator::iid || id == ITranslator::iid2) {
        addRef();
        *obj = static_cast<ITranslator*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32_t UTranslator::hashKey(const char* key, int32_t bucketCount)
{
    // A probe entry is hashed with the table's own function, so the result agrees with the bucket
    // the table uses. A null key counts as an empty one.
    CmTAssociation<ConstString, ConstString> probe;
    probe.key = ConstString(key, key ? int32_t(strlen(key)) : 0);
    return cmTHashConstStringKey<ConstString>(&probe, bucketCount);
}

const char* UTranslator::storeString(const char* text)
{
    if (!text)
        text = "";
    // The length includes the zero. Only the last block is tried: with 40950 of 40960 bytes used,
    // "Cancel" (7) still fits, while "Select All" (11) opens a new block. A text larger than a
    // block gets one of its own size. Growing the vector moves the blocks' owners, not their
    // bytes, so earlier pointers stay valid.
    const size_t n = strlen(text) + 1;
    if (pool.empty() || pool.back().size - pool.back().used < n) {
        const size_t size = n > size_t(kPoolBlockSize) ? n : size_t(kPoolBlockSize);
        pool.push_back({ std::make_unique<char[]>(size), size, 0 });
    }
    PoolBlock& block = pool.back();
    char* copy = block.bytes.get() + block.used;
    memcpy(copy, text, n);
    block.used += n;
    return copy;
}

const char* UTranslator::translate(const char* text)
{
    if (!text)
        return nullptr;
    if (table) {
        const ConstString& found = table->lookupValue(ConstString(text, int32_t(strlen(text))));
        if (found.text)
            return found.text;
    }
    // Reached for keys without a translation and when applyLanguage has dropped the table. The
    // list is searched in order, so the first of two entries for one key wins.
    for (const Pair& english : englishTexts)
        if (strcmp(english.first, text) == 0)
            return english.second;
    return text;
}

int32_t UTranslator::translateInto(const char* text, char* buffer, int32_t size)
{
    if (!text || !buffer || size < 1)
        return kInvalidArgument;
    const char* translated = translate(text);
    size_t n = strlen(translated);
    // One byte is kept for the zero: "Cancel" into a buffer of 4 becomes "Can".
    if (n > size_t(size - 1))
        n = size_t(size - 1);
    memcpy(buffer, translated, n);
    buffer[n] = 0;
    return kResultOk;
}

const char* UTranslator::findKey(const char* text) const
{
    if (!text)
        return nullptr;
    // While there is a table only its translations are searched, not the English replacements. The
    // loop ends through its condition rather than a return, so that the iterator is deleted. If
    // several keys share a translation, the first one the iterator meets is the answer.
    if (table) {
        const char* key = nullptr;
        CmTIterator<Table::Association>* it = table->newIterator();
        while (!key && !it->isDone()) {
            const Table::Association& entry = it->next();
            if (entry.value.text && strcmp(entry.value.text, text) == 0)
                key = entry.key.text;
        }
        delete it;
        return key;
    }
    for (const Pair& english : englishTexts)
        if (strcmp(english.second, text) == 0)
            return english.first;
    return nullptr;
}

const char* UTranslator::getLanguageCode() const
{
    return currentLanguage ? currentLanguage : systemLanguageCode();
}

int32_t UTranslator::getLanguage(char* buffer)
{
    if (buffer)
        strcpy(buffer, getLanguageCode());
    return kResultOk;
}

const char* UTranslator::getLanguageName(int32_t index) const
{
    return index >= 0 && index < getLanguageCount() ? languages[size_t(index)].second : nullptr;
}

const char* UTranslator::getLanguageCodeAt(int32_t index) const
{
    return index >= 0 && index < getLanguageCount() ? languages[size_t(index)].first : nullptr;
}

int32_t UTranslator::getLanguageIndex() const
{
    const char* code = getLanguageCode();
    for (size_t i = 0; i < languages.size(); ++i)
        if (strcmp(languages[i].first, code) == 0)
            return int32_t(i);
    return 0;
}

bool UTranslator::addLanguage(const char* code, const char* name)
{
    if (!code || !name)
        return false;
    // Two characters decide: a later entry whose code begins like a listed one is refused, and the
    // first display name stays.
    for (const Pair& language : languages)
        if (strncmp(language.first, code, 2) == 0)
            return false;
    const char* storedName = storeString(name);
    languages.push_back({ storeString(code), storedName });
    return true;
}

bool UTranslator::addString(const char* key, const char* code, const char* text)
{
    if (!key || !code || !text)
        return false;
    // Only translations into the current language enter the table. Those for other languages are
    // not kept, which is why a switch needs the dictionary read again.
    if (strcmp(code, getLanguageCode()) == 0) {
        // "=" says the translation is the key itself.
        if (strcmp(text, "=") == 0)
            text = key;
        // The first translation of a key stays; a second one is refused, as is any after the table
        // was dropped.
        const ConstString probe(key, int32_t(strlen(key)));
        if (!table || table->containsKey(probe))
            return false;
        // Key and translation share one copy when they are equal, so "=" for "OK" stores three
        // bytes, not six.
        const char* storedKey = storeString(key);
        const char* storedText = strcmp(text, key) == 0 ? storedKey : storeString(text);
        table->add(Table::Association(ConstString(storedKey, probe.length),
                                      ConstString(storedText, int32_t(strlen(storedText)))));
        return true;
    }
    // The current language is another one here, as the branch above returns in every case. The
    // English text is kept for keys that have no translation; one equal to its key needs no entry,
    // since translate gives the key back anyway.
    if (strcmp(code, kBuiltInLanguage) == 0 && strcmp(text, key) != 0) {
        const char* storedKey = storeString(key);
        englishTexts.push_back({ storedKey, storeString(text) });
        return true;
    }
    return false;
}

bool UTranslator::parseText(const char* text, int32_t length, bool addLanguages)
{
    DictionnaryParser parser(this, text, length, addLanguages);
    return parser.parse();
}

const char* UTranslator::checkText(const char* text, int32_t length, CmBuffer& report)
{
    // With no translator behind it the parser has nowhere to store entries.
    DictionnaryParser parser(nullptr, text, length, false);
    if (parser.parse())
        return nullptr;
    parser.describeError(report);
    return parser.getFailurePosition();
}

int32_t UTranslator::loadText(const char* text, int32_t length, int32_t* result)
{
    if (result)
        *result = 0;
    return parseText(text, length, false) ? kResultOk : kResultFalse;
}

bool UTranslator::loadFile(FPath* path, bool addLanguages)
{
    if (!path || !gFileSystem)
        return false;
    FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
    if (!stream)
        return false;
    const int64_t size = gFileSystem->getStreamSize(stream);
    std::vector<char> bytes;
    // An empty file counts as a failure. The upper limit also keeps the size within the 32-bit
    // length handed to the parser.
    bool read = size > 0 && size <= kMaxDictionarySize;
    if (read) {
        bytes.resize(size_t(size));
        read = stream->readRaw(bytes.data(), size) == size;
    }
    // Closed whether or not the read succeeded. The bytes can go when this method returns, because
    // addString and addLanguage copy what they keep into the pool.
    gFileSystem->closeStream(stream);
    return read && parseText(bytes.data(), int32_t(size), addLanguages);
}

bool UTranslator::loadResource(const char* bundle, const char* name, bool addLanguages)
{
    if (!isPlainResourceName(name))
        return false;
    FNPath* path = nullptr;
    if (bundle) {
        std::unique_ptr<platform::bundle::Bundle> b = platform::bundle::Bundle::create(bundle);
        if (b)
            path = new FNPath((b->resourcesPath() + "/" + name).c_str(), FPath::kFile);
    } else {
        path = newContentsPath("Resources", name);
    }
    if (!path)
        return false;
    bool loaded = loadFile(path, addLanguages);
    path->release();
    return loaded;
}

int32_t UTranslator::loadBundleDictionary(const char* bundle, const char* resourceName, const char* dictionaryName)
{
    // Without a dictionary name nothing is remembered, and the resource is read at every call.
    if (dictionaryName)
        for (const std::string& loaded : loadedDictionaries)
            if (loaded == dictionaryName)
                return kResultOk;
    if (!loadResource(bundle, resourceName, false))
        return kResultFalse;
    // Noted only after a successful load, so a dictionary that failed can be tried again.
    if (dictionaryName)
        loadedDictionaries.emplace_back(dictionaryName);
    return kResultOk;
}

void UTranslator::readLanguageChoice(FStream* stream)
{
    // The buffer starts as zeros, so a file with a single byte leaves the second one zero and the
    // system language is taken. A file holding "de" and a line end gives "de", as reading stops
    // after two bytes.
    memset(codeBuffer, 0, sizeof(codeBuffer));
    if (!stream || stream->readRaw(codeBuffer, 1) != 1 || stream->readRaw(codeBuffer + 1, 1) != 1)
        codeBuffer[0] = 0;
    codeBuffer[2] = 0;
    currentLanguage = codeBuffer[0] && codeBuffer[1] ? codeBuffer : systemLanguageCode();
}

void UTranslator::readLanguageChoice()
{
    // The stream refers to the path until it is closed.
    FNPath path(kLanguageFile, FNPath::kPreferencesFolder, FPath::kFile);
    FStream* stream = gFileSystem ? gFileSystem->openRead(&path, kFileOpenRead) : nullptr;
    // Called for a null stream as well: that is how a missing file leads to the system language.
    readLanguageChoice(stream);
    if (stream)
        gFileSystem->closeStream(stream);
}

void UTranslator::loadDictionary()
{
    readLanguageChoice();
    bool loaded = false;
    if (FNPath* path = newContentsPath(nullptr, kDictionaryFile)) {
        loaded = loadFile(path, true);
        path->release();
    }
    // Entries the first file stored before it failed are still there; for a key already in the
    // table, the resource's translation is refused.
    if (!loaded)
        loadResource(nullptr, kDictionaryFile, true);
    applyLanguage();
}

void UTranslator::applyLanguage()
{
    const char* code = getLanguageCode();
    bool listed = false;
    for (const Pair& language : languages)
        listed = listed || strncmp(language.first, code, 2) == 0;
    // With "fr" chosen and only "us" and "de" listed, the table goes and "us" becomes current.
    // Lookups then find just the English replacements, and addString adds no more translations.
    if (!listed) {
        delete table;
        table = nullptr;
        currentLanguage = kBuiltInLanguage;
    }
    LanguageSupport::setLanguage(LanguageSupport::findLanguageByCode(getLanguageCode()));
}

bool UTranslator::writeLanguageChoice(const char* code)
{
    FNPath path(kLanguageFile, FNPath::kPreferencesFolder, FPath::kFile, nullptr, true);
    FTypes::String target = path.getNativePath();
    FNPath* temp = nullptr;
    FFileStream* stream = target.isEmpty() ? nullptr : openSaveStream(target.text(), temp);
    if (!stream)
        return false;
    // At most two bytes are written, as many as readLanguageChoice takes back.
    const int64_t n = int64_t(strnlen(code, 2));
    bool written = stream->writeRaw(code, n) == n;
    return finishSaveStream(stream, temp, target.text(), written);
}

void UTranslator::selectLanguage(int32_t index)
{
    const char* code = getLanguageCodeAt(index);
    // An index outside the list and the language already in use both end here, with nothing
    // written and no alert.
    if (!code || strcmp(code, getLanguageCode()) == 0)
        return;
    writeLanguageChoice(code);
    // Said even when the choice could not be written: the switch needs a new start either way.
    platform::dialogs::showAlert(translate(kRestartNote));
}
