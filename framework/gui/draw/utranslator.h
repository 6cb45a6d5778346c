#pragma once
#include "framework/core/funknown.h"
#include "framework/core/utranslator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CmBuffer;
class FPath;
class FStream;
struct ConstString;
template <class K, class V> class CmTHashDictionary;

// A fixed English text, translated the first time it is shown; afterwards
// the cell holds the translation and showing it reads one flag. Cells are
// static and are touched on the main thread only.
struct ULiteral
{
    constexpr explicit ULiteral(const char* english)
        : text(english)
    {
    }

    const char* text;
    bool translated = false;
};

// The cell's text, translated once by gTranslator. An empty cell answers ""
// and stays unmarked.
const char* translateLiteral(ULiteral& cell);

// The translator as components reach it through the host classes.
class ITranslator : public FUnknown
{
public:
    // Parses a dictionary text without adding languages; *result (when given)
    // becomes 0. 0 when the text was read, 1 otherwise.
    virtual int32_t loadText(const char* text, int32_t length, int32_t* result) = 0;
    // Not implemented: answers 3.
    virtual int32_t reserved() = 0;
    // The current language code with its zero (3 bytes at most); 0, also for a null buffer.
    virtual int32_t getLanguage(char* buffer) = 0;
    // translate(text) into the buffer, cut to size - 1 characters and a zero;
    // 2 for a null text or buffer or a size below 1, else 0.
    virtual int32_t translateInto(const char* text, char* buffer, int32_t size) = 0;
    // The translation, the English text of the "us" entries, or the text
    // itself (the same pointer); null for null.
    virtual const char* translate(const char* text) = 0;
    // Loads the dictionary that is the named resource of a bundle (its folder;
    // null: the program's own) without adding languages. A dictionary name
    // already loaded answers 0 at once. 0 when loaded, 1 when the resource is
    // missing, empty or invalid.
    virtual int32_t loadBundleDictionary(const char* bundle, const char* resourceName, const char* dictionaryName) = 0;

    static constexpr FUID iid { 0x739A30DB, 0x22644812, 0x8FE9297A, 0x89EEF4FC };
    static constexpr FUID iid2 { 0xBAA3B8AD, 0x4C64430A, 0x96965596, 0xF49206ED };

protected:
    ~ITranslator() = default;
};

// The translator of the program's user-interface texts: the languages the
// dictionaries list, the translations into the chosen language ("lang.cfg"
// in the preferences folder, else the system's), and English texts that
// replace a literal in every language. Keys and texts are copied once into a
// pool of blocks that lives as long as the translator; nothing is freed
// before. One instance in static storage (gTranslator); it counts no
// references. Filled and read on the main thread, without locks.
class UTranslator : public ITranslator
{
public:
    static constexpr int32_t kBucketCount = 2048;
    static constexpr int32_t kPoolBlockSize = 40960;
    // A dictionary file is read whole; larger ones are refused.
    static constexpr int64_t kMaxDictionarySize = 16 * 1024 * 1024;
    static constexpr const char* kLanguageFile = "lang.cfg";
    static constexpr const char* kDictionaryFile = "translation.xml";
    static constexpr const char* kBuiltInLanguage = "us";

    UTranslator();
    virtual ~UTranslator();
    UTranslator(const UTranslator&) = delete;
    UTranslator& operator=(const UTranslator&) = delete;

    int32_t queryInterface(const FUID& id, void** obj) override;
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }

    int32_t loadText(const char* text, int32_t length, int32_t* result) override;
    int32_t reserved() override { return 3; }
    int32_t getLanguage(char* buffer) override;
    int32_t translateInto(const char* text, char* buffer, int32_t size) override;
    const char* translate(const char* text) override;
    int32_t loadBundleDictionary(const char* bundle, const char* resourceName, const char* dictionaryName) override;

    // The start-up load: the language choice, "translation.xml" in the
    // bundle's Contents folder or else among its resources, then applyLanguage.
    void loadDictionary();
    // Parses a dictionary into the translator; entries stored before a
    // failure stay.
    bool parseText(const char* text, int32_t length, bool addLanguages);
    // Validates without storing: null when the text is valid, else where it
    // failed, with the parser's report written into the buffer.
    const char* checkText(const char* text, int32_t length, CmBuffer& report);
    bool loadFile(FPath* path, bool addLanguages);
    // The named file of a bundle's Contents/Resources folder (null bundle:
    // the program's own). Names that would leave that folder are refused.
    bool loadResource(const char* bundle, const char* name, bool addLanguages);

    // "lang.cfg"'s first two bytes become the current language when both are
    // there and not zero; otherwise the system language counts.
    void readLanguageChoice();
    void readLanguageChoice(FStream* stream);
    // Falls back to "us" without translations when the current language is
    // not listed, and makes the language support's language the current one.
    void applyLanguage();
    // Stores the language at the index as the choice of the next start and
    // tells the user to restart; the current language stays.
    void selectLanguage(int32_t index);

    // The key whose translation is the text; null when none.
    const char* findKey(const char* text) const;
    // The current code, or the system language's while none is chosen.
    const char* getLanguageCode() const;
    int32_t getLanguageCount() const { return int32_t(languages.size()); }
    const char* getLanguageName(int32_t index) const;
    const char* getLanguageCodeAt(int32_t index) const;
    // The current code's place in the language list; 0 when not there.
    int32_t getLanguageIndex() const;
    bool hasTranslationTable() const { return table != nullptr; }

    // What the dictionary parser hands over.
    bool addLanguage(const char* code, const char* name);
    bool addString(const char* key, const char* code, const char* text);

    // The bucket of a key: at most its first 30 characters, taken as signed bytes.
    static int32_t hashKey(const char* key, int32_t bucketCount);
    // A copy in the pool, kept until the translator goes.
    const char* storeString(const char* text);

private:
    using Table = CmTHashDictionary<ConstString, ConstString>;
    struct Pair
    {
        const char* first;
        const char* second;
    };
    struct PoolBlock
    {
        std::unique_ptr<char[]> bytes;
        size_t size;
        size_t used;
    };

    bool writeLanguageChoice(const char* code);

    std::vector<Pair> languages; // {code, display name}
    Table* table;
    std::vector<Pair> englishTexts; // {key, English text}
    const char* currentLanguage = nullptr;
    char codeBuffer[4] = {};
    std::vector<PoolBlock> pool;
    std::vector<std::string> loadedDictionaries;
};

// The one translator; tests may point it at one of their own.
extern UTranslator* gTranslator;

// Makes gTranslator the translator of translateLiteral(const char*), the
// texts of the layers below. Done when the program loads; null (in
// setLiteralTranslator) takes it away again.
void installLiteralTranslator();

// Shared cells of the texts alerts and dialogs show.
extern ULiteral gLiteralYes;
extern ULiteral gLiteralNo;
extern ULiteral gLiteralCancel;
extern ULiteral gLiteralOK;
extern ULiteral gLiteralContinue;
extern ULiteral gLiteralSave;
extern ULiteral gLiteralApply;
extern ULiteral gLiteralReset;
extern ULiteral gLiteralReplace;
extern ULiteral gLiteralDelete;
extern ULiteral gLiteralRemove;
extern ULiteral gLiteralSelectAll;
extern ULiteral gLiteralSelectNone;
