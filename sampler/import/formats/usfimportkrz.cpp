/*
 * Walks a file's chain of blocks once, lists its program and sample objects with their names, and
 * later decodes sound headers, keymaps and programs from the positions it noted. OpenFile fills
 * the object table and sound lists that the voice, sample and program calls index, so it has to
 * succeed before them. LoadProgram collects a program's layers first and then turns each layer's
 * keymap into zones whose samples are shared through the bank's folder. The calls share one read
 * position, the layer table and a name buffer, so they must not overlap. The same code serves
 * plain files and files inside a mounted volume, chosen once by fileMode.
 */
#include "sampler/import/formats/usfimportkrz.h"

#include "platform/sys/byteorder.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using platform::sys::loadBE16;
using platform::sys::loadBE32;

constexpr int32_t kUsfKrzHeaderBytes = 32;
// Bytes between an object's name and its first sound header. Bytes 2 and 3 hold the index of the
// last header, and bit 0 of byte 6 marks stereo.
constexpr int32_t kUsfKrzSampleFields = 12;
// A program's segments; far more than any program holds.
constexpr int32_t kUsfKrzMaxSegments = 65536;

// Bytes of a program segment, tag included.
int32_t usfKrzSegmentSize(uint8_t tag)
{
    // An unlisted tag counts as one byte, so the walk goes on with the very next byte as a tag.
    switch (tag) {
    case 8: case 9: case 32: case 33: case 34: case 35: case 39: case 80: case 81: case 82: case 83:
        return 16;
    case 15: case 16: case 17: case 20: case 21: case 104: case 105:
        return 8;
    case 24: case 25: case 26: case 27:
        return 4;
    case 64:
        return 32;
    default:
        return 1;
    }
}

} // namespace

// A missing or empty source selects file mode; otherwise the source is taken as a volume and
// mounted at once. fileMode has to be set before ScanDisk, which tests it. The qualified call
// shows that no override in a derived class can run from here.
UsfImportKrz::UsfImportKrz(UsfData* source)
{
    setData(source);
    setFormat(4, "Kurzweil", 0);
    print("*** New UsfImportKrz ***");
    addExtension(".krz", 4);
    addExtension(".k25", 4);
    addExtension(".k26", 4);
    fileMode = source == nullptr || source->getSourceSize() == 0;
    if (!fileMode)
        UsfImportKrz::ScanDisk();
}

UsfImportKrz::~UsfImportKrz() = default;

bool UsfImportKrz::ScanDisk()
{
    if (fileMode)
        return false;
    // With the counts at zero, voice and sample indexes from a file opened earlier are refused
    // until OpenFile runs again.
    visibleCount = 0;
    channelCount = 0;
    return mountVolume("Kurzweil");
}

// In volume mode the mounted volume is the single root.
int32_t UsfImportKrz::GetRootCount()
{
    return fileMode ? UsfImportAdv::GetRootCount() : 1;
}

const char* UsfImportKrz::GetRootName(int32_t index)
{
    return fileMode ? UsfImportAdv::GetRootName(index) : "Kurzweil";
}

int32_t UsfImportKrz::OpenFolder(const char* path)
{
    return fileMode ? UsfImportAdv::OpenFolder(path) : selectFolder(path);
}

int32_t UsfImportKrz::GetFolderCount()
{
    return fileMode ? UsfImportAdv::GetFolderCount() : folderCount;
}

const char* UsfImportKrz::GetFolderName(int32_t index)
{
    return fileMode ? UsfImportAdv::GetFolderName(index) : getSubFolderName(index);
}

// Counts with the same type, 0, that GetFileName passes, so that the indexes of both calls agree.
int32_t UsfImportKrz::GetFileCount()
{
    return fileMode ? UsfImportAdv::GetFileCount() : countFilesOfType(0);
}

const char* UsfImportKrz::GetFileName(int32_t index)
{
    return fileMode ? UsfImportAdv::GetFileName(index) : getFileNameOfType(index, 0);
}

// Size of the opened file in either mode, 0 without a source. The walks and sample reads take
// their limits from it.
int64_t UsfImportKrz::fileBytes()
{
    if (data == nullptr)
        return 0;
    return fileMode ? data->getSourceSize() : getCurrentFileSize();
}

// Everything kept from the previous file is dropped before the header is checked, so after a
// failure the importer lists no objects rather than old ones.
int32_t UsfImportKrz::OpenFile(const char* path)
{
    if (data == nullptr || path == nullptr)
        return kUsfNotFound;
    bool opened = fileMode ? data->openSource(path) : selectFile(path);
    if (!opened)
        return kUsfNotFound;
    beginXml(0);
    setSourceSwap(true);
    programNames.clear();
    sounds.clear();
    soundNames.clear();
    nextSuffix.clear();
    channelSounds.clear();
    objectCount = 0;
    visibleCount = 0;
    channelCount = 0;
    sampleDataOffset = 0;

    uint8_t head[32];
    if (!readSourceAt(0, head, 1, sizeof head) || std::memcmp(head, "PRAM", 4) != 0)
        return kUsfInvalidFile;
    // Byte offset of the sample data. Positions in the sound headers count 16-bit words from here.
    sampleDataOffset = loadBE32(head + 4);
    readObjectWalk();

    // The right half of a split pair gets no voice of its own; NewVoice reaches it through the
    // left half's partnerSound.
    for (int32_t s = 0; s < sounds.getCount() && visibleCount < kMaxVisible; ++s) {
        if (sounds.getRecord(s)->soundKind != kSoundSplitRight)
            visibleSounds[visibleCount++] = static_cast<int16_t>(s);
    }
    // One entry per channel, with a stereo sound entered twice in a row: mono, stereo, mono gives
    // 0, 1, 1, 2. channelOf tells left from right by that adjacency.
    for (int32_t s = 0; s < sounds.getCount(); ++s) {
        channelSounds.push_back(s);
        if (sounds.getRecord(s)->soundKind == kSoundStereo)
            channelSounds.push_back(s);
    }
    return kUsfOk;
}

