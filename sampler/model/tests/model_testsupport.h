/*
 * Gives the model tests a zone pool that opens no streams, a host that records what it is told,
 * and helpers that turn zones into bytes and back. The pool takes an optional host pointer, so a
 * test that wants both builds the host first. modelZoneChunk lets a zone write itself to a memory
 * stream and modelStreamBytes copies that stream out, while modelReadZone goes the other way.
 * modelLegacyChunk writes an older chunk field by field, without going through VstSample.
 */
#pragma once
#include "framework/core/ftypesstring.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <cstdint>
#include <cstring>
#include <vector>

// A pool without disk streaming: zones never get a stream.
class ModelTestPool : public VstSamplesPool
{
public:
    explicit ModelTestPool(IVstSamplerHost* host = nullptr)
        : VstSamplesPool(host)
    {
    }
    void resume() override { }
    SampleAudioFileNewDs* openStream(const FPath&, VstSample*) override
    {
        // Counts the request before refusing it, so a test can see that a stream was asked for
        // although the zone gets none.
        ++opens;
        return nullptr;
    }
    // The reference lets the caller's own pointer be cleared. Nothing is freed, because openStream
    // hands out only null.
    void closeStream(SampleAudioFileNewDs*& stream) override { stream = nullptr; }
    void setSampleRate(double rate) override { sampleRate = rate; }
    bool takeDiskActivity() override { return false; }
    bool takeOverload() override { return false; }
    double setPreloadTime(double seconds, bool) override { return preloadTime = seconds; }
    void setProcessing(bool) override { }
    void setVoiceCount(int32_t) override { }
    void waitForStreaming(int32_t) override { }
    void suspend() override { }
    void start() override { }
    bool appendStatusText(FTypes::String&) override { return false; }

    int32_t opens = 0;
};

// A sampler with a root patch whose outputs and notices the tests read.
class ModelTestHost : public IVstSamplerHost
{
public:
    int32_t getOutputChannelCount() override { return outputs; }
    VstSamplerPatch* getRootPatch() override { return root; }
    // Stores bare pointers in call order, repeats included. They are not owned, so an entry can
    // outlast the patch it names.
    void patchChanged(VstSamplerPatch* patch, bool) override { changed.push_back(patch); }
    VstSample* getCurrentSample() override { return current; }
    void setCurrentSample(VstSample* zone) override { current = zone; }
    bool isCopying() override { return copying; }
    void setCopying(bool on) override { copying = on; }
    // Keeps the notice code and drops the zone, so tests can count notices but not tell which zone
    // one was about.
    void notifyEditor(int32_t notice, VstSample*) override { notices.push_back(notice); }
    void dropProgramKeyMaps(VstSamplerPatch* program) override { dropped.push_back(program); }

    int32_t outputs = 18;
    VstSamplerPatch* root = nullptr;
    VstSample* current = nullptr;
    bool copying = false;
    std::vector<VstSamplerPatch*> changed;
    std::vector<int32_t> notices;
    std::vector<VstSamplerPatch*> dropped;
};

// Copies the whole stream wherever it stands: it notes the position, reads from the start and
// seeks back, so the caller's position is kept.
inline std::vector<uint8_t> modelStreamBytes(VstMemoryStream& s)
{
    std::vector<uint8_t> out(size_t(s.getSize()));
    const int64_t at = s.tell();
    s.rewind();
    // An empty vector may have a null data pointer, so a stream of size 0 skips the read.
    if (!out.empty()) s.read(out.data(), int64_t(out.size()));
    s.seek(at, 0);
    return out;
}

inline std::vector<uint8_t> modelZoneChunk(VstSample& zone, bool bigEndian)
{
    VstMemoryStream s;
    // The byte order must be set before the zone writes, since it applies to the fields as they go
    // out.
    s.setBigEndian(bigEndian);
    zone.write(s);
    return modelStreamBytes(s);
}

