// Writes the fuzz corpora of the FAT, Kurzweil and E-mu readers from the
// fixture writers. Run on demand:
//   USF_CORPUS_DIR=sampler/import/formats/fuzz/corpus
//   sampler_import_formats_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteDiskFuzzCorpora*'
#include "usfemuwriter.h"
#include "usffatwriter.h"
#include "usfkrzwriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Makes the folder if needed and replaces any file of the same name. mkdir creates one level only,
// so the corpus root must already exist; a folder left from an earlier run is fine, as its result
// is not looked at.
void corpusWrite(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    ::mkdir(folder.c_str(), 0755);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The file and copies cut at a third, a half and 30 bytes short.
void corpusWriteCuts(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    // The whole file goes first under its plain name. The cuts round down, so 100 bytes give 33
    // and 50.
    corpusWrite(folder, name, bytes);
    corpusWrite(folder, name + "_cut_third", std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 3)));
    corpusWrite(folder, name + "_cut_half", std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)));
    // Without this test, end() - 30 would point before the start of a shorter file.
    if (bytes.size() > 30)
        corpusWrite(folder, name + "_cut_30", std::vector<uint8_t>(bytes.begin(), bytes.end() - 30));
}

// A rising ramp in steps of 301, so frames differ from each other. Up to n = 109 the values fit in
// 16 bits; the callers here ask for 24 at most.
std::vector<int16_t> corpusFrames(int32_t n)
{
    std::vector<int16_t> v;
    for (int32_t i = 0; i < n; ++i)
        v.push_back(int16_t(i * 301));
    return v;
}

// A program over a stereo object, a split pair and a mono sample, two
// layers (one with the default envelope), keymaps with two velocity zones.
std::vector<uint8_t> corpusKrz()
{
    UsfKrzWriter w;
    UsfKrzHeader h;
    // samples() adds the frames and returns where they begin. The end is the last frame itself, so
    // 24 frames end at start + 23.
    h.start = h.loopStart = w.samples(corpusFrames(24));
    h.end = h.start + 23;
    // Copies the left header and then moves it to its own frames; the loop start has to move along
    // with the start.
    UsfKrzHeader r = h;
    r.start = r.loopStart = w.samples(corpusFrames(24));
    r.end = r.start + 23;
    w.sampleObject(200, "STEREO", {h, r}, true);
    w.sampleObject(201, "PAIR-L", {h});
    w.sampleObject(202, "PAIR-R", {r});
    // Objects 200 and 201 were already written from h, so these changes reach object 203 only.
    h.flags = 0x90;
    h.period = 31250;
    w.sampleObject(203, "MONO", {h, h});
    std::vector<uint8_t> entries;
    // Entries 0-19 name object 200, 20-39 object 201 and the rest 203. The byte after the number
    // is 1 up to entry 49 and then 2; object 203 has two headers to match. No entry names 202.
    for (int32_t i = 0; i < 64; ++i) {
        UsfKrzWriter::put16(entries, uint32_t(i < 20 ? 200 : i < 40 ? 201 : 203));
        entries.push_back(uint8_t(i < 50 ? 1 : 2));
    }
    w.keymap(300, "MAP", 200, 0x03, 31, {1, 1, 1, 1, 4, 4, 4, 4}, entries);
    UsfKrzLayer a;
    a.keymapMain = 300;
    a.velocity = 0x09;
    a.envelope = {255, 0, 200, 10, 100, 20, 0, 30, 0, 0, 0, 0, 0, 0};
    a.pan = true;
    a.panByte = 0x70;
    // Copied once layer a is complete, so the two differ only in the lines below.
    UsfKrzLayer b = a;
    b.keymapAlt = 301;
    b.defaultEnvelope = true;
    b.transpose = -12;
    w.program(100, "PROGRAM", {a, b});
    return w.finish();
}