// Each block starts with its negated size (4 bytes), type and id (2), two bytes not used here and
// the name field (2). A stored -96 at position 32 leads to the next block at 128. The walk ends
// quietly at the first block that does not fit, keeping the objects found so far.
void UsfImportKrz::readObjectWalk()
{
    const int64_t size = fileBytes();
    int64_t blockStart = 32;
    while (objectCount < kMaxObjects) {
        uint8_t head[10];
        if (blockStart + int64_t(sizeof head) > size || !readSourceAt(blockStart, head, 1, sizeof head))
            break;
        const auto stored = static_cast<int32_t>(loadBE32(head));
        if (stored == 0)
            break;
        const uint8_t high = head[4];
        const uint8_t low = head[5];
        const int32_t nameField = loadBE16(head + 8);
        if (nameField > 20)
            break;
        ObjectEntry& entry = objects[objectCount];
        entry = ObjectEntry();
        // For these types the upper six bits are the type and the lower ten the id: bytes 0x99
        // 0x05 give type 38 and id 261. Other types use one whole byte for each.
        if ((high >> 2) >= 36 && (high >> 2) <= 42) {
            entry.objectType = static_cast<uint16_t>(high >> 2);
            entry.objectId = static_cast<uint16_t>((high & 3) * 256 + low);
        } else {
            entry.objectType = high;
            entry.objectId = low;
        }
        // Points two bytes before the name field, so later readers find that field at offset 2 and
        // the name at offset 4.
        entry.objectPos = blockStart + 6;
        ++objectCount;

        // A field below 3 leaves no room for a name.
        char name[64] = {};
        // The field counts two bytes more than the text. With the limit of 20 above, at most 18
        // bytes are read, which fits the buffer.
        if (nameField >= 3 && !readSourceText(name, nameField - 2, sizeof name))
            break;
        for (int32_t i = 0; i < 20 && name[i] != 0; ++i) {
            if (static_cast<uint8_t>(name[i]) == 0x7F)
                name[i] = '-';
        }
        cleanName(name);

        // Programs are added in table order; LoadProgram finds its object by counting program
        // objects in that same order.
        if (entry.objectType == kProgramObject)
            programNames.add(name);
        else if (entry.objectType == kSampleObject)
            addSampleObject(entry, name);

        // Sizes are stored negated; a block that does not lead forwards, or
        // leads past the file, ends the walk.
        const int64_t next = blockStart - int64_t(stored);
        if (next <= blockStart || next >= size)
            break;
        blockStart = next;
    }
}

