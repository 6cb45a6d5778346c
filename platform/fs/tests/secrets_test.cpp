/*
 * Writes, reads and removes named secrets as files in the preferences folder, and checks the mode
 * they get and which files and names are refused. The fixture points HOME at a scratch folder
 * before each test and afterwards restores the environment and deletes the folder.
 */
#include "platform/fs/folders.h"
#include "platform/fs/secrets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// HOME in a scratch folder, so the preferences folder is ours alone.
class PlatformSecrets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brisel-secrets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* h = getenv("HOME");
        // Copied at once, since the pointer from getenv may no longer hold once setenv changes the
        // variable.
        oldHome = h ? h : "";
        const char* c = getenv("XDG_CONFIG_HOME");
        hadConfig = c != nullptr;
        oldConfig = c ? c : "";
        setenv("HOME", root.c_str(), 1);
        // By the XDG convention this variable outranks HOME, so left set it could lead the tests
        // to the user's real preferences.
        unsetenv("XDG_CONFIG_HOME");
        platform::fs::setApplicationName("SecretsTest");
    }
    void TearDown() override
    {
        setenv("HOME", oldHome.c_str(), 1);
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        // FTW_DEPTH visits a folder after its contents, as remove needs it empty, and FTW_PHYS
        // keeps the walk from following links.
        nftw(
            root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    std::string file(const char* name) const { return platform::fs::preferencesFolder(false) + "/" + name; }

    std::string root, oldHome, oldConfig;
    // Tells an unset XDG_CONFIG_HOME from an empty one, so that TearDown sets it only if it was
    // there.
    bool hadConfig = false;
};

TEST_F(PlatformSecrets, SecretIsKeptInAFileOnlyTheUserCanRead)
{
    // The byte E4 before an s is not valid UTF-8, so an equal value shows that bytes come back
    // unconverted.
    ASSERT_TRUE(platform::fs::writeSecret("Proxy", "p\xE4ss word"));
    struct stat st;
    ASSERT_EQ(stat(file("Proxy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string value;
    ASSERT_TRUE(platform::fs::readSecret("Proxy", value));
    EXPECT_EQ(value, "p\xE4ss word");
    ASSERT_TRUE(platform::fs::writeSecret("Proxy", "second"));
    ASSERT_TRUE(platform::fs::readSecret("Proxy", value));
    EXPECT_EQ(value, "second");
    EXPECT_TRUE(platform::fs::removeSecret("Proxy"));
    EXPECT_FALSE(platform::fs::readSecret("Proxy", value));
    // Removing a secret that is already gone counts as success.
    EXPECT_TRUE(platform::fs::removeSecret("Proxy"));
}

TEST_F(PlatformSecrets, OpenLinkedOversizedOrClimbingSecretsAreRefused)
{
    std::string value = "unchanged";
    ASSERT_TRUE(platform::fs::writeSecret("Open", "x"));
    chmod(file("Open").c_str(), 0644);
    EXPECT_FALSE(platform::fs::readSecret("Open", value));
    ASSERT_TRUE(platform::fs::writeSecret("Target", "y"));
    ASSERT_EQ(symlink(file("Target").c_str(), file("Link").c_str()), 0);
    EXPECT_FALSE(platform::fs::readSecret("Link", value));
    ASSERT_EQ(mkfifo(file("Fifo").c_str(), 0600), 0);
    EXPECT_FALSE(platform::fs::readSecret("Fifo", value)); // and does not hang
    {
        std::ofstream big(file("Big"));
        // One byte over the limit; the mode is set to 0600 below so that only the size can be the
        // reason for refusal.
        big << std::string(platform::fs::kMaxSecretLength + 1, 'b');
    }
    chmod(file("Big").c_str(), 0600);
    EXPECT_FALSE(platform::fs::readSecret("Big", value));
    EXPECT_FALSE(platform::fs::writeSecret("../Up", "z"));
    EXPECT_FALSE(platform::fs::readSecret("../Up", value));
    EXPECT_FALSE(platform::fs::writeSecret("", "z"));
    EXPECT_EQ(value, "unchanged");
}

} // namespace
