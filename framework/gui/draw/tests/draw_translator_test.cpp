/*
 * Writes dictionaries and language files into a private folder and checks which texts UTranslator
 * answers, which language it settles on and what it writes back. Most tests store a language code
 * with chooseLanguage, put a translation.xml into the test bundle, call loadDictionary and then
 * ask translate or findKey. The code must be stored before the dictionary is loaded, because
 * loading reads the choice and settles the language by it. The current language, gTranslator, the
 * literal translator, the bundle folder and the dialog script are global, so the fixture sets or
 * restores them around the tests.
 */
#include "framework/base/cmbuffer.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/ulanguage.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/furlhttphandler.h"
#include "framework/files/tests/archive_test_support.h"
#include "framework/gui/draw/utranslator.h"
#include "platform/bundle/image.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/folders.h"
#include "platform/fs/tests/savemode_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Asked = platform::dialogs::script::Asked;

// Our own German dictionary, in code page 1252 as dictionaries are written.
const char kGerman[] = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                       "<!-- Test dictionary of the translator tests -->\r\n"
                       "<LanguageTable>\r\n"
                       "  <language key=\"us\">American English</language>\r\n"
                       "  <language key=\"de\">Deutsch</language>\r\n"
                       "  <language key=\"fr\">Fran\xE7" "ais</language>\r\n"
                       "</LanguageTable>\r\n"
                       "<StringTable>\r\n"
                       "  <String Key=\"Cancel\"><de>Abbrechen</de><fr>Annuler</fr></String>\r\n"
                       "  <String Key=\"Cancel\"><de>Nicht abbrechen</de></String>\r\n"
                       "  <String Key=\"Quit\"><us>Exit</us></String>\r\n"
                       "  <String Key=\"Delete\"><us>Remove</us><de>L\xF6schen</de></String>\r\n"
                       "  <String Key=\"Authentication needed\"><de>Anmeldung erforderlich</de></String>\r\n"
                       "  <String Key=\"Resource File Error: Compression not supported!\">"
                       "<de>Ressourcendatei: Kompression nicht unterst\xFCtzt!</de></String>\r\n"
                       "  <String Key=\"Choose a Folder\"><de>Ordner w\xE4hlen</de></String>\r\n"
                       "  <String Key=\"You must restart the application for the language switch to take effect.\">"
                       "<de>Die neue Sprache gilt nach einem Neustart.</de></String>\r\n"
                       "</StringTable>\r\n";

