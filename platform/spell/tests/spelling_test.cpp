/*
 * Tries the checker on a word list written for the test and on the installed English dictionary,
 * then localeLanguage on values put in the environment. The locale test changes variables the
 * whole process shares, so it saves them first and puts them back at the end.
 */
#include "platform/spell/spelling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using platform::spell::Checker;

namespace {

bool spellingHas(const std::vector<std::string>& list, const std::string& word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

} // namespace

TEST(Spelling, AWordListKnowsItsWordsAndSuggestsThem)
{
    // A writable array, as mkdtemp puts the folder's real name over the Xs in place.
    char pattern[] = "/tmp/spellingXXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string list = folder + "/words.txt";
    // The temporary stream closes at the end of this statement, so the words are in the file
    // before the checker opens it.
    std::ofstream(list) << "sampler\nloop\nkeyzone\n";
    std::unique_ptr<Checker> checker = Checker::forWordList(list);
    ASSERT_NE(checker, nullptr);
    EXPECT_TRUE(checker->check("sampler"));
    EXPECT_TRUE(checker->check("keyzone"));
    EXPECT_TRUE(checker->check(""));
    EXPECT_FALSE(checker->check("samplr"));
    EXPECT_TRUE(spellingHas(checker->suggest("samplr", 5), "sampler"));
    EXPECT_TRUE(checker->suggest("samplr", 0).empty());
    // Lets go of the dictionary before its file is removed.
    checker.reset();
    std::filesystem::remove_all(folder);
}

// Debian's American English dictionary (hunspell-en-us), when installed.
TEST(Spelling, TheDesktopsEnglishDictionaryChecksAndCorrects)
{
    std::unique_ptr<Checker> checker = Checker::forLanguage("en_US");
    // The skip returns from the test, so the null checks at its end run only where the dictionary
    // is installed.
    if (!checker)
        GTEST_SKIP() << "no en_US dictionary (hunspell-en-us) is installed";
    EXPECT_TRUE(checker->check("piano"));
    EXPECT_FALSE(checker->check("pianno"));
    const std::vector<std::string> found = checker->suggest("pianno", 5);
    EXPECT_LE(found.size(), 5u);
    EXPECT_TRUE(spellingHas(found, "piano"));
    EXPECT_EQ(Checker::forLanguage("xx_NOWHERE"), nullptr);
    EXPECT_EQ(Checker::forLanguage(""), nullptr);
}

TEST(Spelling, TheLocalesLanguageTagLeavesOutTheCodesetAndTheModifier)
{
    const char* kept[] = { std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG") };
    // The values are copied before the first change, since setenv and unsetenv may invalidate the
    // pointers getenv gave. Afterwards kept serves only to tell a variable that was set from one
    // that was not.
    const std::string saved[] = { kept[0] ? kept[0] : "", kept[1] ? kept[1] : "", kept[2] ? kept[2] : "" };
    // With these two gone, the case with an empty LC_ALL finds no value at all and reaches the
    // fallback.
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    struct Case
    {
        const char* all;
        const char* tag;
    };
    for (const Case& c : { Case { "de_DE.UTF-8", "de_DE" }, Case { "fr_FR@euro", "fr_FR" }, Case { "C", "en_US" },
                           Case { "POSIX", "en_US" }, Case { "", "en_US" } }) {
        setenv("LC_ALL", c.all, 1);
        EXPECT_EQ(Checker::localeLanguage(), c.tag) << c.all;
    }
    const char* names[] = { "LC_ALL", "LC_MESSAGES", "LANG" };
    for (int i = 0; i < 3; ++i) {
        if (kept[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}
