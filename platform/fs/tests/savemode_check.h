#pragma once
// The modes every saver's files are held to: a new file gets what the
// user's new files get (0644 under a creation mask of 022, 0640 under 027),
// and a file saved over keeps its mode. For the tests of each layer that
// saves; `save` writes the file at `path` and answers whether it did, each
// round (1 to 4) with other content, so that no saver skips a write.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace savemode {

inline int modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline void expectSaveModes(const std::string& path, const std::function<bool(int round)>& save)
{
    SCOPED_TRACE(path);
    const mode_t before = ::umask(022);
    ::unlink(path.c_str());
    EXPECT_TRUE(save(1)) << "new under 022";
    EXPECT_EQ(modeOf(path), 0644) << "new under 022";
    ::chmod(path.c_str(), 0640);
    EXPECT_TRUE(save(2)) << "over a 0640 file";
    EXPECT_EQ(modeOf(path), 0640) << "over a 0640 file";
    ::chmod(path.c_str(), 0604);
    EXPECT_TRUE(save(3)) << "over a 0604 file";
    EXPECT_EQ(modeOf(path), 0604) << "over a 0604 file";
    ::unlink(path.c_str());
    ::umask(027);
    EXPECT_TRUE(save(4)) << "new under 027";
    EXPECT_EQ(modeOf(path), 0640) << "new under 027";
    ::umask(before);
}

} // namespace savemode