// A private home, a bundle of our own, English system texts and a
// translator of the test's own in gTranslator.
class Translation : public FilesTestFolder
{
protected:
    // The base class comes first because it provides the folder that makeFolder and at work in.
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        for (const char* name : kLocaleVariables) {
            const char* value = getenv(name);
            // Stores whether the variable existed beside its value, as an unset variable and an
            // empty one must be restored differently.
            savedLocale.emplace_back(value ? value : "", value != nullptr);
            unsetenv(name);
        }
        setenv("LANG", "en_US.UTF-8", 1);
        // Must follow the changes to the environment, so that the system language is worked out
        // anew from them.
        LanguageSupport::reset();
        makeFolder("App.bundle");
        makeFolder("App.bundle/Contents");
        makeFolder("App.bundle/Contents/Resources");
        platform::bundle::setContentsFolderOverride(at("App.bundle/Contents"));
        savedTranslator = gTranslator;
        gTranslator = &translator;
        platform::dialogs::script::reset();
    }

    void TearDown() override
    {
        // The test's translator is a member and dies with the fixture, so the global pointer must
        // leave it here.
        gTranslator = savedTranslator;
        // Undoes setLiteralTranslator(nullptr), in case the test left the literals without a
        // translator.
        installLiteralTranslator();
        platform::dialogs::script::reset();
        platform::bundle::setContentsFolderOverride("");
        // savedLocale was filled in the order of kLocaleVariables, so the same index finds the
        // name belonging to a value.
        for (size_t i = 0; i < savedLocale.size(); ++i) {
            if (savedLocale[i].second)
                setenv(kLocaleVariables[i], savedLocale[i].first.c_str(), 1);
            else
                unsetenv(kLocaleVariables[i]);
        }
        // Again after the environment, or the next test would start with this one's language.
        LanguageSupport::reset();
        FilesTestFolder::TearDown();
    }

    std::string languageFile() const { return platform::fs::preferencesFolder(true) + "/lang.cfg"; }

    void chooseLanguage(const std::string& bytes) const
    {
        // Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is
        // closed and complete when the statement ends.
        std::ofstream(languageFile(), std::ios::binary) << bytes;
    }

    // A missing file reads as an empty string, the same as an empty file.
    std::string readLanguageFile() const
    {
        std::ifstream f(languageFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Messages of the alerts in the order they were shown; other recorded dialogs are left out.
    std::vector<std::string> alerts() const
    {
        std::vector<std::string> texts;
        for (const Asked& a : platform::dialogs::script::asked())
            if (a.what == Asked::What::Alert)
                texts.push_back(a.alert.message);
        return texts;
    }

    static constexpr const char* kLocaleVariables[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };
    std::vector<std::pair<std::string, bool>> savedLocale;
    UTranslator translator;
    UTranslator* savedTranslator = nullptr;
};

TEST_F(Translation, TheLanguageFileHoldsTwoCharacters)
{
    setenv("LANGUAGE", "sv", 1); // the system speaks Swedish
    LanguageSupport::reset();
    // The first two characters count and the rest is ignored, so "fr-CA" gives fr. One character,
    // none, or a zero as the second gives the system's language. The last case states its length
    // because the literal would otherwise end at its zero.
    struct
    {
        std::string bytes;
        const char* code;
    } cases[] = {
        { "de\n", "de" }, { "de", "de" }, { "fr-CA", "fr" }, { "d", "sv" }, { "", "sv" }, { std::string("d\0", 2), "sv" },
    };
    for (const auto& c : cases) {
        chooseLanguage(c.bytes);
        UTranslator fresh;
        fresh.readLanguageChoice();
        EXPECT_STREQ(fresh.getLanguageCode(), c.code) << c.bytes;
    }
    // A missing file falls back to the system's language just as a short one does.
    std::remove(languageFile().c_str());
    translator.readLanguageChoice();
    EXPECT_STREQ(translator.getLanguageCode(), "sv");
    char code[4] = "xx";
    EXPECT_EQ(translator.getLanguage(code), 0);
    EXPECT_STREQ(code, "sv");
    // The caller may pass null when it does not want the code; that still counts as success.
    EXPECT_EQ(translator.getLanguage(nullptr), 0);
}

TEST_F(Translation, GermanIsChosenAndTheBundleFileComesFirst)
{
    chooseLanguage("de\n");
    writeFile("App.bundle/Contents/translation.xml", kGerman);
    writeFile("App.bundle/Contents/Resources/translation.xml",
              "<StringTable><String Key=\"Cancel\"><de>Falsch</de></String></StringTable>");
    // Both files hold "Cancel" with different German texts, so the answer shows which of them was
    // used.
    translator.loadDictionary();
    EXPECT_STREQ(translator.getLanguageCode(), "de");
    // The index follows the language table: us is 0, de is 1 and fr is 2.
    EXPECT_EQ(LanguageSupport::getSystemLanguage(), 1);
    EXPECT_STREQ(translator.translate("Cancel"), "Abbrechen"); // the second entry did not replace it
    // Dictionary text is converted from code page 1252 to Mac Roman: the o umlaut is F6 in the
    // file and 9A in the answer.
    EXPECT_STREQ(translator.translate("Delete"), "L\x9A" "schen");
    EXPECT_STREQ(translator.translate("Quit"), "Exit"); // missing in German, English text of its own
    const char* unknown = "Open";
    // Compares pointers: an unknown text comes back as the caller's own pointer and not as a copy,
    // so it lives no longer than the caller's text.
    EXPECT_EQ(translator.translate(unknown), unknown);
    EXPECT_EQ(translator.translate(nullptr), nullptr);
    EXPECT_STREQ(translator.findKey("Abbrechen"), "Cancel");
    EXPECT_EQ(translator.findKey("Exit"), nullptr); // the English list is not searched beside a table
    ASSERT_EQ(translator.getLanguageCount(), 3);
    EXPECT_STREQ(translator.getLanguageName(2), "Fran\x8D" "ais");
    EXPECT_EQ(translator.getLanguageIndex(), 1);
}

TEST_F(Translation, TheResourceIsReadWhenTheBundleFileIsMissingOrInvalid)
{
    chooseLanguage("de");
    // The table is never closed, which makes the file invalid, but its one entry is complete
    // before the text ends.
    writeFile("App.bundle/Contents/translation.xml", "<StringTable><String Key=\"Cancel\"><de>Weg</de>");
    writeFile("App.bundle/Contents/Resources/translation.xml", kGerman);
    translator.loadDictionary();
    // The broken file's entry was stored first and stays.
    EXPECT_STREQ(translator.translate("Cancel"), "Weg");
    // This text is in the resource alone, so the resource was read after the bundle file failed.
    EXPECT_STREQ(translator.translate("Authentication needed"), "Anmeldung erforderlich");

    // Neither file nor resource: every text is English.
    std::remove(at("App.bundle/Contents/translation.xml").c_str());
    std::remove(at("App.bundle/Contents/Resources/translation.xml").c_str());
    // A new translator is needed because the first one keeps the entries it has loaded.
    UTranslator empty;
    empty.loadDictionary();
    // The language file still says de, but without a dictionary that choice is dropped.
    EXPECT_STREQ(empty.getLanguageCode(), "us");
    EXPECT_STREQ(empty.translate("Cancel"), "Cancel");
    EXPECT_EQ(empty.getLanguageCount(), 0);
}

TEST_F(Translation, AnUnlistedLanguageFallsBackToEnglish)
{
    chooseLanguage("fr");
    // The entry has a French text, but the language table does not list fr, and the table decides.
    writeFile("App.bundle/Contents/translation.xml",
              "<LanguageTable><language key=\"us\">American English</language>"
              "<language key=\"de\">Deutsch</language></LanguageTable>\n"
              "<StringTable><String Key=\"Quit\"><us>Exit</us><fr>Quitter</fr></String></StringTable>");
    translator.loadDictionary();
    EXPECT_STREQ(translator.getLanguageCode(), "us");
    EXPECT_FALSE(translator.hasTranslationTable());
    EXPECT_EQ(LanguageSupport::getSystemLanguage(), 0);
    EXPECT_STREQ(translator.translate("Quit"), "Exit"); // the English list still answers
    EXPECT_STREQ(translator.findKey("Exit"), "Quit");
    EXPECT_EQ(translator.getLanguageIndex(), 0);

    const std::string later = "<StringTable><String Key=\"Save\"><us>Store</us></String></StringTable>";
    // The later text is valid and parses, yet its English entry has no effect: "Save" is answered
    // with its key, while "Quit" from the main dictionary had its own English text.
    EXPECT_TRUE(translator.parseText(later.data(), int32_t(later.size()), false));
    EXPECT_STREQ(translator.translate("Save"), "Save");
}

TEST_F(Translation, ALiteralKeepsItsFirstTranslation)
{
    ULiteral close { "Close" };
    // No dictionary is loaded yet, so the key itself becomes the translation, and the literal is
    // marked as done with it.
    EXPECT_STREQ(translateLiteral(close), "Close");
    EXPECT_TRUE(close.translated);
    LanguageSupport::setLanguage(1);
    const std::string later = "<StringTable><String Key=\"Close\"><de>Schlie\xDF" "en</de></String></StringTable>";
    ASSERT_TRUE(translator.parseText(later.data(), int32_t(later.size()), false));
    EXPECT_STREQ(translator.translate("Close"), "Schlie\xA7" "en");
    // The table now has a German text, as the line before shows, but a literal that is marked is
    // not looked up again.
    EXPECT_STREQ(translateLiteral(close), "Close");

    // A second literal with the same text has a state of its own and gets the German text.
    ULiteral save { "Close" };
    EXPECT_STREQ(translateLiteral(save), "Schlie\xA7" "en");

    // Empty and null texts both answer an empty string and are never marked as translated, however
    // often they are asked.
    for (const char* text : { "", static_cast<const char*>(nullptr) }) {
        ULiteral empty { text };
        EXPECT_STREQ(translateLiteral(empty), "");
        EXPECT_FALSE(empty.translated);
        EXPECT_STREQ(translateLiteral(empty), "");
        EXPECT_FALSE(empty.translated);
    }
}

TEST_F(Translation, TranslateIntoCutsToTheBuffer)
{
    char buffer[8] = "XXXXXXX";
    // The size includes the closing zero, so 1 has room for the zero alone and the next byte must
    // stay untouched.
    EXPECT_EQ(translator.translateInto("Cancel", buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'X');
    // Three characters and the zero fill the 4 bytes. A cut text still counts as success.
    EXPECT_EQ(translator.translateInto("Cancel", buffer, 4), 0);
    EXPECT_STREQ(buffer, "Can");
    EXPECT_EQ(translator.translateInto("OK", buffer, 8), 0);
    EXPECT_STREQ(buffer, "OK");
    // A null text, a null buffer and a size of 0 are refused with 2.
    EXPECT_EQ(translator.translateInto(nullptr, buffer, 8), 2);
    EXPECT_EQ(translator.translateInto("OK", nullptr, 8), 2);
    EXPECT_EQ(translator.translateInto("OK", buffer, 0), 2);
}

TEST_F(Translation, CheckTextReportsWhereADictionaryBreaks)
{
    const std::string broken = "<StringTable>\r\n<!-- never closed\r\n";
    CmBuffer report;
    const char* at = translator.checkText(broken.data(), int32_t(broken.size()), report);
    // The comment never closes, so the parser runs to the end, and that is the position it
    // reports.
    EXPECT_EQ(at, broken.data() + broken.size());
    const std::string text(reinterpret_cast<const char*>(report.getData()));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // report begins with the message.
    EXPECT_EQ(text.rfind("Non closed comment\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("<!-- never closed\r\n  <====== HERE ======  "), std::string::npos) << text;

    // A sound dictionary has no breaking point, and null says so.
    EXPECT_EQ(translator.checkText(kGerman, int32_t(strlen(kGerman)), report), nullptr);
    EXPECT_EQ(translator.getLanguageCount(), 0); // checking stores nothing
}

// The language file is one of the user's files: the mode new files get, or
// the one of the file it replaces.
TEST_F(Translation, TheLanguageFileHasTheModeOfANewFileOrKeepsItsOwn)
{
    chooseLanguage("de");
    writeFile("App.bundle/Contents/translation.xml", kGerman);
    translator.loadDictionary();
    // Rounds switch between index 0 and 2, us and fr. Index 1 is the current language, and
    // selecting it would write nothing.
    savemode::expectSaveModes(languageFile(), [&](int round) {
        translator.selectLanguage(round % 2 ? 0 : 2);
        return std::ifstream(languageFile()).good();
    });
}

TEST_F(Translation, SelectingALanguageWritesItForTheNextStart)
{
    chooseLanguage("de");
    writeFile("App.bundle/Contents/translation.xml", kGerman);
    translator.loadDictionary();
    translator.selectLanguage(2);
    // Two characters without a line end, a form that readLanguageChoice accepts.
    EXPECT_EQ(readLanguageFile(), "fr");
    // The choice counts from the next start on, so the message and the texts below are still in
    // the old language.
    EXPECT_EQ(alerts(), (std::vector<std::string> { "Die neue Sprache gilt nach einem Neustart." }));
    EXPECT_STREQ(translator.getLanguageCode(), "de");
    EXPECT_STREQ(translator.translate("Cancel"), "Abbrechen");

    // The current language, or no language at that index: nothing happens.
    platform::dialogs::script::reset();
    // de is the current language at index 1, and 7 lies beyond the three that are listed.
    translator.selectLanguage(1);
    translator.selectLanguage(7);
    EXPECT_EQ(readLanguageFile(), "fr");
    EXPECT_TRUE(alerts().empty());

    // Without languages nothing is written.
    std::remove(languageFile().c_str());
    UTranslator bare;
    bare.selectLanguage(0);
    EXPECT_FALSE(std::ifstream(languageFile()).good());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(Translation, TheFloorsTextsAreGermanOnceTheTranslatorIsInstalled)
{
    chooseLanguage("de");
    writeFile("App.bundle/Contents/translation.xml", kGerman);
    translator.loadDictionary();
    // The archive's failure has to raise an alert, which is the first of the three texts collected
    // below.
    FResourceArchive::setReportErrors(true);

    // An archive compressed by an engine that cannot be made, and the login
    // prompt of a server that asks for a name.
    ResourceBytes bytes;
    bytes.footer("0123456789ABCDEF0123456789ABCDEF", 0, 0, 48, "KRF2");
    writeFile("packed.krf", std::string(bytes.bytes.begin(), bytes.bytes.end()));
    // Makes three parts of the program show a text and collects them in order: the alert of the
    // archive, the title of the login prompt and the title of the folder dialog.
    auto ask = [&] {
        // Clears the record, so that a second run does not also return the texts of the first.
        platform::dialogs::script::reset();
        FNPath archivePath = path("packed.krf");
        auto* archive = new FResourceArchive(&archivePath);
        EXPECT_FALSE(archive->open());
        archive->release();
        // The answer must be waiting before the prompt is raised, since no user is there to close
        // it.
        platform::dialogs::script::answerCancel();
        FUrlHttpHandler handler;
        auto* message = new FMessage("authenticate WWW");
        handler.receiveMessage(message);
        message->release();
        platform::dialogs::script::answerCancel();
        gFileSystem->chooseFolder("Choose a Folder", nullptr);
        std::vector<std::string> texts;
        for (const Asked& a : platform::dialogs::script::asked())
            texts.push_back(a.what == Asked::What::Alert ? a.alert.message
                            : a.what == Asked::What::Login ? a.loginTitle
                                                           : a.file.title);
        return texts;
    };

    // Without a literal translator the texts come out as written in the code, although German is
    // already loaded.
    setLiteralTranslator(nullptr);
    EXPECT_EQ(ask(), (std::vector<std::string> { "Resource File Error: Compression not supported!",
                                                 "Authentication needed", "Choose a Folder" }));
    installLiteralTranslator();
    // The German answers also show that nothing from the run before was kept as a final
    // translation.
    EXPECT_EQ(ask(), (std::vector<std::string> { "Ressourcendatei: Kompression nicht unterst\x9Ftzt!",
                                                 "Anmeldung erforderlich", "Ordner w\x8Ahlen" }));
}

TEST_F(Translation, ComponentsReachTheTranslatorAndItsBundleDictionaries)
{
    runStartupRegistrations();
    // Both interface ids must give the test's translator itself and not a new object. The casts
    // lead to the FUnknown base by way of ITranslator, so that the same address is compared.
    for (const FUID& id : { ITranslator::iid, ITranslator::iid2 })
        EXPECT_EQ(FHostClasses::createInstance(id), static_cast<FUnknown*>(static_cast<ITranslator*>(gTranslator)));

    // Set directly, because this test loads no main dictionary that would choose German.
    LanguageSupport::setLanguage(1);
    makeFolder("Plug.bundle");
    makeFolder("Plug.bundle/Contents");
    makeFolder("Plug.bundle/Contents/Resources");
    writeFile("Plug.bundle/Contents/Resources/plug.xml", kGerman);
    writeFile("Plug.bundle/Contents/Resources/broken.xml", "<StringTable>");
    writeFile("Plug.bundle/Contents/Resources/empty.xml", "");
    writeFile("secret.xml", kGerman);
    const std::string bundle = at("Plug.bundle");
    EXPECT_EQ(translator.loadBundleDictionary(bundle.c_str(), "plug.xml", "Plug"), 0);
    EXPECT_STREQ(translator.translate("Cancel"), "Abbrechen");
    EXPECT_EQ(translator.getLanguageCount(), 0); // components add no languages
    // A dictionary that is broken, empty or missing answers 1.
    for (const char* name : { "broken.xml", "empty.xml", "missing.xml", "../../secret.xml", "..", "" })
        EXPECT_EQ(translator.loadBundleDictionary(bundle.c_str(), name, nullptr), 1) << name;
    // A dictionary loaded under its name is not loaded again.
    std::remove(at("Plug.bundle/Contents/Resources/plug.xml").c_str());
    // The file is gone, so this success can only come from remembering the name "Plug". Under the
    // name "Other" the file has to be read, and that fails.
    EXPECT_EQ(translator.loadBundleDictionary(bundle.c_str(), "plug.xml", "Plug"), 0);
    EXPECT_EQ(translator.loadBundleDictionary(bundle.c_str(), "plug.xml", "Other"), 1);

    // Starts at a value that is no success, so that the 0 below proves it was written.
    int32_t result = 7;
    const std::string text = "<StringTable><String Key=\"OK\"><de>Gut</de></String></StringTable>";
    EXPECT_EQ(translator.loadText(text.data(), int32_t(text.size()), &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(translator.translate("OK"), "Gut");
    // The result pointer may be null; the unfinished tag is then reported by the return value
    // alone.
    EXPECT_EQ(translator.loadText("<x", 2, nullptr), 1);
}

} // namespace
