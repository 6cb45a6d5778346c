// The application stays in normal mode without a mixer, with a dead mixer's
// socket, and without a device description.
#include "quendrixrewiretest.h"

// A suite name of its own: the shared fixture is file-local, so each file's
// copy must not meet the other's under one name in a unity batch.
namespace {
class QuendrixRewireNormalTest : public QuendrixRewireTest
{
};
} // namespace

TEST_F(QuendrixRewireNormalTest, WithoutAMixerTheDeviceIsRegisteredAndAudioStarts)
{
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_FALSE(app->isRewireMode());
    EXPECT_TRUE(app->isAudioStarted());
    EXPECT_NE(QuendrixAudio::getInstance(), nullptr);
    EXPECT_EQ(title().find("ReWire"), std::string::npos) << title();
    EXPECT_EQ(QuendrixRewireEngine::getInstance(), nullptr) << "deleted in normal mode";
    EXPECT_EQ(gRewireAppWaited, 0) << "nobody to say goodbye to";
    std::ifstream list(rewireRegistryPath());
    std::string line;
    ASSERT_TRUE(std::getline(list, line));
    EXPECT_EQ(line, contents + "/PlayerReWire.rwdef");
}

TEST_F(QuendrixRewireNormalTest, ASocketLeftByACrashedMixerLeavesNormalMode)
{
    const std::string path = rewireSocketPath();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
    start();
    EXPECT_FALSE(app->isRewireMode());
    EXPECT_TRUE(app->isAudioStarted());
    EXPECT_EQ(title().find("ReWire"), std::string::npos);
}

TEST_F(QuendrixRewireNormalTest, WithoutADescriptionAMixerDoesNotMakeADevice)
{
    std::filesystem::remove(contents + "/PlayerReWire.rwdef");
    ASSERT_TRUE(startMixer());
    start();
    EXPECT_FALSE(app->isRewireMode());
    EXPECT_TRUE(app->isAudioStarted());
    EXPECT_FALSE(mixer.isConnected());
}
