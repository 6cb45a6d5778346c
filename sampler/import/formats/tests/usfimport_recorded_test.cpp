// Every importer over its fuzz corpus against digests recorded from the code
// when the test was written: the programs each file loads, the voices and
// samples it makes and frames read through each sample's stream, the sample
// header loader's fields and the GigaStudio decoder's frames. A rework of the
// byte readers or the file helpers must leave every one unchanged.
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usflib.h"
#include "sampler/import/core/usfprint.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/fuzz/usf_disk_sparse.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/formats/usfsamploader.h"
#include "sampler/import/formats/usfstreamgiga.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns what an importer gives back for one input into a single 64-bit number that can be compared
// with a stored one. The test reads the corpus folder by folder, and the folder's name picks the
// path: the header loader, the Giga decoder or a full importer. Each path writes the input to a
// temporary file, drives the code under test and feeds the results, failures included, into one
// digest. The digest depends on the order of the add calls, so moving, adding or dropping one
// changes the recorded values.
struct UsfRecordedDigest
{
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    // The run's temporary folder stands as "<dir>" in texts, so paths the
    // importers print do not change the digest.
    std::string folder;
    // The check for an empty folder also ends the loop: an empty string is found at position 0 of
    // any text, so the replacing would never stop.
    void add(const std::string& text)
    {
        std::string t = text;
        for (size_t at; !folder.empty() && (at = t.find(folder)) != std::string::npos;)
            t.replace(at, folder.size(), "<dir>");
        add(t.data(), t.size());
    }
    // Narrower integers widen to eight bytes here, so a plain -1 and an int64_t -1 hash alike. The
    // bytes go in as the machine stores them.
    void add(int64_t v) { add(&v, sizeof v); }
};

std::vector<uint8_t> usfRecordedRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names starting with a dot are left out, "." and ".." among them. readdir promises no order,
// hence the sort; a folder that can't be opened gives an empty list.
std::vector<std::string> usfRecordedNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Holds one input on disk for as long as the object lives, in a folder of its own. The path stays
// empty when no folder could be made, and the destructor then removes nothing.
struct UsfRecordedFile
{
    std::string path;
    UsfRecordedFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // mkdtemp writes the final name into this array and returns a pointer to it, so it must be
        // writable, and the name is copied into path before the constructor ends.
        char pattern[] = "/tmp/usfrecordedXXXXXX";
        const char* folder = ::mkdtemp(pattern);
        if (folder == nullptr)
            return;
        path = std::string(folder) + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~UsfRecordedFile()
    {
        if (path.empty())
            return;
        ::unlink(path.c_str());
        ::rmdir(path.substr(0, path.rfind('/')).c_str());
    }
};