// The source must stand just after the object's name, as the walk leaves it. Makes one sound per
// header, or one per pair of headers when the object is stereo. The headers are only skimmed here;
// readSoundHeader decodes them on first use.
void UsfImportKrz::addSampleObject(ObjectEntry& entry, const char* name)
{
    print("Sample: %s", name);
    // An object's sounds lie next to each other in the list, so firstSound and soundCount are
    // enough to resolve a keymap's sub-sample number.
    entry.firstSound = static_cast<uint16_t>(std::min(sounds.getCount(), 0xFFFF));
    uint8_t fields[kUsfKrzSampleFields];
    if (!readSource(fields, 1, sizeof fields))
        return;
    const int32_t lastHeader = loadBE16(fields + 2);
    const bool stereo = (fields[6] & 1) != 0;
    const std::string objectName = name;
    int32_t added = 0;
    for (int32_t i = 0; i <= lastHeader && sounds.getCount() < kMaxSounds; ++i) {
        uint8_t header[kUsfKrzHeaderBytes];
        if (!readSource(header, 1, sizeof header))
            break;
        krz_sound sound;
        sound.soundKind = kSoundMono;
        sound.partnerSound = -1;
        sound.headerIndex = static_cast<uint16_t>(i);
        // Until the header is decoded this holds the object's file position; readSoundHeader then
        // replaces it with the position of the sample data.
        sound.channelBase[0] = entry.objectPos;
        int32_t channels = 1;
        if (stereo) {
            uint8_t second[kUsfKrzHeaderBytes];
            if (!readSource(second, 1, sizeof second))
                break;
            sound.soundKind = kSoundStereo;
            channels = 2;
            // The second header belongs to this sound, so headerIndex runs 0, 2, 4 in a stereo
            // object.
            ++i;
        }
        // Without this bit the sound is not for keymaps. The id 0xFFFF keeps the whole object out
        // of LoadProgram's index, which takes ids below 1024.
        if ((header[1] & 0x10) == 0) {
            sound.soundKind = kSoundUnmapped;
            entry.objectId = 0xFFFF;
        }
        std::string soundName = objectName;
        // The first sound keeps the plain object name, which the L/R search below depends on.
        // Later ones get the note name of their root key appended.
        if (soundNames.count(soundName) != 0) {
            char note[8];
            soundName += '-';
            soundName += noteName(header[0] + 12, note);
        }
        // Names are made unique as the name lists do it ("(2)", "(3)" ...),
        // against a hash set: a list walk per sound would cost the square of
        // the sound count.
        if (soundName.empty())
            soundName = "untitled";
        if (soundNames.count(soundName) != 0) {
            // Suffixes below the base's counter are all taken already.
            const std::string base = soundName;
            // On the first repeat n goes from 0 to 2, the name becomes base(2) and n is left at 3,
            // where the next repeat of this base starts.
            int32_t& n = nextSuffix[base];
            for (n = std::max(n, 2); soundNames.count(soundName) != 0; ++n)
                soundName = base + "(" + std::to_string(n) + ")";
        }
        int32_t at = sounds.add(soundName.c_str(), sound);
        // The name is taken back from the list, so that the set holds exactly what the list holds.
        soundNames.insert(sounds.getName(at));
        channelCount += channels;
        ++added;
        print("Krz: AddSample(%s) channel=%d", sounds.getName(at), channels);
    }
    entry.soundCount = static_cast<uint16_t>(added);

    // Two mono objects named ...L and ...R make one stereo pair.
    const size_t length = objectName.size();
    if (!stereo && lastHeader == 0 && added == 1 && sounds.getCount() > 1 && length > 2
        && objectName[length - 1] == 'R') {
        std::string left = objectName;
        left[length - 1] = 'L';
        // The search sees only sounds read so far, so the L object has to come before the R one in
        // the file; in the other order the two stay separate.
        const int32_t m = sounds.find(left.c_str(), -1);
        const int32_t j = sounds.getCount() - 1;
        if (m >= 0 && m != j) {
            krz_sound* l = sounds.getRecord(m);
            krz_sound* r = sounds.getRecord(j);
            l->soundKind = kSoundSplitLeft;
            l->partnerSound = static_cast<int16_t>(j);
            r->soundKind = kSoundSplitRight;
            r->partnerSound = static_cast<int16_t>(m);
            print("  Stereo split sample %d - %d", m, j);
        }
    }
}

// Cents from the given rate up to 48000: 24000 gives 1200, and rates above 48000 give negative
// values. Table rows win over the formula and can differ by a cent: 44056 returns 149 where the
// formula rounds to 148.
int32_t UsfImportKrz::rateCorrection(int64_t rate)
{
    static const int32_t table[][2] = {{44100, 147}, {44056, 149}, {40000, 316}, {35000, 547},
                                       {32000, 702}, {30000, 814}, {29000, 873}, {27000, 997},
                                       {25000, 1130}, {22500, 1312}, {20000, 1516}};
    for (const auto& row : table) {
        if (row[0] == rate)
            return row[1];
    }
    // The logarithm below needs a positive rate.
    if (rate <= 0)
        return 0;
    return static_cast<int32_t>(std::lround(1200.0 * std::log2(48000.0 / double(rate))));
}

// Leaves the source at the header with the given index: past the name, the 12 field bytes and
// headerIndex times 32 bytes. objectPos is the position stored by the walk, not the start of the
// block.
bool UsfImportKrz::seekToHeaders(int64_t objectPos, int32_t headerIndex)
{
    uint8_t head[4];
    if (!readSourceAt(objectPos, head, 1, sizeof head))
        return false;
    const int32_t nameField = loadBE16(head + 2);
    if (nameField > 20)
        return false;
    if (nameField >= 3)
        skipSource(nameField - 2);
    uint8_t fields[kUsfKrzSampleFields];
    if (!readSource(fields, 1, sizeof fields))
        return false;
    skipSource(int64_t(headerIndex) * kUsfKrzHeaderBytes);
    return true;
}

