/*
 * Tests NamedSemaphore on real system semaphores, with creator and opener as separate objects in
 * one process. The cases cover the shared count, the access mode, who removes the name, and names
 * that are refused. Names made for a case carry the process id, so test runs side by side do not
 * meet, and creators remove theirs when they are destroyed.
 */
#include "platform/thread/namedsemaphore.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::thread::NamedSemaphore;

namespace {

std::string uniqueSemaphoreName(const char* what)
{
    return std::string("brisel-test-") + what + "-" + std::to_string(getpid());
}

bool semaphoreFileMode(const std::string& name, mode_t& mode)
{
    struct stat st {};
    // glibc on Linux keeps a named semaphore as this file, with the leading slash dropped, so the
    // bare name fits here.
    if (stat(("/dev/shm/sem." + name).c_str(), &st) != 0)
        return false;
    mode = st.st_mode & 0777;
    return true;
}

} // namespace

TEST(NamedSemaphore, CreatorAndOpenerShareOneCount)
{
    const std::string name = uniqueSemaphoreName("share");
    auto made = NamedSemaphore::create(name);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isCreator());
    auto opened = NamedSemaphore::open(name);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->isCreator());
    EXPECT_FALSE(opened->tryWait()) << "starts at 0";
    made->post();
    made->post();
    EXPECT_EQ(opened->value(), 2);
    EXPECT_TRUE(opened->waitFor(1000));
    EXPECT_TRUE(opened->tryWait());
    EXPECT_FALSE(made->waitFor(1)) << "both posts were taken";
}

TEST(NamedSemaphore, MadeForTheUserOnlyAndGoneWithItsCreator)
{
    const std::string name = uniqueSemaphoreName("mode");
    auto made = NamedSemaphore::create(name);
    ASSERT_NE(made, nullptr);
    mode_t mode = 0;
    // Where the file is not found the mode goes unchecked, and the rest of the test still runs.
    if (semaphoreFileMode(name, mode)) {
        EXPECT_EQ(mode, mode_t(0600));
    }
    EXPECT_EQ(NamedSemaphore::create(name), nullptr) << "a second creator is refused";
    {
        auto opened = NamedSemaphore::open(name);
        ASSERT_NE(opened, nullptr);
    }
    EXPECT_NE(NamedSemaphore::open(name), nullptr) << "an opener's close leaves the name";
    made.reset();
    EXPECT_EQ(NamedSemaphore::open(name), nullptr) << "the creator unlinks it";
}

TEST(NamedSemaphore, OpeningAMissingNameCreatesNothing)
{
    const std::string name = uniqueSemaphoreName("missing");
    EXPECT_EQ(NamedSemaphore::open(name), nullptr);
    mode_t mode = 0;
    EXPECT_FALSE(semaphoreFileMode(name, mode));
    // A second try shows that the first did not create the name, even where the file cannot be
    // looked up.
    EXPECT_EQ(NamedSemaphore::open(name), nullptr);
}

TEST(NamedSemaphore, NamesThatSemOpenCannotTakeAreRefused)
{
    for (const std::string& bad : { std::string(), std::string("/"), std::string("a/b"), std::string(300, 'x') })
        EXPECT_EQ(NamedSemaphore::systemName(bad), "") << bad;
    EXPECT_EQ(NamedSemaphore::systemName("abc"), "/abc");
    EXPECT_EQ(NamedSemaphore::systemName("/abc"), "/abc");
    EXPECT_EQ(NamedSemaphore::create("a/b"), nullptr);
}
