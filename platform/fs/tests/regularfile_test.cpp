/*
 * Checks that opening, reading and mapping by path accept regular files only, and that a folder,
 * fifo, device or missing file fails at once instead of blocking. Each test gets a scratch folder
 * of its own from the fixture, fills it under a few fixed names and leaves the removal to the
 * destructor.
 */
#include "platform/fs/regularfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

using namespace platform::fs;

namespace {

struct RegularFileFolder : ::testing::Test
{
    std::string folder;
    RegularFileFolder()
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a literal.
        char pattern[] = "/tmp/regularfileXXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~RegularFileFolder() override
    {
        // rmdir takes only an empty folder, so a test that makes another name must add it here or
        // the scratch folder stays behind. Names a test did not use just fail to unlink.
        for (const char* name : { "/file", "/fifo", "/link" })
            ::unlink((folder + name).c_str());
        ::rmdir((folder + "/dir").c_str());
        ::rmdir(folder.c_str());
    }
    std::string write(const char* name, const std::string& text)
    {
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
        ::close(fd);
        return path;
    }
};

} // namespace

TEST_F(RegularFileFolder, ARegularFileOpensBlockingWithItsStatus)
{
    const std::string path = write("/file", "twelve bytes");
    struct stat st {};
    const int fd = openRegularFile(path.c_str(), O_RDONLY, &st);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(st.st_size, 12);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block again once the file is known";
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char text[12];
    EXPECT_EQ(::read(fd, text, sizeof text), 12);
    ::close(fd);

    int64_t size = 0;
    FILE* file = openRegularFileForReading(path.c_str(), &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(std::fgetc(file), 't');
    std::fclose(file);

    const int uncached = openRegularFile(path.c_str(), O_RDWR, nullptr, true);
    ASSERT_GE(uncached, 0);
    EXPECT_EQ(::write(uncached, "T", 1), 1);
    ::close(uncached);
}

TEST_F(RegularFileFolder, WhatIsNoRegularFileIsRefusedWithoutBlocking)
{
    write("/file", "x");
    // Nobody opens the other end of this fifo, so a plain blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((folder + "/dir").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((folder + "/file").c_str(), (folder + "/link").c_str()), 0);
    static const struct
    {
        const char* name;
        int flags;
        int error;
    } kCases[] = {
        { "/fifo", O_RDONLY, EINVAL },
        { "/dir", O_RDONLY, EISDIR },
        { "/missing", O_RDONLY, ENOENT },
        { "/link", O_RDONLY | O_NOFOLLOW, ELOOP },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a value left by the case before cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(openRegularFile((folder + c.name).c_str(), c.flags), -1);
        EXPECT_EQ(errno, c.error);
        // openRegularFileForReading takes no flags, so /link, which is refused only under
        // O_NOFOLLOW, cannot be put to it.
        if (c.flags != O_RDONLY)
            continue;
        // No file has this size, so finding it again shows that a failed open leaves the caller's
        // variable alone.
        int64_t size = -7;
        EXPECT_EQ(openRegularFileForReading((folder + c.name).c_str(), &size), nullptr);
        EXPECT_EQ(size, -7);
    }
    const int fd = openRegularFile("/dev/null", O_RDONLY);
    EXPECT_EQ(fd, -1) << "a device is no file";
    EXPECT_EQ(openRegularFile(nullptr, O_RDONLY), -1);
    EXPECT_EQ(errno, EINVAL);
    const int followed = openRegularFile((folder + "/link").c_str(), O_RDONLY);
    EXPECT_GE(followed, 0) << "a link to a file is followed unless O_NOFOLLOW says otherwise";
    ::close(followed);
}

TEST_F(RegularFileFolder, AMappedFileHoldsTheFilesBytesAndNothingElseMaps)
{
    const std::string path = write("/file", "twelve bytes");
    MappedFile mapped;
    // The number is an upper limit and not a length: the 12-byte file maps with 12 and with 100,
    // and is refused with 11.
    ASSERT_TRUE(mapped.map(path.c_str(), 12));
    ASSERT_EQ(mapped.size(), 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.data()), 12), "twelve bytes");
    // A second map lets the first go.
    ASSERT_TRUE(mapped.map(path.c_str(), 100));
    EXPECT_EQ(mapped.size(), 12);
    mapped.unmap();
    EXPECT_EQ(mapped.data(), nullptr);
    EXPECT_EQ(mapped.size(), 0);

    // In this test /link is an empty regular file and no symlink; having no bytes to map, it is
    // refused like the others.
    write("/link", "");
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((folder + "/dir").c_str(), 0700), 0);
    const struct
    {
        std::string path;
        int64_t limit;
    } refused[] = {{path, 11}, {folder + "/link", 100}, {folder + "/fifo", 100}, {folder + "/dir", 100},
        {folder + "/missing", 100}, {"/dev/zero", 100}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        MappedFile none;
        EXPECT_FALSE(none.map(c.path.c_str(), c.limit));
        EXPECT_EQ(none.data(), nullptr);
        EXPECT_EQ(none.size(), 0);
    }
}