// Fills sample with channel c of sound s. The headers are decoded on the first call and kept in
// the sound's record, so later calls, also for the other channel, do not touch the file. Channel 1
// exists for stereo sounds only; a split pair is two sounds with a channel 0 each.
bool UsfImportKrz::readSoundHeader(int32_t s, int32_t c, UsfSamp* sample)
{
    krz_sound* sound = sounds.getRecord(s);
    if (sound == nullptr || sample == nullptr || c < 0 || c > 1 || (c == 1 && sound->soundKind != kSoundStereo))
        return false;
    // A rate of 0 means not decoded yet. A decoded rate cannot be 0, because a zero result is
    // replaced by 44100 below.
    if (sound->headerRate == 0) {
        setSourceSwap(true);
        if (!seekToHeaders(sound->channelBase[0], sound->headerIndex))
            return false;
        const int32_t channels = sound->soundKind == kSoundStereo ? 2 : 1;
        // Words of sample data the file holds.
        const int64_t words = (fileBytes() - sampleDataOffset) / 2;
        // Decoding works on a copy. If it fails, the record still has its zero rate and the
        // object's position, so a later call can start over.
        krz_sound read = *sound;
        int64_t lastFrame = 0;
        for (int32_t ch = 0; ch < channels; ++ch) {
            uint8_t h[kUsfKrzHeaderBytes];
            if (!readSource(h, 1, sizeof h))
                return false;
            const int32_t rootKey = h[0];
            const uint8_t flags = h[1];
            const int32_t pitch = loadBE16(h + 4);
            const int64_t start = loadBE32(h + 8);
            const int64_t loopStart = loadBE32(h + 16);
            const int64_t end = loadBE32(h + 20);
            const uint32_t period = loadBE32(h + 28);
            // The loop flag is inverted: a set bit 0x80 means no loop.
            const bool loop = (flags & 0x80) == 0 && loopStart < end;
            // A loop may begin before the start point, so the earlier of the two becomes frame 0.
            // With start 1000, loop start 400 and end 5000, base is 400, the start is 600 and the
            // loop runs from 0 to 4600.
            const int64_t base = std::min(start, loopStart);
            // The period is in nanoseconds. 22675 would divide to 44101, so it is set to 44100,
            // which rateCorrection finds in its table.
            int64_t rate = period == 0 ? 0 : 1000000000LL / period;
            if (period == 22675 || period == 0xFFFFFFFFu || rate == 0)
                rate = 44100;
            // In cents: rate 44100, root key 60 and a stored pitch of 6147 give 147 + 6000 - 6147
            // = 0.
            const int32_t tune = rateCorrection(rate) + rootKey * 100 - pitch;
            // The data must lie inside the file; an end past it is cut.
            if (end < start || base >= words)
                return false;
            // The last frame, inclusive and relative to base, cut to the last word the file holds.
            const int64_t last = std::min(end - base, words - base - 1);
            // Root key, start and loop come from the first channel. The second adds its own base,
            // may shorten the sound, and its rate and tune replace the first's.
            if (ch == 0) {
                read.channelBase[0] = base;
                read.headerRootKey = rootKey;
                read.headerStart = static_cast<int32_t>(start - base);
                lastFrame = last;
                read.headerLoopStart = 0;
                read.headerLoopEnd = 0;
                if (loop) {
                    read.headerLoopStart = static_cast<int32_t>(loopStart - base);
                    read.headerLoopEnd = static_cast<int32_t>(end - base);
                }
            } else {
                read.channelBase[1] = base;
                // Both channels share one length, so the shorter one decides.
                lastFrame = std::min(lastFrame, last);
            }
            read.headerRate = static_cast<int32_t>(rate);
            read.headerTune = tune;
        }
        if (lastFrame < read.headerStart)
            return false;
        read.headerEnd = static_cast<int32_t>(lastFrame);
        // The loop is cut along with the data. If nothing of it remains both ends become 0, since
        // a loop end of 0 stands for no loop below.
        read.headerLoopEnd = std::min(read.headerLoopEnd, read.headerEnd);
        if (read.headerLoopStart >= read.headerLoopEnd)
            read.headerLoopStart = read.headerLoopEnd = 0;
        *sound = read;
    }
    sample->setName(soundChannelName(s, c));
    sample->bitsPerSample = 16;
    sample->sampleRate = static_cast<uint32_t>(sound->headerRate);
    sample->channels = 1;
    sample->setRootKey(sound->headerRootKey);
    sample->setTune(std::clamp(sound->headerTune, -32768, 32767), 0);
    // headerEnd is the last frame itself, hence one more for the count.
    sample->setRange(sound->headerEnd + 1, sound->headerStart, 0);
    if (sound->headerLoopEnd != 0) {
        sample->setLoop(sound->headerLoopStart, sound->headerLoopEnd);
        sample->setLoopType(kUsfLoopForward);
    }
    // In 16-bit words from the start of the sample data, as ReadSampleData expects.
    sample->dataOffset = sound->channelBase[c];
    sample->setStorage(kUsfStoreKurzweil);
    return true;
}

// The result lies in nameBuffer, which GetVoiceName also uses, so it holds only until the next
// call of either. The -L and -R endings are what NewSampleFromPath takes apart again.
const char* UsfImportKrz::soundChannelName(int32_t s, int32_t c)
{
    const char* name = sounds.getName(s);
    const krz_sound* sound = sounds.getRecord(s);
    if (name == nullptr || sound == nullptr)
        return nullptr;
    if (sound->soundKind == kSoundStereo)
        std::snprintf(nameBuffer, sizeof nameBuffer, "%s-%s", name, c == 0 ? "L" : "R");
    else
        std::snprintf(nameBuffer, sizeof nameBuffer, "%s", name);
    return nameBuffer;
}

const char* UsfImportKrz::GetVoiceName(int32_t n)
{
    if (n < 0 || n >= visibleCount)
        return nullptr;
    const int32_t s = visibleSounds[n];
    const char* name = sounds.getName(s);
    std::snprintf(nameBuffer, sizeof nameBuffer, "%s", name ? name : "");
    // A split pair is shown under its common name: both PianoL and Piano-L become Piano.
    if (sounds.getRecord(s)->soundKind == kSoundSplitLeft) {
        size_t length = std::strlen(nameBuffer);
        if (length > 2 && nameBuffer[length - 1] == 'L') {
            nameBuffer[--length] = 0;
            if (nameBuffer[length - 1] == '-')
                nameBuffer[length - 1] = 0;
        }
    }
    return nameBuffer;
}

