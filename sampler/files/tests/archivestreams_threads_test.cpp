/*
 * Reads archive entries on several threads while the main thread mounts and unmounts, and closes
 * the last streams of an archive away from the main thread. Reader threads report through atomic
 * counters, which the main thread checks once they are joined. An archive with open streams
 * refuses to unmount, so the first test has to retry, and the second relies on closes posting an
 * unmount that the main thread carries out when it delivers messages.
 */
#include "framework/core/fmessenger.h"
#include "sampler/files/tests/archive_testsupport.h"
#include "sampler/files/vstpath.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using ArchiveStreamThreads = ArchiveFixture;

// Reads the whole entry; false when it did not open, aborts the test when an
// opened stream delivers anything but the content.
bool archiveThreadsReadOnce(const std::string& url, const std::string& expected, std::atomic<int>& wrong)
{
    VstUrl path(url.c_str());
    VstFileStream stream(&path);
    if (!stream.open(kVstOpenRead))
        return false;
    std::string text(expected.size(), '\0');
    int64_t got = stream.read(text.data(), int64_t(text.size()));
    // A short read or different bytes only raise the counter. The result stays true, since it
    // tells whether the stream opened.
    if (got != int64_t(expected.size()) || text != expected)
        ++wrong;
    stream.close();
    return true;
}

TEST_F(ArchiveStreamThreads, StreamsOnOtherThreadsReadWhileTheMainThreadMountsAndUnmounts)
{
    // The letters repeat every 26 bytes, so data from a wrong offset shows unless the shift is a
    // multiple of 26. A shift of 65536 does show, as it leaves a remainder of 16.
    std::string content(70000, 'a');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 26);
    std::string busy;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "busy", { { "x.wav", content } }), busy));
    // The mounts below are expected to give the token "other", the name of the file, and otherUrl
    // is built on that.
    fileSystem->setFlags(0);
    std::string otherFile = archiveBuild(temp.path, "other", { { "y.wav", content } });
    std::string url = "archive://" + busy + "/x.wav";
    std::string otherUrl = "archive://other/y.wav";

    std::atomic<bool> stop { false };
    std::atomic<bool> holdOther { false };
    std::atomic<int> wrong { 0 };
    std::atomic<int> opened { 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            while (!stop.load()) {
                if (archiveThreadsReadOnce(url, content, wrong))
                    ++opened;
                // The other archive comes and goes: a stream that opened
                // reads it whole.
                if (t % 2 && !holdOther.load())
                    archiveThreadsReadOnce(otherUrl, content, wrong);
            }
        });
    }
    int unmounted = 0;
    for (int round = 0; round < 40; ++round) {
        std::string token;
        if (!mount(otherFile, token)) {
            // Leaves the loop instead of returning: the readers still have to be stopped and
            // joined, because destroying a joinable std::thread ends the program.
            ADD_FAILURE() << "mount " << round;
            break;
        }
        EXPECT_EQ(token, "other");
        fileSystem->getOpenStreamCount(busy.c_str());
        bool done = false;
        for (int tries = 0; tries < 100 && !done; ++tries) {
            done = fileSystem->unmount("other", false, false);
            std::this_thread::yield();
        }
        if (!done) {
            // Readers busy on it keep it mounted; once they let go it goes.
            holdOther.store(true);
            // holdOther only keeps new reads from starting; those under way finish and then let
            // the unmount through. The time limit turns a stream that never closes into a failure
            // instead of a hang.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!(done = fileSystem->unmount("other", false, false)) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            holdOther.store(false);
        }
        if (!done || fileSystem->findEntry("other"))
            break;
        ++unmounted;
    }
    stop.store(true);
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
    // Without this, the check on `wrong` would also pass if no stream had ever opened.
    EXPECT_GT(opened.load(), 0);
    EXPECT_EQ(unmounted, 40);
    EXPECT_TRUE(fileSystem->isIdle(busy.c_str()));
}

TEST_F(ArchiveStreamThreads, LastClosesOnOtherThreadsPostOneUnmountEach)
{
    std::string token;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "piano", { { "x.wav", "12345" } }), token));
    fileSystem->setFlags(FVstFileSystem::kReadDescriptions | FVstFileSystem::kBuildOnLastClose);
    std::string url = "archive://" + token + "/x.wav";
    std::vector<VstFileStream*> streams;
    VstUrl path(url.c_str());
    for (int i = 0; i < 4; ++i) {
        streams.push_back(new VstFileStream(&path));
        ASSERT_TRUE(streams.back()->open(kVstOpenRead));
    }
    std::vector<std::thread> closers;
    // Each stream loses its only reference on its own thread, so any of the four may turn out to
    // be the last to close.
    for (VstFileStream* s : streams)
        closers.emplace_back([s] { s->release(); });
    for (std::thread& c : closers)
        c.join();
    // The closes have only posted their unmounts; the entry stays until the messages are delivered
    // on this thread.
    EXPECT_NE(fileSystem->findEntry(token.c_str()), nullptr);
    gMessenger->deliverPosted();
    EXPECT_EQ(fileSystem->findEntry(token.c_str()), nullptr);
    // One unmount notice; the later posted unmounts found nothing to do.
    int unmounts = 0;
    for (const ArchiveNotice& n : recorder.notices)
        unmounts += n.mounted == 0 ? 1 : 0;
    EXPECT_EQ(unmounts, 1);
}

} // namespace