// The open file's programs, voices and samples, with frames from each sample's middle.
void usfRecordedOpenFile(UsfImport& importer, UsfRecordedDigest& d)
{
    for (int32_t i = 0; i < std::min(importer.UsfGetProgramCount(), 16); ++i) {
        UsfBank bank;
        d.add(importer.UsfLoadProgram(i, &bank));
        d.add(usfFormatBank(bank));
    }
    for (int32_t i = 0; i < std::min(importer.UsfGetVoiceCount(), 16); ++i) {
        std::unique_ptr<UsfVoice> voice(importer.UsfNewVoice(i));
        // Packs three values into one: 2 samples, root key 60 and rate 44100 give
        // 0x0002003C0000AC44. A missing voice counts as -1, so its place in the order is kept.
        d.add(voice ? int64_t(voice->getSampleCount()) << 48 | int64_t(voice->getRootKey()) << 32 | voice->getSampleRate() : -1);
    }
    // Room for 512 frames of up to eight channels.
    std::vector<int16_t> frames(size_t(512) * 8);
    for (int32_t i = 0; i < std::min(importer.UsfGetSampleCount(), 16); ++i) {
        std::unique_ptr<UsfSamp> sample(importer.UsfNewSample(i));
        if (!sample) {
            d.add(-1);
            continue;
        }
        d.add(std::string(sample->getName() != nullptr ? sample->getName() : "(none)"));
        d.add(int64_t(sample->frameCount) << 16 | sample->channels << 8 | sample->bitsPerSample);
        // The cast keeps a negative loop end out of the upper half: start 5 and end -1 give
        // 0x00000005FFFFFFFF, where plain sign extension would wipe out the start.
        d.add(int64_t(sample->loopStart) << 32 | uint32_t(sample->loopEnd));
        d.add(int64_t(sample->sampleRate));
        // The same sample again through its path, when the format takes one.
        if (const char* name = importer.UsfGetSampleName(i)) {
            const std::string path = std::string(importer.UsfGetFilePath()) + "/" + name;
            std::unique_ptr<UsfSamp> again(importer.UsfNewSampleFromPath(path.c_str()));
            d.add(again ? int64_t(again->frameCount) << 32 | uint32_t(again->id) : -3);
            if (again && again->getName() != nullptr)
                d.add(std::string(again->getName()));
            // Opens the file again after the load by path, because the stream below and the later
            // samples need it open in the importer. Cutting at the last slash gives back
            // UsfGetFilePath() when the name has no slash. If opening fails, the remaining samples
            // are skipped.
            if (importer.UsfOpenFile(path.substr(0, path.rfind('/')).c_str()) < 0)
                return;
        }
        std::unique_ptr<UsfStream> stream(importer.UsfOpenStream(sample.get()));
        if (!stream) {
            d.add(-2);
            continue;
        }
        // The whole buffer is hashed whatever the read returns, so it is cleared first; otherwise
        // a short read would hash frames left from the sample before.
        std::fill(frames.begin(), frames.end(), 0);
        // Centres the 512 frames: a sample of 2000 starts at (2000 - 512) / 2 = 744. One shorter
        // than 512 starts at 0.
        stream->setPosition(std::max(sample->frameCount - 512, 0) / 2);
        d.add(stream->readFrames16(frames.data(), 512));
        d.add(frames.data(), frames.size() * sizeof(int16_t));
    }
}

// A disk image walked from each root as the dump walks it, every file opened.
void usfRecordedDisk(UsfImport& importer, UsfRecordedDigest& d)
{
    std::vector<std::string> files;
    std::vector<std::pair<std::string, int32_t>> folders;
    for (int32_t r = 0; r < importer.UsfGetRootCount(); ++r) {
        if (const char* root = importer.UsfGetRootName(r))
            folders.emplace_back(std::string("/") + root + "/", 0);
    }
    // The last folder added is visited first. The limits of 256 visits and six levels below a root
    // end the walk even when a damaged image links a folder back to itself.
    for (int32_t visited = 0; !folders.empty() && visited < 256; ++visited) {
        // A copy, not a reference: pop_back destroys the element, and the pushes below may move
        // the vector's storage.
        auto [folder, depth] = folders.back();
        folders.pop_back();
        d.add(folder);
        if (importer.UsfOpenFolder(folder.c_str()) != kUsfOk)
            continue;
        for (int32_t i = 0; i < importer.UsfGetFolderCount() && depth < 6; ++i) {
            if (const char* name = importer.UsfGetFolderName(i))
                folders.emplace_back(folder + name + "/", depth + 1);
        }
        for (int32_t i = 0; i < importer.UsfGetFileCount(); ++i) {
            if (const char* name = importer.UsfGetFileName(i))
                files.push_back(folder + name);
        }
    }
    for (size_t i = 0; i < std::min<size_t>(files.size(), 24); ++i) {
        d.add(files[i]);
        int32_t opened = importer.UsfOpenFile(files[i].c_str());
        d.add(opened);
        if (opened >= 0)
            usfRecordedOpenFile(importer, d);
    }
}