TEST(UsfKrzEmuCorpus, DISABLED_WriteDiskFuzzCorpora)
{
    const char* root = std::getenv("USF_CORPUS_DIR");
    // Has to stop here when the variable is unset: a std::string can't be built from a null
    // pointer.
    ASSERT_NE(root, nullptr);
    const std::string base = root;

    // Kurzweil object files.
    const std::string krz = base + "/usf_krz";
    corpusWrite(krz, "empty", UsfKrzWriter().finish());
    corpusWriteCuts(krz, "program", corpusKrz());
    {
        UsfKrzWriter w;
        w.object(36, 100, "BACK", {0}, 40);
        w.object(36, 101, "LONGNAME", {0}, 0, 21);
        corpusWrite(krz, "positive_size", w.finish());
    }

    // FAT disks holding Kurzweil files.
    const std::string fat = base + "/usf_krz_disk";
    UsfFatWriter w;
    w.clusters = 60;
    w.sectorsPerFat = 1;
    w.reset();
    int32_t sounds = w.folder(0, "SOUNDS");
    std::vector<uint8_t> file = corpusKrz();
    std::vector<int32_t> chain;
    // One cluster for each 512 bytes, rounded up, and deliberately scattered: even steps use 20 +
    // i and odd ones 40 + i, giving 20, 41, 22, 43. A reader that ignored the table and read
    // straight on would get the wrong bytes.
    for (int32_t i = 0; i * 512 < int32_t(file.size()); ++i)
        chain.push_back(20 + (i % 2 == 0 ? i : 20 + i));
    w.fileIn(sounds, "PIANO", "KRZ", file, chain);
    w.file(sounds, "README", "TXT", {1, 2, 3});
    w.addEntry(0, UsfFatWriter::entry("LABEL", "", 0x08, 0, 0));
    corpusWriteCuts(fat, "disk", w.image());
    corpusWrite(fat, "marked", UsfFatWriter::behindMark(w.image()));
    {
        // Works on a copy, so the disk written above keeps its sound tables.
        UsfFatWriter loop = w;
        // A folder entry inside SOUNDS that points back at SOUNDS, so a walk through the folders
        // never reaches a bottom.
        loop.addEntry(sounds, UsfFatWriter::entry("UP", "", 0x10, uint16_t(sounds), 0));
        // The second cluster of the file leads back to the first: 20, 41, 20 and so on. This needs
        // a file of more than 512 bytes, or there is no chain[1].
        loop.fat[size_t(chain[1])] = uint16_t(chain[0]);
        corpusWrite(fat, "loops", loop.image());
    }

    // E-mu disks, one bank each: an EIII bank, an EIV bank and a larger EIII
    // bank; the first two also cut in the middle of the bank and 30 bytes short.
    const std::string emu = base + "/usf_emu";
    UsfEmuSample mono;
    mono.name = "MONO";
    mono.left = corpusFrames(20);
    mono.loop = true;
    mono.loopStart = 2;
    mono.loopEnd = 19;
    // Takes over the loop from 2 to 19 as well; the right side gets the same 20 frames as the
    // left.
    UsfEmuSample stereo = mono;
    stereo.name = "STEREO";
    stereo.mode = 3;
    stereo.right = corpusFrames(20);
    UsfEmu3Preset p;
    p.name = "GRAND";
    for (int32_t k = 44; k < 88; ++k)
        p.keymap[k] = 1;
    p.zones = {{1, 0, 0, 1}, {0, 0, 1, 0xFF}};
    p.voices = {UsfEmu3Preset::voice(1), UsfEmu3Preset::voice(2)};
    p.voices[0][45] = 9;
    p.voices[0][14] = 100;
    p.voices[1][26] = 2;
    p.voices[1][25] = 30;
    UsfEmu4Bank b4;
    b4.chunk("E4Ma", {0, 0, 0, 0});
    b4.chunk("TOC1", {0, 0, 0, 0});
    b4.sample(1, mono);
    b4.sample(2, stereo);
    std::vector<uint8_t> v = UsfEmu4Bank::voice(2);
    v[108] = 10;
    v[109] = 127;
    v[188] = 16;
    v[189] = 48;
    v[190] = 8;
    // The two zones meet without a gap, 0 to 60 and 61 to 127. The preset after this one has no
    // voices at all.
    b4.preset("LEAD", 0, 0, {{v, {UsfEmu4Bank::zone(1, 0, 60), UsfEmu4Bank::zone(2, 61, 127)}}});
    b4.preset("E-mu System", 0, 0, {});
    UsfEmu3Preset q = p;
    q.voices[0][2] = 0x40;
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> banks = {
        {"eiii", usfEmu3Bank("EMULATOR THREE", {p}, {mono, stereo})},
        {"eiv", b4.b},
        {"larger_bank", usfEmu3Bank("EIIIX BANK", {q}, std::vector<UsfEmuSample>(3, mono))},
    };
    for (const auto& [name, bank] : banks) {
        // A new writer for each bank, so every image holds one bank. The number 1 in the folder
        // entry and in bank() must agree for the entry to lead to it.
        UsfEmuWriter e;
        e.bankAreaBlock = 30;
        int32_t f = e.folder("FACTORY");
        e.bankEntry(f, "BANK", 1);
        e.bank(1, bank);
        std::vector<uint8_t> image = e.image();
        corpusWrite(emu, name, image);
        if (name == "larger_bank")
            continue;
        // Takes half the bank's size off the end of the image, so a bank of 1000 bytes loses its
        // last 500 while the folder still lists it whole.
        corpusWrite(emu, name + "_cut_bank", std::vector<uint8_t>(image.begin(), image.end() - std::ptrdiff_t(bank.size() / 2)));
        corpusWrite(emu, name + "_cut_30", std::vector<uint8_t>(image.begin(), image.end() - 30));
    }
}

} // namespace