// Returns a new voice with its samples in the order left, right, or null if any of its headers
// cannot be read.
UsfVoice* UsfImportKrz::NewVoice(int32_t n)
{
    if (n < 0 || n >= visibleCount)
        return nullptr;
    const int32_t s = visibleSounds[n];
    const krz_sound* sound = sounds.getRecord(s);
    if (sound == nullptr)
        return nullptr;
    auto* voice = new UsfVoice;
    bool ok = readSoundHeader(s, 0, voice->newSample());
    if (ok && sound->soundKind == kSoundStereo)
        ok = readSoundHeader(s, 1, voice->newSample());
    else if (ok && sound->soundKind == kSoundSplitLeft)
        ok = readSoundHeader(sound->partnerSound, 0, voice->newSample());
    if (!ok) {
        delete voice;
        return nullptr;
    }
    return voice;
}

bool UsfImportKrz::channelOf(int32_t n, int32_t& sound, int32_t& channel) const
{
    // ScanDisk resets channelCount but leaves channelSounds filled, so both limits are tested.
    if (n < 0 || n >= channelCount || n >= static_cast<int32_t>(channelSounds.size()))
        return false;
    sound = channelSounds[static_cast<size_t>(n)];
    // The second entry of a stereo sound is its right channel.
    channel = n > 0 && channelSounds[static_cast<size_t>(n - 1)] == sound ? 1 : 0;
    return true;
}

const char* UsfImportKrz::GetSampleName(int32_t n)
{
    int32_t s = 0;
    int32_t c = 0;
    return channelOf(n, s, c) ? soundChannelName(s, c) : nullptr;
}

UsfSamp* UsfImportKrz::NewSample(int32_t n)
{
    int32_t s = 0;
    int32_t c = 0;
    if (!channelOf(n, s, c))
        return nullptr;
    auto* sample = new UsfSamp;
    if (!readSoundHeader(s, c, sample)) {
        delete sample;
        return nullptr;
    }
    return sample;
}

// The last part of the path is the sample's name and the rest is the file. The file is opened
// first, because the name is looked up in the sound list that opening fills.
UsfSamp* UsfImportKrz::NewSampleFromPath(const char* path)
{
    if (path == nullptr || splitPath(path) <= 2)
        return nullptr;
    const char* slash = std::strrchr(path, '/');
    std::string file(path, static_cast<size_t>(slash - path));
    const std::string name = slash + 1;
    if (UsfOpenFile(file.c_str()) != kUsfOk)
        return nullptr;
    int32_t s = sounds.find(name.c_str(), -1);
    int32_t c = 0;
    // The full name is tried first, since a mono sound may itself end in -L or -R. Otherwise
    // Piano-R means channel 1 of Piano, which readSoundHeader refuses unless that sound is stereo.
    if (s < 0 && name.size() > 2 && name[name.size() - 2] == '-'
        && (name.back() == 'L' || name.back() == 'R')) {
        s = sounds.find(name.substr(0, name.size() - 2).c_str(), -1);
        c = name.back() == 'R' ? 1 : 0;
    }
    if (s < 0)
        return nullptr;
    auto* sample = new UsfSamp;
    if (!readSoundHeader(s, c, sample)) {
        delete sample;
        return nullptr;
    }
    return sample;
}

UsfStream* UsfImportKrz::OpenStream(UsfSamp* sample)
{
    auto* stream = new UsfStreamDisk;
    stream->bind(this, sample);
    return stream;
}

// Returns the frames read, fewer than asked at the file's end and 0 on bad arguments or a failed
// read.
int32_t UsfImportKrz::ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t startFrame, int32_t frames)
{
    if (sample == nullptr || buffer == nullptr || frames <= 0 || startFrame < 0 || data == nullptr)
        return 0;
    setSourceSwap(true);
    // With sample data at 4096, a sample offset of 400 and start frame 100, reading begins at byte
    // 4096 + 2 * 500 = 5096.
    const int64_t from = sampleDataOffset + 2 * (int64_t(startFrame) + sample->dataOffset);
    // Only what the file holds is read.
    const int64_t available = std::max<int64_t>(0, (fileBytes() - from) / 2);
    const auto count = static_cast<int32_t>(std::min<int64_t>(frames, available));
    if (count <= 0 || !readSourceAt(from, buffer, 2, count))
        return 0;
    return count;
}

const char* UsfImportKrz::GetProgramName(int32_t index)
{
    return index >= 0 && index < programNames.getCount() ? programNames.get(index) : nullptr;
}

// An odd curve of three straight pieces: steps of 0.05 up to 8 (0.4), of 0.02 up to 33 (0.9) and
// of 0.01 beyond. 20 gives 0.64 and -20 gives -0.64.
float UsfImportKrz::adjustCurve(int8_t x)
{
    const int32_t a = std::abs(int32_t(x));
    const float sign = x < 0 ? -1.0f : 1.0f;
    if (a == 0)
        return 0.0f;
    if (a <= 8)
        return float(x) * 0.05f;
    if (a <= 33)
        return sign * (0.4f + float(a - 8) * 0.02f);
    return sign * (0.9f + float(a - 33) * 0.01f);
}