uint64_t usfRecordedImporter(const std::string& folder, const std::vector<uint8_t>& bytes)
{
    UsfRecordedDigest d;
    std::vector<uint8_t> image = bytes;
    const bool sparse = folder == "usf_rd7" || folder == "usf_s13";
    // These two corpora hold a compact form of a disk, which is spread out into a flat image so
    // that the importer can open it as an ordinary file.
    if (sparse) {
        UsfFuzzSparseDisk disk(bytes.data(), bytes.size());
        image.assign(size_t(disk.GetSize()), 0);
        if (!image.empty())
            disk.readItemsAt(0, image.data(), 1, int64_t(image.size()));
    }
    const bool diskImage = sparse || folder == "usf_emu" || folder == "usf_krz_disk";
    // A new corpus folder of plain files needs a row here, since at() throws for a name it doesn't
    // find.
    static const std::map<std::string, std::string> kNames = {
        {"usf_sf2", "input.sf2"}, {"usf_gig", "input.gig"}, {"usf_exs", "input.exs"},
        {"usf_nki", "input.nki"}, {"usf_krz", "input.krz"}};
    // Declared before the library and the importer, so it is destroyed after them and the file
    // outlives whatever reads it.
    UsfRecordedFile file(diskImage ? "image.img" : kNames.at(folder), image);
    d.folder = file.path.substr(0, file.path.rfind('/'));
    UsfLib lib;
    std::unique_ptr<UsfImport> importer;
    if (diskImage) {
        importer.reset(lib.newImageImport(file.path.c_str()));
        // When the library finds no importer for the image, the Kurzweil one is tried directly and
        // kept only if it mounts. The source is deleted here only if it fails to open, before any
        // importer has been given it.
        if (!importer && folder == "usf_krz_disk") {
            auto* source = new UsfDataFile;
            source->markOwned();
            if (source->openSource(file.path.c_str())) {
                auto krz = std::make_unique<UsfImportKrz>(source);
                if (krz->isMounted())
                    importer = std::move(krz);
            } else {
                delete source;
            }
        }
        d.add(importer ? importer->getFormatCode() : -1);
        if (importer)
            usfRecordedDisk(*importer, d);
        return d.h;
    }
    // Zero-filled, so an input shorter than the header is padded with zeros and the type check can
    // read the full length.
    uint8_t header[UsfLib::kFileHeaderLength] = {};
    std::memcpy(header, image.data(), std::min(image.size(), sizeof header));
    importer.reset(lib.newFileImport(UsfLib::getFileType(header, sizeof header)));
    d.add(importer ? importer->getFormatCode() : -1);
    if (!importer)
        return d.h;
    int32_t opened = importer->UsfOpenFile(file.path.c_str());
    d.add(opened);
    if (opened >= 0)
        usfRecordedOpenFile(*importer, d);
    return d.h;
}

uint64_t usfRecordedSampLoader(const std::vector<uint8_t>& bytes)
{
    UsfRecordedDigest d;
    // The same bytes are loaded under three extensions. The fields are recorded after a failed
    // load too, so what a failure leaves in the loader is also fixed.
    for (const char* name : {"input.wav", "input.aif", "input.s"}) {
        UsfRecordedFile file(name, bytes);
        UsfSampLoader loader;
        d.add(loader.load(file.path.c_str()) ? 1 : 0);
        d.add(int64_t(loader.sampleRate) << 32 | uint32_t(loader.frameCount));
        d.add(int64_t(loader.channels) << 16 | loader.bitsPerSample);
        d.add(loader.dataOffset);
        d.add(int64_t(loader.loopStart) << 32 | uint32_t(loader.loopEnd));
        d.add(int64_t(loader.rootKey) << 32 | uint32_t(loader.loopType));
        d.add(int64_t(loader.tune) << 32 | uint32_t(loader.storage));
        d.add(int64_t(loader.start) << 32 | uint32_t(loader.end));
    }
    return d.h;
}

