// A sample file whose header is whole and whose data is not, as an
// interrupted copy leaves it: a bank that names it does not play it short or
// silent without a word.
#include "sampler/files/tests/audio_testsupport.h"
#include "voiceengine_testsupport.h"

#include <filesystem>

namespace plugintest {

namespace {

// Half a second of 16-bit mono: 44,100 bytes of data.
constexpr uint32_t kCutFrames = 22050;

std::vector<unsigned char> cutSampleData()
{
    std::vector<unsigned char> data;
    for (uint32_t f = 0; f < kCutFrames; ++f) {
        const uint16_t v = uint16_t(engineTestSample(int32_t(f)));
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t(v >> 8));
    }
    return data;
}

std::vector<unsigned char> bigEndianSamples(std::vector<unsigned char> data)
{
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        std::swap(data[i], data[i + 1]);
    return data;
}

// A WAVE file whose data chunk's size is a streaming writer's placeholder.
std::vector<unsigned char> openEndedWave()
{
    std::vector<unsigned char> bytes = audioWave(1, 1, 44100, 16, cutSampleData());
    const unsigned char placeholder[] = { 0xF0, 0xFF, 0xFF, 0x7F };
    std::copy(std::begin(placeholder), std::end(placeholder), bytes.begin() + 40);
    return bytes;
}

class CutSamples : public VoiceEngineFixture
{
};

} // namespace

TEST_F(CutSamples, ASampleCutAfterItsHeaderDoesNotLoadAndIsNamedWithTheBytesItLacks)
{
    const struct
    {
        const char* what;
        const char* name;
        std::vector<unsigned char> bytes;
        size_t keep; // bytes left of the file; all when 0
        std::string reason; // empty: it plays whole
    } cases[] = {
        { "a WAVE file", "cut.wav", audioWave(1, 1, 44100, 16, cutSampleData()), 2000,
          "cut short: its data needs 44,100 bytes, the file has 1,956" },
        // FORM, COMM and the head of SSND take 54 bytes.
        { "an AIFF file", "cut.aif", audioAiff(1, kCutFrames, 16, bigEndianSamples(cutSampleData())), 54 + 1000,
          "cut short: its data needs 44,100 bytes, the file has 1,000" },
        { "a WAVE file whose data size a streaming writer left open", "open.wav", openEndedWave(), 0, "" },
        { "a whole WAVE file", "whole.wav", audioWave(1, 1, 44100, 16, cutSampleData()), 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sample = folder.file(c.name);
        filesWriteBytes(sample, c.bytes);
        program->clearPatch(false);
        engineTestAddZone(sampler, program, sample);
        const std::string bank = folder.file("cut.fxb");
        ASSERT_TRUE(sampler->saveBankFile(VstPath(bank.c_str()), nullptr));
        program->clearPatch(false);
        // A new file, as a copy makes it: not one the instrument still holds open.
        std::filesystem::remove(sample);
        filesWriteBytes(sample, c.keep ? std::vector<unsigned char>(c.bytes.begin(), c.bytes.begin() + long(c.keep))
                                       : c.bytes);

        ASSERT_TRUE(sampler->loadBankFile(VstPath(bank.c_str()), nullptr));
        VstPatchSampleIterator walk(sampler->getProgramSlot(0));
        VstSample* zone = walk.next();
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->isLoaded(), c.reason.empty());
        EXPECT_EQ(sampler->describeMissingSamples(),
                  c.reason.empty() ? std::string()
                                   : bank + ": 1 of 1 samples did not load (the first: " + sample + ": " + c.reason
                                       + "); their zones stay silent\n");
        if (c.reason.empty()) {
            ASSERT_NE(zone->getStream(), nullptr);
            EXPECT_EQ(zone->getStream()->getFrames(), int64_t(kCutFrames));
        }
    }
}

} // namespace plugintest