int32_t UsfImportKrz::LoadProgram(int32_t index, UsfBank* bank)
{
    const char* name = GetProgramName(index);
    if (bank == nullptr || name == nullptr)
        return kUsfNotFound;
    UsfProg* program = bank->newProgram(name);
    // The folder is found by file path, so programs loaded from one file into the same bank share
    // their samples.
    UsfFolder* folder = bank->findFolder(UsfGetFilePath());
    if (folder == nullptr)
        folder = bank->newFolder(UsfGetFilePath(), this);

    int32_t seen = 0;
    const ObjectEntry* object = nullptr;
    for (int32_t i = 0; i < objectCount && object == nullptr; ++i) {
        if (objects[i].objectType == kProgramObject && seen++ == index)
            object = &objects[i];
    }
    if (object == nullptr)
        return kUsfNotFound;
    setSourceSwap(true);
    uint8_t head[4];
    if (!readSourceAt(object->objectPos, head, 1, sizeof head))
        return kUsfReadError;
    const int32_t nameField = loadBE16(head + 2);
    const int32_t nameBytes = nameField >= 3 && nameField <= 20 ? nameField - 2 : 0;
    skipSource(nameBytes);

    // The layer table is a member reused by every load; without the reset, values a program does
    // not set would carry over from the last one.
    for (auto& layer : layers)
        layer = LayerRecord();
    layerCount = 0;
    // Indexes for the keymap runs: sample objects by id, the folder's samples
    // by name.
    std::fill(std::begin(sampleObjectById), std::end(sampleObjectById), int16_t(-1));
    // Runs backwards so that the first object in the file wins when an id occurs twice.
    for (int32_t o = objectCount - 1; o >= 0; --o) {
        if (objects[o].objectType == kSampleObject && objects[o].objectId < 1024)
            sampleObjectById[objects[o].objectId] = static_cast<int16_t>(o);
    }
    // The index belongs to the folder in use; entries from an earlier load could point into
    // another bank.
    folderSamples.clear();
    for (UsfNode* n = folder->getFirstChild(); n != nullptr; n = n->getNext()) {
        if (n->getName() != nullptr)
            folderSamples.emplace(n->getName(), static_cast<UsfSamp*>(n));
    }
    // The position passed must equal where the source stands now, after the four head bytes and
    // the name, since readSegments does not seek.
    readSegments(object->objectPos + 4 + nameBytes);
    // Keymaps wait until all segments are read: a layer is complete only then, and reading keymaps
    // moves the source.
    for (int32_t k = 0; k < layerCount; ++k)
        ReadKeymap(program, k, folder);
    return kUsfOk;
}

// Tag 9 opens a layer, and the segments after it apply to that layer until the next tag 9. Tag 0,
// the file's end or a failed read stops the walk and keeps the layers found so far.
void UsfImportKrz::readSegments(int64_t position)
{
    LayerRecord* current = nullptr;
    // Segments past the file's end are not read.
    const int64_t end = fileBytes();
    for (int32_t n = 0; n < kUsfKrzMaxSegments && position < end; ++n) {
        uint8_t segment[32] = {};
        if (!readSource(segment, 1, 1) || segment[0] == 0)
            break;
        const int32_t size = usfKrzSegmentSize(segment[0]);
        // Moved on before the body is read, so a segment reaching past the file is refused whole.
        position += size;
        if (position > end || (size > 1 && !readSource(segment + 1, 1, size - 1)))
            break;
        switch (segment[0]) {
        case 9:
            // A full table stops adding layers; their segments are ignored.
            current = layerCount < kMaxLayers ? &layers[layerCount++] : nullptr;
            if (current != nullptr) {
                current->layerKeyLow = segment[4];
                current->layerKeyHigh = segment[5];
                // Three bits each, in steps of 16, with the upper limit counted down from 127. A
                // byte of 0x11 gives 32 to 111, and 0 gives the full range.
                current->layerVelLow = static_cast<uint8_t>(((segment[6] >> 3) & 7) * 16);
                current->layerVelHigh = static_cast<uint8_t>(127 - (segment[6] & 7) * 16);
                current->layerEnabled = segment[7] != 0;
            }
            break;
        case 32:
            if (current != nullptr)
                current->defaultEnvelope = (segment[2] & 1) != 0;
            break;
        case 33:
            if (current != nullptr) {
                static const uint8_t defaultLevels[7] = {255, 255, 255, 200, 0, 0, 0};
                static const uint8_t defaultTimes[7] = {0, 0, 0, 100, 120, 0, 0};
                // Seven pairs of level and time, in bytes 2 to 15.
                for (int32_t i = 0; i < 7; ++i) {
                    current->envLevels[i] = current->defaultEnvelope ? defaultLevels[i] : segment[2 + 2 * i];
                    current->envTimes[i] = current->defaultEnvelope ? defaultTimes[i] : segment[3 + 2 * i];
                }
            }
            break;
        case 64:
            if (current != nullptr) {
                current->layerTranspose = static_cast<int8_t>(segment[2]);
                current->keymapAlt = loadBE16(segment + 8);
                current->keymapMain = loadBE16(segment + 12);
                const auto coarse = static_cast<int8_t>(segment[18]);
                const auto fine = static_cast<int8_t>(segment[19]);
                // In cents: coarse 1 and fine -20 give 80.
                current->layerTune = static_cast<int16_t>(fine + coarse * 100);
                current->layerKeyTracking = adjustCurve(static_cast<int8_t>(segment[4]))
                                            + adjustCurve(static_cast<int8_t>(segment[20]));
            }
            break;
        case 83:
            if (current != nullptr)
                current->layerPan = float(static_cast<int8_t>(segment[15]) >> 4) / 7.0f;
            break;
        default:
            break;
        }
    }
}

