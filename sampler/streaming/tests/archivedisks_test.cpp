/*
 * Checks that an entry of a mounted archive gets the disk id of the volume on which the archive
 * file lies. The fixture gives the shared manager a resolver that reads the volume from the path,
 * then mounts one small archive per volume folder. The test compares ids of entries, addressed
 * through the mount's token, with those of plain paths in the same folders.
 */
#include "sampler/files/tests/archive_testsupport.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using ArchiveDisksManager = SampleAudioFileNewDs::Manager;

// Two test volumes: whatever lies below a folder named "volume-a" or "volume-b".
bool archiveDisksVolume(const char* path, std::string& volume)
{
    if (std::strstr(path, "/volume-a/")) volume.assign(1, 'A');
    else if (std::strstr(path, "/volume-b/")) volume.assign(1, 'B');
    else return false;
    return true;
}

class ArchiveDisks : public ArchiveFixture
{
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        fileSystem->setFlags(0); // tokens from the file names
        ArchiveDisksManager::instance().setVolumeResolver(archiveDisksVolume);
    }
    void TearDown() override
    {
        ArchiveDisksManager::instance().setVolumeResolver(nullptr);
        ArchiveFixture::TearDown();
    }
    std::string archiveOn(const char* volume, const char* name)
    {
        std::string folder = temp.file(volume);
        std::filesystem::create_directories(folder);
        std::string token;
        // A fatal ASSERT needs a void function, so a failed mount is only recorded and the token
        // is returned as it stands.
        EXPECT_TRUE(mount(archiveBuild(folder, name, { { "Kit/x.wav", "RIFF" } }), token));
        return token;
    }
};

} // namespace

TEST_F(ArchiveDisks, AnArchiveEntryIsOnTheDiskOfTheVolumeThatHoldsTheArchiveFile)
{
    ArchiveDisksManager& m = ArchiveDisksManager::instance();
    const std::string a = archiveOn("volume-a", "drums");
    const std::string b = archiveOn("volume-b", "piano");
    ASSERT_NE(a, b);
    // Asked first, an archive entry makes its volume's disk known.
    const int32_t diskA = m.getDiskIdOf(("archive://" + a + "/Kit/x.wav").c_str());
    EXPECT_EQ(m.getDiskIdOf(temp.file("volume-a/plain.wav").c_str()), diskA);
    const int32_t diskB = m.getDiskIdOf(temp.file("volume-b/plain.wav").c_str());
    EXPECT_NE(diskA, diskB);
    EXPECT_EQ(m.getDiskIdOf(("archive://" + b + "/Kit/x.wav").c_str()), diskB);
    ASSERT_TRUE(fileSystem->unmount(b.c_str(), false, false));
    // The resolver refuses the second path, so the entry of an unmounted archive has to get the id
    // of a file on no known volume.
    EXPECT_EQ(m.getDiskIdOf(("archive://" + b + "/Kit/x.wav").c_str()), m.getDiskIdOf("/no/volume/at/all.wav"))
        << "an archive that is not mounted has no disk of its own";
}
