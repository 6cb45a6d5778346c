/*
 * Checks the small helpers around the sampler's files: text for sizes, notes and versions, folder
 * scans, the clipboard, opening addresses and documentation, settings, and short calculations.
 * Most cases are tables of input and expected result. Several helpers rely on process-wide state,
 * namely the address opener, the current clock and the well-known folders. Tests that replace one
 * of these set it back at the end, so the next test starts as if nothing had happened.
 */
#include "framework/files/fnpath.h"
#include "platform/sys/clock.h"
#include "sampler/files/folderscanner.h"
#include "sampler/files/platformclipboard.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/tests/files_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unistd.h>

namespace {

std::string utilsByteSize(double size)
{
    char buffer[32];
    formatByteSize(buffer, sizeof buffer, size);
    return buffer;
}

std::string utilsNoteName(int32_t note)
{
    char buffer[16];
    getNoteName(note, buffer, sizeof buffer);
    return buffer;
}

// Keeps the last address passed to the recording opener. Refused addresses leave it unchanged, so
// check it right after a call that succeeded.
std::string utilsLastUrl;

bool utilsRecordingOpener(const char* url)
{
    utilsLastUrl = url;
    return true;
}

} // namespace

TEST(PlatformUtils, ByteSizes)
{
    // A unit is kept up to and including 1024: 1048576 bytes still read as 1024 KB. KB are rounded
    // to whole numbers, so 1.5 becomes 2, while GB and TB show two decimals. TB is the last unit,
    // so 5e15 bytes run to 4547.47.
    const struct
    {
        double size;
        const char* text;
    } cases[] = {
        { 1023, "1023 Bytes" },
        { 1024, "1024 Bytes" },
        { 1536, "2 KB" },
        { 1048576, "1024 KB" },
        { 1610612736, "1.50 GB" },
        { 3.0 * 1099511627776.0, "3.00 TB" },
        { 5e15, "4547.47 TB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(utilsByteSize(c.size), c.text) << c.size;
}

TEST(PlatformUtils, NoteNames)
{
    // The octave is note / 12 - 2: 60 / 12 is 5, which gives octave 3, and note 0 gives -2.
    EXPECT_EQ(utilsNoteName(60), "C  3");
    EXPECT_EQ(utilsNoteName(61), "C# 3");
    EXPECT_EQ(utilsNoteName(71), "B 3");
    EXPECT_EQ(utilsNoteName(0), "C -2");
    EXPECT_EQ(utilsNoteName(127), "G  8");
    EXPECT_EQ(utilsNoteName(-5), "?");
}

TEST(PlatformUtils, NoteTextsTypedByTheUser)
{
    // Plain numbers must lie in 0 to 127. Names count as (octave + 2) * 12 plus the step, so
    // "C#-1" is 12 + 1 = 13. A name that lands outside the range is pulled to its edge: "B#8"
    // would be 132 and becomes 127. Without an octave, 0 is taken: "E" is 24 + 4 = 28.
    const struct
    {
        const char* text;
        int32_t note;
    } cases[] = {
        { "127", 127 },
        { "128", -1 },
        { "0", 0 },
        { "1234", -1 },
        { "1a", -1 },
        { "", -1 },
        { "C3", 60 },
        { "c3", 60 },
        { "A 3", 69 },
        { "C#-1", 13 },
        { "G 8", 127 },
        { "B#8", 127 },
        { "C-2", 0 },
        { "Cb-2", 0 },
        { "C-x", 0 },
        { "E", 28 },
        { "Bb 2", 58 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseNoteText(c.text), c.note) << c.text;
}

TEST(PlatformUtils, NotesFoundInFileNames)
{
    // Unlike typed text, a name in a file that falls out of range is rejected, not limited: "A8"
    // would be 129 and gives -1. The flag switches to looking for a plain number, where leading
    // zeros are accepted.
    const struct
    {
        const char* text;
        bool numeric;
        int32_t note;
    } cases[] = {
        { "kick_C3.wav", false, 60 },
        { "Piano A#2 soft", false, 58 },
        { "pad_c_3", false, 60 },
        { "bass Eb-1", false, 15 },
        { "lead C-2", false, 0 },
        { "hat C 4.aif", false, 72 },
        { "E#3 x", false, -1 },
        { "nothing", false, -1 },
        { "A9", false, -1 },
        { "A8", false, -1 },
        { "x_060_y", true, 60 },
        { "200", true, -1 },
        { "v0", true, -1 },
        { "", true, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseNoteName(c.text, c.numeric), c.note) << c.text;
}

TEST(PlatformUtils, PitchScale)
{
    PitchScale scale;
    scale.init();
    // Note 57 is the reference, and 69 lies twelve steps higher at twice the frequency.
    EXPECT_NEAR(scale.frequency(57), 220.0f, 0.01f);
    EXPECT_NEAR(scale.frequency(69), 440.0f, 0.02f);
    float rest = 1;
    EXPECT_EQ(scale.noteOf(440.0f, &rest), 69);
    EXPECT_NEAR(rest, 0.0f, 0.05f);
    // 452 Hz is about 0.47 of a semitone above note 69 and rounds down; 460 Hz is about 0.77 above
    // and rounds up. The remainder pointer may be null.
    EXPECT_EQ(scale.noteOf(452.0f, nullptr), 69);
    EXPECT_EQ(scale.noteOf(460.0f, nullptr), 70);
    // Frequencies below the bottom of the scale have no note.
    EXPECT_EQ(scale.noteOf(scale.base - 2, nullptr), -1);
    scale.setReference(224.0f);
    EXPECT_NEAR(scale.frequency(57), 224.0f, 0.01f);
}

TEST(PlatformUtils, FolderScanReportsByMode)
{
    FilesTempFolder dir;
    std::filesystem::create_directory(dir.file("sub"));
    filesWriteBytes(dir.file("a.wav"), { 1 });
    ASSERT_EQ(symlink(dir.file("a.wav").c_str(), dir.file("link.wav").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
    // Results go into a multiset because the link is reported under its target's path, so a.wav is
    // expected twice. Mode 1 reports folders, with a trailing slash, mode 4 files and 5 both. The
    // dangling link appears in none of them.
    auto scan = [&](int32_t mode) {
        VstPath folder(dir.path.c_str());
        FolderScanner scanner(&folder, mode);
        std::multiset<std::string> found;
        VstPath out;
        while (scanner.next(out))
            found.insert(out.getCString());
        return found;
    };
    EXPECT_EQ(scan(1), (std::multiset<std::string> { dir.file("sub/") }));
    EXPECT_EQ(scan(4), (std::multiset<std::string> { dir.file("a.wav"), dir.file("a.wav") }));
    EXPECT_EQ(scan(5), (std::multiset<std::string> { dir.file("sub/"), dir.file("a.wav"), dir.file("a.wav") }));
    VstPath missing(dir.file("none").c_str());
    FolderScanner none(&missing, 5);
    // A folder that cannot be read gives a negative count, which sets it apart from an empty one.
    EXPECT_LT(none.getCount(), 0);
    VstPath out;
    EXPECT_FALSE(none.next(out));
}

TEST(PlatformUtils, ClipboardText)
{
    PlatformClipboard clipboard;
    clipboard.clear();
    EXPECT_FALSE(clipboard.hasText());
    // A non-null start value, so the check below proves that getText itself cleared the pointer.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(clipboard.getText(&text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(clipboard.putText("<vst-xml/>"));
    // Empty text is refused and leaves the earlier text in place.
    EXPECT_FALSE(clipboard.putText(""));
    EXPECT_TRUE(clipboard.hasText());
    // The length leaves out the terminating zero. The text is a copy that belongs to the caller,
    // to be freed with delete[].
    ASSERT_EQ(clipboard.getText(&text), 10);
    EXPECT_STREQ(text, "<vst-xml/>");
    delete[] text;
    clipboard.clear();
    EXPECT_FALSE(clipboard.hasText());
}

TEST(PlatformUtils, OnlyWebAndFileAddressesAreOpened)
{
    // This has to come before an opener is installed; with none, even a valid address fails.
    EXPECT_FALSE(openUrl("https://example.org")); // nothing installed yet
    UrlOpener previous = setUrlOpener(utilsRecordingOpener);
    EXPECT_TRUE(openUrl("https://example.org/a"));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(openUrl("HTTP://example.org/"));
    EXPECT_FALSE(openUrl("javascript:alert(1)"));
    EXPECT_FALSE(openUrl("/etc/passwd"));
    EXPECT_FALSE(openUrl("ftp://x/"));
    // A local path is turned into a file address before it reaches the opener; passed to openUrl
    // as it is, a bare path is refused.
    EXPECT_TRUE(openLocalFile(VstPath("/docs/Manual.pdf")));
    EXPECT_EQ(utilsLastUrl, "file:///docs/Manual.pdf");
    setUrlOpener(previous);
    EXPECT_STREQ(documentationLanguage("de_DE.UTF-8"), "deu");
    EXPECT_STREQ(documentationLanguage("nl"), "dut");
    EXPECT_STREQ(documentationLanguage("ja_JP"), "eng");
    EXPECT_STREQ(documentationLanguage(nullptr), "eng");
    // A code must match as a whole word up to its separator: "den" merely begins like "de" and
    // falls back to English.
    EXPECT_STREQ(documentationLanguage("den"), "eng");
}

TEST(PlatformUtils, VersionsRandomAndSmallCalculations)
{
    char text[64];
    formatVersionText(3, 1, 2, 45, 0, text, sizeof text);
    EXPECT_STREQ(text, "3.1.2.45");
    formatVersionText(3, 1, 2, 45, 2, text, sizeof text);
    EXPECT_STREQ(text, "3.1.2.45 Beta");
    // 3 sits in the low half of the top byte, and 1, 2 and 45 (0x2D) fill the three bytes below
    // it.
    EXPECT_EQ(packVersion(3, 1, 2, 45, 1), 0x2301022Du);
    setRandomSeed(222222);
    float a = nextRandom();
    EXPECT_GE(a, 0.0f);
    EXPECT_LE(a, 1.0f);
    // Setting the same seed again restarts the sequence from its first number.
    setRandomSeed(222222);
    EXPECT_EQ(nextRandom(), a);
    // Both results fit doubling the count and rounding up to a power of two: 200 gives 256, 258
    // gives 512.
    EXPECT_EQ(bufferSizeFor(100), 256);
    EXPECT_EQ(bufferSizeFor(129), 512);
    EXPECT_EQ(millisecondsToFrames(10, 44100), 441);
    EXPECT_NEAR(decibelsToGain(-6.0206), 0.5, 1e-4);
    EXPECT_NEAR(linearMap(5, 0, 10, 100, 200), 150, 1e-9);
    const float l[] = { 1, -1, 0, 0 };
    const float r[] = { 1, 1, 0, 1 };
    // The four pairs add up to 2.5. Their mean of 0.625 is stretched from 0..1 to -1..1, giving
    // 0.25.
    EXPECT_NEAR(phaseCorrelation(l, r, 4), (2.5 / 4) * 2 - 1, 1e-6);
    float values[] = { 3, 1, 2 };
    int32_t ids[] = { 30, 10, 20 };
    // The ids move along with their values, so the id of the smallest value comes first.
    sortFloats(values, ids, 3);
    EXPECT_EQ(ids[0], 10);
    EXPECT_EQ(ids[2], 30);
    // The samples are expanded in place, so the block needs room for all 2 * 3 values from the
    // start.
    float samples[6] = { 1, 2, 0, 0, 0, 0 };
    float* channels[] = { samples };
    repeatSamples(channels, 1, 2, 3);
    EXPECT_EQ(std::vector<float>(samples, samples + 6), (std::vector<float> { 1, 1, 1, 2, 2, 2 }));
    EXPECT_EQ(isEven(4), 1);
    EXPECT_EQ(isEven(3), 0);
    EXPECT_NEAR(wrapAngle(4.0f), 4.0f - 6.2831855f, 1e-6);
    EXPECT_EQ(limitStep(0, 1, 5), 1);
}

TEST(PlatformUtils, LoadMeterOnAnInjectedClock)
{
    platform::sys::TestClock clock(0);
    platform::sys::Clock* previous = platform::sys::setCurrentClock(&clock);
    LoadMeter meter;
    // 441 frames last 10 ms at 44100 Hz, so 5 ms of work is half the available time.
    meter.begin(441);
    clock.advanceMillis(5);
    EXPECT_NEAR(meter.load(), 0.5, 1e-9);
    meter.stop();
    int32_t count = 0;
    // The average is in nanoseconds: 5 ms is 5e6.
    EXPECT_NEAR(meter.average(&count), 5e6, 1);
    EXPECT_EQ(count, 1);
    clock.advanceMillis(2000);
    // After two idle seconds the load has dropped to zero, while the peak keeps its 0.5.
    EXPECT_EQ(meter.load(), 0.0);
    EXPECT_NEAR(meter.peak, 0.5, 1e-9);
    // The test clock lives on this function's stack, so it must not stay installed after the
    // return.
    platform::sys::setCurrentClock(previous);
}

TEST(PlatformUtils, DocumentationFallsBackToEnglishThenToTheFolder)
{
    FilesTempFolder dir;
    std::string docs = dir.file("Contents/Documentation/");
    std::filesystem::create_directories(docs + "deu");
    std::filesystem::create_directories(docs + "eng");
    filesWriteBytes(docs + "deu/Manual.pdf", { 1 });
    filesWriteBytes(docs + "eng/Manual.pdf", { 1 });
    filesWriteBytes(docs + "Readme.html", { 1 });
    FNPath contents(dir.file("Contents").c_str(), FPath::kFolder);
    FNPath::setWellKnownPath(FNPath::kContentsFolder, &contents);
    UrlOpener previous = setUrlOpener(utilsRecordingOpener);
    EXPECT_TRUE(openDocumentation("Manual.pdf", "deu"));
    EXPECT_EQ(utilsLastUrl, "file://" + docs + "deu/Manual.pdf");
    // There is no French folder, so the English manual is used. Readme.html lies in no language
    // folder and is found directly in the documentation folder.
    EXPECT_TRUE(openDocumentation("Manual.pdf", "fra"));
    EXPECT_EQ(utilsLastUrl, "file://" + docs + "eng/Manual.pdf");
    EXPECT_TRUE(openDocumentation("Readme.html", "ita"));
    EXPECT_EQ(utilsLastUrl, "file://" + docs + "Readme.html");
    EXPECT_FALSE(openDocumentation("Missing.pdf", "eng"));
    setUrlOpener(previous);
    // The well-known folder is shared by the whole process, and this one disappears with the test.
    FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
}

TEST(PlatformUtils, SettingsGroupsOfTheDefaultsPool)
{
    // A null name selects the group called "defaults".
    SettingsGroupRef group(nullptr);
    EXPECT_STREQ(group.getName(), "defaults");
    SettingsGroupRef streaming("DiskStreaming");
    ASSERT_TRUE(streaming.setInt("PreloadIntoRamMs", 700));
    int32_t v = 0;
    EXPECT_TRUE(streaming.getInt("PreloadIntoRamMs", v));
    EXPECT_EQ(v, 700);
    EXPECT_FALSE(streaming.getInt("Missing", v));
}

TEST(PlatformUtils, DeletingFiles)
{
    FilesTempFolder dir;
    filesWriteBytes(dir.file("x"), { 1 });
    EXPECT_TRUE(deleteFile(VstPath(dir.file("x").c_str())));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    EXPECT_FALSE(deleteFile(VstPath(dir.file("x").c_str())));
    // The folder is empty by now, so it is refused for being a folder, not for what it holds.
    EXPECT_FALSE(deleteFile(VstPath(dir.path.c_str())));
}