uint64_t usfRecordedGiga(const std::vector<uint8_t>& bytes)
{
    UsfRecordedDigest d;
    if (bytes.empty())
        return d.h;
    UsfRecordedFile file("wave.raw", std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
    UsfSamp sample;
    // The first input byte sets up the stream and the rest is its data. For 0x0D the low bits 01
    // give 2 channels, bit 2 gives 24 bits, and 13 >> 3 = 1 gives a block size of 64. Low bits 11
    // wrap round to 1 channel.
    sample.channels = static_cast<uint16_t>(1 + (bytes[0] & 3) % 3);
    sample.bitsPerSample = (bytes[0] & 4) != 0 ? 24 : 16;
    const int32_t blockSize = (bytes[0] >> 3) * 64;
    sample.setRange(4096, 0, 0);
    UsfStreamGiga stream;
    stream.bind(nullptr, &sample);
    const bool opened = stream.openFile(file.path.c_str(), 0, blockSize);
    d.add(opened ? 1 : 0);
    if (!opened)
        return d.h;
    std::vector<int16_t> shorts(size_t(4096) * 3);
    std::vector<float> floats(size_t(4096) * 3);
    // Hashes just the frames returned, after their count, so a change in how the reads are split
    // shows up even when the audio is the same.
    for (int32_t got; (got = stream.readFrames16(shorts.data(), 700)) > 0;) {
        d.add(got);
        d.add(shorts.data(), size_t(got) * sample.channels * sizeof(int16_t));
    }
    // Seeks back after the sequential reads, to cover repositioning and the float path. Frames
    // 1000 to 3999 stay inside the 4096 set above, and 3000 frames of three channels fit the
    // buffer.
    stream.setPosition(1000);
    const int32_t got = stream.readFramesFloat(floats.data(), 3000);
    d.add(got);
    if (got > 0)
        d.add(floats.data(), size_t(got) * sample.channels * sizeof(float));
    return d.h;
}

uint64_t usfRecordedRun(const std::string& folder, const std::vector<uint8_t>& bytes)
{
    if (folder == "usf_samp_loader")
        return usfRecordedSampLoader(bytes);
    if (folder == "usf_giga_stream")
        return usfRecordedGiga(bytes);
    return usfRecordedImporter(folder, bytes);
}

} // namespace

// USF_RECORD=1 prints the table from the code as it stands.
TEST(UsfImportRecorded, EveryCorpusInputImportsAsRecorded)
{
    // The included rows have the form printed below under USF_RECORD, so that output can serve as
    // the table.
    static const struct
    {
        const char* name;
        uint64_t digest;
    } kRecorded[] = {
#include "sampler/import/formats/tests/usfimport_recorded.inc"
    };
    const std::string root = std::string(BRISEL_SOURCE_DIR) + "/sampler/import/formats/fuzz/corpus/";
    std::map<std::string, uint64_t> found;
    for (const std::string& folder : usfRecordedNames(root)) {
        for (const std::string& name : usfRecordedNames(root + folder))
            found[folder + "/" + name] = usfRecordedRun(folder, usfRecordedRead(root + folder + "/" + name));
    }
    // Recording returns before the comparisons, so such a run checks nothing. The map keeps the
    // printed rows sorted by name.
    if (std::getenv("USF_RECORD") != nullptr) {
        for (const auto& [name, digest] : found)
            std::printf("    {\"%s\", 0x%016" PRIx64 "ull},\n", name.c_str(), digest);
        return;
    }
    // Equal counts, along with finding each row's name below, mean that a corpus file without a
    // row fails the test just as a row without a file does.
    ASSERT_EQ(found.size(), std::size(kRecorded));
    for (const auto& row : kRecorded) {
        SCOPED_TRACE(row.name);
        // Stops here if the input is missing, because found[row.name] would otherwise insert a
        // zero digest. A wrong digest lets the loop go on, so one run lists every mismatch.
        ASSERT_EQ(found.count(row.name), 1u);
        EXPECT_EQ(found[row.name], row.digest);
    }
}