// Returns the folder's sample of that name, or makes and indexes it. A sample whose header cannot
// be read is not kept, so null comes back and the next zone tries again.
UsfSamp* UsfImportKrz::folderSample(UsfFolder* folder, int32_t sound, int32_t channel)
{
    const char* name = soundChannelName(sound, channel);
    if (name == nullptr)
        return nullptr;
    auto found = folderSamples.find(name);
    if (found != folderSamples.end())
        return found->second;
    UsfSamp* sample = folder->newSample(name);
    if (!readSoundHeader(sound, channel, sample)) {
        delete sample;
        return nullptr;
    }
    // name points into nameBuffer, which readSoundHeader has rewritten, but with the same sound
    // and channel and so the same text.
    folderSamples.emplace(name, sample);
    return sample;
}

// Turns layer k into a child of the program with one zone for each run of equal keymap entries,
// clipped to the layer's key and velocity ranges. A layer that is disabled, lacks a keymap or
// yields no zone leaves no node behind.
void UsfImportKrz::ReadKeymap(UsfProg* program, int32_t k, UsfFolder* folder)
{
    print("Krz: ReadKeymap(%d)", k);
    if (program == nullptr || folder == nullptr || k < 0 || k >= layerCount)
        return;
    const LayerRecord& layer = layers[k];
    // The main keymap goes first and the other one stands in when it is 0. Entries are read from
    // this one keymap alone; the second id only affects how stereo is built below.
    const uint16_t id = layer.keymapMain != 0 ? layer.keymapMain : layer.keymapAlt;
    const bool same = layer.keymapMain == layer.keymapAlt;
    const bool two = layer.keymapMain != 0 && layer.keymapAlt != 0 && !same;
    if (id == 0 || !layer.layerEnabled)
        return;
    const ObjectEntry* keymap = nullptr;
    for (int32_t i = 0; i < objectCount && keymap == nullptr; ++i) {
        if (objects[i].objectType == kKeymapObject && objects[i].objectId == id)
            keymap = &objects[i];
    }
    if (keymap == nullptr)
        return;

    UsfProg* node = program->newChild(nullptr);
    UsfEnv* envelope = node->addEnvelope(kUsfEnvKurzweil, 0);
    static const int32_t stageTypes[7] = {kUsfStageAttack, kUsfStageAttack, kUsfStageAttack, kUsfStageDecay,
                                          kUsfStageRelease, kUsfStageRelease, kUsfStageRelease};
    for (int32_t s = 0; s < 7; ++s) {
        // The first attack and the decay are added even with time 0, the others only with a time.
        // The default times 0, 0, 0, 100, 120, 0, 0 give three stages.
        if (s == 0 || s == 3 || layer.envTimes[s] != 0)
            envelope->addStageTo(stageTypes[s], layer.envTimes[s], layer.envLevels[s], 0);
    }
    node->setTune(layer.layerTune + layer.layerTranspose * 100);

    setSourceSwap(true);
    uint8_t head[4];
    bool ok = readSourceAt(keymap->objectPos, head, 1, sizeof head);
    const int32_t nameField = ok ? loadBE16(head + 2) : 0;
    char name[64] = {};
    if (ok && nameField >= 3 && nameField <= 20)
        ok = readSourceText(name, nameField - 2, sizeof name);
    cleanName(name);
    node->setName(name);
    uint8_t fields[28];
    if (ok)
        ok = readSource(fields, 1, sizeof fields);
    if (!ok) {
        delete node;
        return;
    }
    const uint16_t defaultId = loadBE16(fields);
    // A bit mask of the fields each entry holds. 25 has both tune bits, 0x10 and 0x08, and is
    // handled as 17: a two-byte tune and a sub-sample number.
    uint16_t method = loadBE16(fields + 2);
    if (method == 25)
        method = 17;
    // Index of the last entry, so each velocity zone holds one entry more than this.
    const int32_t last = loadBE16(fields + 8);
    uint16_t table[8];
    for (int32_t v = 0; v < 8; ++v)
        table[v] = loadBE16(fields + 12 + 2 * v);

    // Velocity zones: a slot whose value rises above its predecessor's opens
    // the next one.
    int32_t zoneLow[8];
    int32_t zoneHigh[8];
    int32_t zones = 0;
    // The slots 0, 0, 0, 5, 5, 5, 5, 5 give two zones, 0 to 47 and 48 to 127. An equal or lower
    // value extends the current zone.
    for (int32_t v = 0; v < 8; ++v) {
        if (v == 0 || table[v] > table[v - 1])
            zoneLow[zones++] = v * 16;
        zoneHigh[zones - 1] = v * 16 + 15;
    }

    // Method 0x13 gives 2 + 2 + 1 = 5 bytes. All bits together make 7, which fits the entry
    // buffer. With none set, every entry is the default sample.
    const int32_t entryBytes = ((method & 0x10) ? 2 : 0) + ((method & 0x08) ? 1 : 0) + ((method & 0x04) ? 1 : 0)
                               + ((method & 0x02) ? 2 : 0) + ((method & 0x01) ? 1 : 0);
    // Entries that would run past the file are not read.
    const int64_t fileEnd = fileBytes();
    int64_t position = keymap->objectPos + 4 + (nameField >= 3 ? nameField - 2 : 0) + sizeof fields;

    int32_t zoneCount = 0;
    // The zones' entries follow each other in the file, so position and source run on from one
    // zone to the next.
    for (int32_t z = 0; z < zones && ok; ++z) {
        int32_t runId = 0;
        int32_t runSub = 1;
        int32_t runTune = 0;
        int32_t runStart = 0;
        for (int32_t i = 0; i <= last; ++i) {
            uint8_t entry[8] = {};
            position += entryBytes;
            if (position > fileEnd || (entryBytes > 0 && !readSource(entry, 1, entryBytes))) {
                ok = false;
                break;
            }
            int32_t tune = 0;
            int32_t sampleId = defaultId;
            int32_t sub = 1;
            const uint8_t* p = entry;
            // The fields must be taken in this order, because p moves past each one that is
            // present.
            if (method & 0x10) {
                tune = static_cast<int16_t>(loadBE16(p));
                p += 2;
            }
            if (method & 0x08)
                tune = static_cast<int8_t>(*p++);
            if (method & 0x04)
                ++p;
            if (method & 0x02) {
                sampleId = loadBE16(p);
                p += 2;
            }
            if (method & 0x01)
                sub = *p;
            if (i == 0) {
                runId = sampleId;
                runSub = sub;
                runTune = tune;
                runStart = 0;
            }
            // The last entry always closes the run.
            if (i == last)
                sampleId = -1;
            if (sampleId == runId && sub == runSub && tune == runTune)
                continue;

            int32_t sound = -1;
            const int32_t o = runId >= 0 && runId < 1024 ? sampleObjectById[runId] : -1;
            // A sub-sample the object does not have names no sound.
            if (o >= 0 && runSub >= 1 && runSub <= objects[o].soundCount)
                sound = objects[o].firstSound + runSub - 1;
            bool valid = runId != 0 && runId != 168;
            // Entry 0 is key 12, and the closing entry i is not part of the run. Without
            // transpose, a run opened at 48 and closed at 60 covers keys 60 to 71.
            auto low = static_cast<uint8_t>(runStart - layer.layerTranspose + 12);
            auto high = static_cast<uint8_t>(i - layer.layerTranspose + 11);
            runStart = i;
            if (low > layer.layerKeyHigh || high < layer.layerKeyLow || low > high) {
                valid = false;
            } else {
                low = std::max(low, layer.layerKeyLow);
                high = std::min(high, layer.layerKeyHigh);
            }
            int32_t velLow = zoneLow[z];
            int32_t velHigh = zoneHigh[z];
            if (velLow > layer.layerVelHigh || velHigh < layer.layerVelLow) {
                valid = false;
            } else {
                velLow = std::max<int32_t>(velLow, layer.layerVelLow);
                velHigh = std::min<int32_t>(velHigh, layer.layerVelHigh);
            }
            // The zone limit counts across all velocity zones of the layer.
            if (valid && sound >= 0 && sound < sounds.getCount() && zoneCount < kMaxZonesPerLayer) {
                ++zoneCount;
                // Filling a new sample reads its header elsewhere in the file.
                const int64_t resume = tellSource();
                const krz_sound* record = sounds.getRecord(sound);
                const int16_t kind = record->soundKind;
                const int16_t partner = record->partnerSound;
                UsfSamp* first = folderSample(folder, sound, 0);
                if (first != nullptr) {
                    UsfProg* zone = node->newChild(nullptr);
                    zone->setKeyRange(low, high);
                    zone->setTune(runTune);
                    UsfVoice* voice = zone->makeVoice();
                    // The layer's pan stays for a single sample; the branches below set it back to
                    // the centre when two samples form the voice.
                    zone->setPan(layer.layerPan);
                    zone->setVelocityRange(velLow, velHigh);
                    zone->setKeyTracking(layer.layerKeyTracking);
                    voice->addSample(first);
                    if (kind == kSoundStereo) {
                        zone->setPan(0);
                        if (UsfSamp* right = folderSample(folder, sound, 1))
                            voice->addSample(right);
                    } else if (same) {
                        zone->setPan(0);
                        voice->addSample(first);
                    } else if (two && kind == kSoundSplitLeft) {
                        zone->setPan(0);
                        if (UsfSamp* right = folderSample(folder, partner, 0))
                            voice->addSample(right);
                    }
                }
                // The next entry is read from here, so the source has to return even when no zone
                // was made.
                data->seekAbsolute(resume);
            }
            runId = sampleId;
            runSub = sub;
            runTune = tune;
        }
    }
    if (node->getFirstChild() == nullptr)
        delete node;
}