// Reads a chunk from bytes into a zone.
inline bool modelReadZone(VstSample& zone, const std::vector<uint8_t>& bytes, bool bigEndian, bool parametersOnly = false)
{
    VstMemoryStream s(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    s.setBigEndian(bigEndian);
    return zone.read(s, parametersOnly);
}

inline VstSampleLoop modelLoop(double start, double end, double tune, double r1, int32_t r2, int32_t r3, int32_t fade,
    int32_t mode)
{
    VstSampleLoop loop;
    loop.start = start;
    loop.end = end;
    loop.tune = tune;
    loop.reserved1 = r1;
    loop.reserved2 = r2;
    loop.reserved3 = r3;
    loop.fade = fade;
    loop.mode = mode;
    return loop;
}

#include "sampler/voicedata/multipointenvelope.h"

// A legacy zone chunk (versions 4106 to 4110) with recognisable values:
// name "Legacy", path "/legacy/a.wav", keys 40..50, cutoff 0.25, filter
// amount 0.9 as stored, startRange 0, the given format revision.
inline std::vector<uint8_t> modelLegacyChunk(bool big, int32_t version, int32_t revision)
{
    VstMemoryStream s;
    s.setBigEndian(big);
    // The tag is an integer with 'B' in its top byte, so the order of its letters in the stream
    // follows the byte order set above.
    s.writeInt32(('B' << 24) | ('r' << 16) | ('S' << 8) | 'm');
    VstChunk chunk(s);
    // The tag stays outside the chunk; everything from the version to the last field lies between
    // beginWrite and endWrite.
    chunk.beginWrite();
    s.writeInt32(version);
    s.writeInt32(0);
    s.writeString("/legacy/a.wav", true);
    s.writeString("Legacy", true);
    // Gives the four loops different bounds, 0 to 100, 10 to 110, 20 to 120 and 30 to 130, so a
    // swapped loop shows.
    for (int i = 0; i < 4; ++i) {
        VstSampleLoop loop;
        loop.start = 10 * i;
        loop.end = 100 + 10 * i;
        loop.mode = 1;
        loop.write(&s);
    }
    MultiPointEnvelope env;
    env.write(s);
    env.write(s);
    // Only row 2 holds 1, 2, 3. Rows 6 to 11 come much further down, because this layout splits
    // the twelve rows.
    for (int r = 0; r < 6; ++r) {
        s.writeInt32(r == 2 ? 1 : 0);
        s.writeInt32(r == 2 ? 2 : 0);
        s.writeInt32(r == 2 ? 3 : 0);
    }
    s.writeDouble(0.8);
    s.writeDouble(0.3);
    s.writeFloat(0);
    s.writeInt32(0);
    s.writeDouble(0);
    // The third value is the cutoff and the fifth the stored filter amount named above.
    const float five[8] = { 0.6f, 0.4f, 0.25f, 0.1f, 0.9f, 0.7f, 0.2f, 0.0f };
    for (float f : five)
        s.writeFloat(f);
    s.writeDouble(0);
    s.writeDouble(900);
    s.writeInt32(2); // voice group
    s.writeFloat(0.0f);
    s.writeInt32(1); // channels
    s.writeInt32(3); // output
    s.writeInt32(revision);
    s.writeInt32(0);
    const int32_t ranges[4] = { 40, 50, 5, 120 };
    for (int32_t v : ranges)
        s.writeInt32(v);
    s.writeInt32(6); // octave
    s.writeInt32(2); // filter type
    s.writeInt32(1); // selected
    s.writeInt32(45); // root key
    s.writeFloat(0.1f);
    s.writeFloat(0.2f);
    s.writeInt32(3);
    s.writeInt32(4);
    for (int i = 0; i < 4; ++i)
        s.writeFloat(0.5f);
    for (int i = 0; i < 4; ++i)
        s.writeFloat(0.5f);
    s.writeInt32(0); // no transpose
    s.writeFloat(1.0f); // slope
    s.writeInt32(-2); // coarse
    for (int i = 0; i < 4; ++i)
        s.writeInt32(20 + i);
    for (int i = 0; i < 5; ++i)
        s.writeInt32(0);
    s.writeInt32(0); // start range
    for (int i = 0; i < 4; ++i)
        s.writeInt32(0);
    for (int i = 0; i < 12; ++i) {
        s.writeFloat(0.0f);
        s.writeFloat(1.0f);
    }
    for (int i = 0; i < 8; ++i)
        s.writeFloat(0.5f);
    for (int r = 6; r < 12; ++r)
        for (int k = 0; k < 3; ++k)
            s.writeInt32(0);
    s.writeFloat(0.3f); // filter velocity
    for (int i = 0; i < 8; ++i) {
        s.writeFloat(0.0f); // offset
        s.writeFloat(0.0f); // range
    }
    for (int i = 0; i < 8; ++i)
        s.writeInt32(1);
    for (int i = 0; i < 16; ++i)
        s.writeDouble(i == 0 ? 5.0 : 0.25);
    // Fields are added by version, so 4106 ends before this block and 4107 and 4108 differ in
    // nothing but the number.
    if (version >= 4107) {
        for (int t = 0; t < 3; ++t) {
            s.writeFloat(0.1f);
            s.writeFloat(0.9f);
            s.writeInt32(30 + t);
        }
        for (int c = 0; c < 3; ++c)
            s.writeInt32(2);
        s.writeInt32(1);
        s.writeInt32(2);
    }
    if (version >= 4109) {
        s.writeFloat(0.5f);
        s.writeFloat(0.6f);
        s.writeFloat(0.7f);
    }
    // Tests for equality, unlike the blocks above: a number beyond 4110 would not get this field.
    if (version == 4110) s.writeInt16(0);
    // The chunk has to be closed before its bytes are copied out.
    chunk.endWrite();
    return modelStreamBytes(s);
}
