// Every zone parameter index against a recorded table: name, label and a
// digest of what setting a sweep of values does (the value read back, the
// display, the parse of the display and of a few fixed texts, and the stored
// state as the zone chunk writes it), on a plain zone and on one whose
// modulation rows, syncs, trigger condition and program make the dependent
// rows take their other branches.
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ZoneParamRow
{
    int32_t index;
    const char* name;
    const char* label;
    uint64_t digest;
};

// Rows as the code answered them when the table was taken; run with
// BRISEL_PRINT_PARAM_TABLE set to print the rows the code answers now.
const ZoneParamRow kZoneParamRows[] = {
#include "sampler/model/tests/zoneparams_table.inc"
};

uint64_t zoneParamFnv(const std::string& text)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

void zoneParamAppend(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void zoneParamAppend(std::string& out, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out += text;
}

void zoneParamState(std::string& out, VstSample& zone)
{
    const std::vector<uint8_t> bytes = modelZoneChunk(zone, false);
    std::string raw(bytes.begin(), bytes.end());
    zoneParamAppend(out, " chunk=%016llx gain=%a mask=%x/%x state=%x flags=%x kernel=%d", 
        (unsigned long long)zoneParamFnv(raw), double(zone.effectiveGain), zone.modulationMask,
        zone.modulationMaskCopy, zone.state, zone.flags, zone.kernelGroup);
}

std::string zoneParamShown(VstSample& zone, int32_t index)
{
    char text[64];
    std::memset(text, 'x', sizeof text);
    zone.getParameterDisplay(index, text);
    text[63] = 0;
    return text;
}

void zoneParamSweep(std::string& out, VstSample& zone, int32_t index)
{
    static const float kValues[] = { 0.0f, 1e-8f, 0.1f, 0.13f, 0.2f, 0.25f, 1.0f / 3.0f, 0.495f, 0.5f, 0.505f,
        0.51f, 0.66f, 0.77f, 0.9f, 0.999f, 1.0f, 0.37f };
    static const char* const kTexts[] = { "", "x", "0", "12", "-7.5", "100", "C  3", "1e3" };
    for (float v : kValues) {
        zone.setParameter(index, v);
        const float got = zone.getParameter(index);
        const std::string shown = zoneParamShown(zone, index);
        float parsed = -2.0f;
        const bool parses = zone.stringToParameter(index, shown.c_str(), parsed);
        zoneParamAppend(out, "\n%a: get=%a show='%s' parse=%d:%a", double(v), double(got), shown.c_str(), int(parses),
            double(parsed));
        zoneParamState(out, zone);
        if (parses && parsed != -2.0f) {
            zone.setParameter(index, parsed);
            zoneParamAppend(out, " again='%s' get=%a", zoneParamShown(zone, index).c_str(),
                double(zone.getParameter(index)));
        }
    }
    for (const char* text : kTexts) {
        float parsed = -2.0f;
        const bool parses = zone.stringToParameter(index, text, parsed);
        zoneParamAppend(out, "\n'%s' -> %d:%a", text, int(parses), double(parsed));
    }
    float parsed = -2.0f;
    const bool parses = zone.stringToParameter(index, nullptr, parsed);
    zoneParamAppend(out, "\nnull -> %d:%a", int(parses), double(parsed));
}

// The dependent rows' other branches: constant sources and amounts on every
// modulation row, the pitch destination, synced Lfos, trigger condition 2,
// 24 dB slope, envelopes of nine points with sustain points inside, ten
// outputs and a program with voice groups.
void zoneParamPrime(VstSample& zone)
{
    for (MultiPointEnvelope* env : { zone.getFilterEnvelope(), zone.getAmpEnvelope() }) {
        for (int32_t i = 0; i < 8 && env->getCount() < 9; ++i)
            env->insertPoint(1);
    }
    zone.getFilterEnvelope()->setSustainPoint(5);
    zone.getAmpEnvelope()->setSustainPoint(3);
    for (int32_t r = 0; r < VstSample::kModRows; ++r) {
        zone.setModSource(r, 22 + r);
        zone.setModAmountSource(r, 22 + (r + 5) % 12);
        zone.setModDestination(r, (r * 5) % 22);
        zone.modValues[r] = float(r + 1) / 13.0f;
    }
    zone.setParameter(26, 1.0f);
    zone.setParameter(30, 1.0f);
    zone.setParameter(12, 1.0f);
    zone.triggerCondition[0] = 2;
    zone.setParameter(0, 0.7f);
    zone.setParameter(227, 0.3f);
}

std::string zoneParamTranscript(int32_t index)
{
    std::string out;
    {
        ModelTestPool pool;
        VstSample* zone = pool.newSample(nullptr);
        zoneParamSweep(out, *zone, index);
        pool.deleteSample(zone);
    }
    {
        ModelTestHost host;
        host.outputs = 10;
        ModelTestPool pool(&host);
        pool.setSampler(&host);
        VstSamplerPatch program(&host, &pool, nullptr, "Program 1");
        VstSample* zone = pool.newSample(&program);
        program.addSample(zone);
        zoneParamPrime(*zone);
        out += "\nprimed:";
        zoneParamSweep(out, *zone, index);
        pool.setSampler(nullptr);
    }
    return out;
}

} // namespace

TEST(ZoneParameterTable, EveryIndexKeepsItsNameLabelValuesDisplayAndParse)
{
    const bool print = std::getenv("BRISEL_PRINT_PARAM_TABLE") != nullptr;
    ASSERT_TRUE(print || sizeof kZoneParamRows / sizeof kZoneParamRows[0] == 257u);
    for (int32_t index = 0; index < 257; ++index) {
        SCOPED_TRACE("index " + std::to_string(index));
        ModelTestPool pool;
        VstSample* zone = pool.newSample(nullptr);
        char name[64], label[64];
        std::memset(name, 'x', sizeof name);
        zone->getParameterName(index, name);
        std::memset(label, 'x', sizeof label);
        zone->getParameterLabel(index, label);
        pool.deleteSample(zone);
        const std::string transcript = zoneParamTranscript(index);
        const uint64_t digest = zoneParamFnv(transcript);
        if (print) {
            std::printf("    { %d, \"%s\", \"%s\", 0x%016llxull },\n", int(index), name, label,
                (unsigned long long)digest);
            continue;
        }
        const ZoneParamRow& row = kZoneParamRows[index];
        ASSERT_EQ(row.index, index);
        EXPECT_STREQ(name, row.name);
        EXPECT_STREQ(label, row.label);
        EXPECT_EQ(digest, row.digest) << "what index " << index << " does now:" << transcript;
    }
}
