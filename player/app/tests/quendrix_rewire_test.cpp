// The application in ReWire mode: the test mixer runs and the player
// renders for it on its ReWire thread.
#include "quendrixrewiretest.h"


TEST_F(QuendrixRewireTest, WithAMixerThePlayerRendersForItInsteadOfOpeningAudio)
{
    ASSERT_TRUE(startMixer());
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_TRUE(app->isRewireMode());
    EXPECT_FALSE(app->isAudioStarted());
    EXPECT_EQ(QuendrixAudio::getInstance(), nullptr) << "no audio driver";
    EXPECT_EQ(app->getMidi(), nullptr) << "the mixer brings the MIDI";
    EXPECT_TRUE(rewireTitleEndsWith(title(), " (ReWire Slave Mode)")) << title();
    EXPECT_FALSE(gController->isQuitting());
    int32_t firstStart = 0;
    // getInt returning false means that the key was never stored, so the start did not get as far
    // as the first-start step.
    EXPECT_FALSE(gDefaultPool->getInt(QuendrixApplication::kGroup, QuendrixApplication::kFirstStartKey, firstStart))
        << "no first-start dialog";
    EXPECT_EQ(VstPlugHost::masterCallback(app->getPlug()->getEffect(), audioMasterCanDo, 0, 0,
                                          const_cast<char*>("KorvelundRewireSlaveMode"), 0),
              1);
    EXPECT_TRUE(mixer.waitFor(kPanelReady, 10000));

    // A 16-byte format is ignored; the 20-byte one is answered with 'pRdy'.
    const uint32_t shortInfo[4] = { kMessageSignature, kAudioInfo, 16, 512 };
    // Sent ahead of the valid format so that the count of exactly one kPanelPrepared further down
    // proves it went unanswered.
    ASSERT_TRUE(mixer.sendRaw(shortInfo, 16));
    ASSERT_TRUE(mixer.sendAudioInfo(512, 48000.0f));
    ReWireTestMixer::Message ready;
    ASSERT_TRUE(pollUntil(kPanelPrepared));
    ASSERT_TRUE(mixer.waitFor(kPanelPrepared, 10, 1, &ready));
    // The length that arrived and the size field in the message have to agree.
    EXPECT_EQ(ready.bytes.size(), 12u);
    EXPECT_EQ(ready.size, 12u);
    EXPECT_EQ(mixer.countReceived(kPanelPrepared), 1);
    EXPECT_EQ(app->getPlug()->getEffect()->numOutputs, 4);

    // Channels 0 and 1 with a note: sound in both, only they are served.
    ReWireNoteRequest a4(512, 69, 100);
    uint32_t served[8] = {};
    ASSERT_TRUE(mixer.request(a4.request, 10000, nullptr, 0, served));
    // A bit mask of the served channels: 3 is binary 11, channels 0 and 1, although the effect has
    // four outputs.
    EXPECT_EQ(served[0], 3u);
    EXPECT_GT(peak(0, 512), 0.05f);
    EXPECT_GT(peak(1, 512), 0.05f);
    EXPECT_DOUBLE_EQ(app->getHost()->getTimeInfo().sampleRate, 48000.0);

    // The mixer's 'quit' ends the player.
    ASSERT_TRUE(mixer.send(kQuit));
    // The test delivers the engine's timer messages by hand, and the engine notices the mixer's
    // quit through them. With a sleep of 1 ms per pass, the loop gives up after roughly two
    // seconds.
    for (int32_t i = 0; i < 2000 && !gController->isQuitting(); ++i) {
        FMessage timer("Timer");
        QuendrixRewireEngine::getInstance()->receiveMessage(&timer);
        usleep(1000);
    }
    EXPECT_TRUE(gController->isQuitting());
    // At quit the device is told, and given its second.
    app->release();
    // The application is gone at this point, so the fixture must not be left with a pointer to it.
    app = nullptr;
    EXPECT_TRUE(mixer.waitFor(kPanelKilled, 10000));
    EXPECT_EQ(gRewireAppWaited, 1000);
    EXPECT_EQ(QuendrixRewireEngine::getInstance(), nullptr);
}

TEST_F(QuendrixRewireTest, HybridModeAddsThePlayersOwnMidiInput)
{
    ASSERT_TRUE(startMixer());
    // Stored before start(), because the mode is chosen while the application starts.
    gDefaultPool->setInt(QuendrixApplication::kGroup, QuendrixApplication::kHybridRewireKey, 1);
    start();
    ASSERT_TRUE(app->isRewireMode());
    EXPECT_TRUE(rewireTitleEndsWith(title(), " (Hybrid ReWire Slave Mode)")) << title();
    // The preferences carry the same suffix.
    app->openSetupDialog();
    ASSERT_NE(app->getSetupDialog(), nullptr);
    EXPECT_STREQ(app->getSetupDialog()->getWindowTitle(), "Preferences (Hybrid ReWire Slave Mode)");
    EXPECT_EQ(QuendrixAudio::getInstance(), nullptr);
    ASSERT_NE(app->getMidi(), nullptr);
    ASSERT_TRUE(mixer.sendAudioInfo(256, 44100.0f));
    ASSERT_TRUE(pollUntil(kPanelPrepared));

    ReWireMixerRequest request;
    request.request(0);
    request.frameCount = 256;
    ASSERT_TRUE(mixer.request(request, 10000));
    // The silent first pass is the baseline: it shows that the sound after the note comes from the
    // player's own input.
    EXPECT_EQ(peak(0, 256), 0.0f) << "no note yet";
    // Status 0x90 is a note on, here for note 69 at velocity 100. The test drops its own reference
    // once the input has been given the event.
    auto* note = new PMidiEvent(0x90, 69, 100);
    app->getMidi()->onMidiEvent(0, note);
    note->decRef();
    uint32_t served[8] = {};
    ASSERT_TRUE(mixer.request(request, 10000, nullptr, 0, served));
    // Binary 1: channel 0 alone was requested, so it alone is served.
    EXPECT_EQ(served[0], 1u);
    EXPECT_GT(peak(0, 256), 0.05f) << "the player's own note, with no mixer events";
}

