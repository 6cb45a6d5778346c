/*
 * Gathers helpers for opening links and documentation, reading and writing note names, pitch and
 * level arithmetic, settings access, timing and file chores. The state they share here is three
 * atomics: the URL opener, the random seed and the clock flag. openDocumentation picks a language,
 * searches the folders and hands the result to openLocalFile and openUrl, whose scheme test
 * precedes any opener. Both note parsers and getNoteName put C3 at 60, so a change of octave
 * offset must reach all of them.
 */
#include "sampler/files/platformutils.h"

#include "framework/core/fdefaults.h"
#include "framework/files/fnpath.h"
#include "platform/fs/folders.h"
#include "platform/fs/volumes.h"
#include "platform/launch/launch.h"
#include "platform/sys/clock.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstpath.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<UrlOpener> utilsUrlOpener { nullptr };
std::atomic<uint32_t> utilsRandomSeed { 222222 };
std::atomic<bool> utilsClockUsed { false };

int32_t utilsSemitone(int32_t letter)
{
    switch (letter | 0x20) {
    case 'a':
        return 9;
    case 'b':
        return 11;
    case 'c':
        return 0;
    case 'd':
        return 2;
    case 'e':
        return 4;
    case 'f':
        return 5;
    case 'g':
        return 7;
    default:
        return -1;
    }
}

bool utilsIsDigit(int32_t c)
{
    return c >= '0' && c <= '9';
}

// The octave part of a note name from position i: optional '-' and a digit.
// Answers the note, or -1 when the characters form no octave.
int32_t utilsOctave(const char* t, size_t i, int32_t semitone)
{
    // C-2 is note 0 and C-1 is 12; lower octaves are refused.
    if (t[i] == '-') {
        if (t[i + 1] == '1')
            return semitone + 12;
        if (t[i + 1] == '2')
            return semitone;
        return -1;
    }
    // Octave 0 starts at 24, hence the + 2: C3 is 0 + 12 * (3 + 2) = 60. G#8 comes out as 128,
    // which parseNoteName turns away.
    if (t[i] >= '0' && t[i] <= '8')
        return semitone + 12 * (t[i] - '0' + 2);
    return -1;
}

// The note spelled at position i, or -1.
int32_t utilsNoteAt(const char* t, size_t i)
{
    int32_t semitone = utilsSemitone(uint8_t(t[i]));
    if (semitone < 0)
        return -1;
    int32_t letter = t[i] | 0x20;
    // A letter between underscores takes its octave from behind the second one, so "_C_3" reads as
    // C3.
    if (i > 0 && t[i - 1] == '_' && t[i + 1] == '_')
        return utilsOctave(t, i + 2, semitone);
    size_t j = i + 1;
    // E and B take no sharp, C and F no flat. The sign is then left in place and fails as an
    // octave, so "E#3" gives no note.
    if (t[j] == '#' && letter != 'e' && letter != 'b') {
        ++semitone;
        ++j;
    } else if (t[j] == 'b' && letter != 'c' && letter != 'f') {
        --semitone;
        ++j;
    } else if (t[j] == ' ') {
        ++j;
    }
    return utilsOctave(t, j, semitone);
}

} // namespace

UrlOpener setUrlOpener(UrlOpener opener)
{
    return utilsUrlOpener.exchange(opener);
}

bool openUrl(const char* url)
{
    if (!url)
        return false;
    // Only addresses a browser or file viewer should see.
    if (strncasecmp(url, "http://", 7) != 0 && strncasecmp(url, "https://", 8) != 0
        && strncasecmp(url, "file://", 7) != 0)
        return false;
    // Loaded once, so the pointer tested is the one called even if setUrlOpener runs meanwhile.
    UrlOpener opener = utilsUrlOpener.load();
    return opener ? opener(url) : platform::launch::openWithDefault(url);
}

bool openLocalFile(const VstPath& path)
{
    if (path.isEmpty())
        return false;
    std::string url = "file://";
    for (const char* p = path.getCString(); *p; ++p)
        url += *p == '\\' ? '/' : *p;
    return openUrl(url.c_str());
}

const char* documentationLanguage(const char* localeName)
{
    if (!localeName || strlen(localeName) < 2)
        return "eng";
    static const char* const table[][2]
        = { { "de", "deu" }, { "fr", "fra" }, { "it", "ita" }, { "es", "esp" }, { "nl", "dut" } };
    // A two-letter code counts only when no further letter follows: "de" and "de_DE" give "deu",
    // "den" gives "eng".
    for (const auto& row : table)
        if (strncasecmp(localeName, row[0], 2) == 0 && !isalpha(uint8_t(localeName[2])))
            return row[1];
    return "eng";
}

namespace {

// The document's native path; empty when none of the places has it.
std::string utilsFindDocumentation(const char* fileName, const char* language, bool outermost)
{
    FNPath contents;
    if (!fileName || !FNPath::getWellKnownPath(FNPath::kContentsFolder, contents))
        return {};
    FTypes::String root = contents.getNativePath();
    if (root.isEmpty())
        return {};
    std::string folder = std::string(root.text());
    if (folder.back() != '/')
        folder += '/';
    folder += "Documentation/";
    const std::string file = folder + language + "/" + fileName;
    if (VstPath(file.c_str()).exists())
        return file;
    // The inner call tries the English folder and then Documentation itself; with "eng" and
    // outermost false it cannot recurse further.
    if (outermost && strcmp(language, "eng") != 0) {
        std::string english = utilsFindDocumentation(fileName, "eng", false);
        if (!english.empty())
            return english;
    }
    const std::string plain = folder + fileName;
    return VstPath(plain.c_str()).exists() ? plain : std::string();
}

const char* utilsDocumentationLanguage(const char* language)
{
    if (language)
        return language;
    const char* locale = nullptr;
    // The first variable that is set and not empty wins; with none, the null locale yields "eng".
    for (const char* var : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* v = getenv(var);
        if (v && v[0]) {
            locale = v;
            break;
        }
    }
    return documentationLanguage(locale);
}

} // namespace

bool openDocumentation(const char* fileName, const char* language)
{
    const std::string file = utilsFindDocumentation(fileName, utilsDocumentationLanguage(language), true);
    return !file.empty() && openLocalFile(VstPath(file.c_str()));
}

bool documentationExists(const char* fileName, const char* language)
{
    return !utilsFindDocumentation(fileName, utilsDocumentationLanguage(language), true).empty();
}

void formatByteSize(char* buffer, size_t capacity, double size)
{
    static const char* const units[] = { "", "Bytes", "KB", "MB", "GB", "TB" };
    if (!buffer || capacity == 0)
        return;
    int32_t index = 1;
    // The comparison is strict, so 1024 stays in Bytes, while 1536 becomes 1.5 and is rounded to
    // "2 KB". index stops at 5, so anything larger is still shown in TB.
    while (size > 1024 && index < 5) {
        size /= 1024;
        ++index;
    }
    if (index <= 3)
        snprintf(buffer, capacity, "%d %s", int32_t(size + 0.5), units[index]);
    else
        snprintf(buffer, capacity, "%.2lf %s", size, units[index]);
}

void getNoteName(int32_t note, char* buffer, size_t capacity)
{
    static const char* const names[] = { "C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B" };
    if (!buffer || capacity == 0)
        return;
    if (note < 0) {
        snprintf(buffer, capacity, "?");
        return;
    }
    snprintf(buffer, capacity, "%s%2d", names[note % 12], note / 12 - 2);
}

int32_t parseNoteName(const char* text, bool numeric)
{
    if (!text || !text[0])
        return -1;
    if (numeric) {
        const char* p = text;
        while (*p && !utilsIsDigit(*p))
            ++p;
        int32_t value = 0;
        // Stopping once value passes 127 keeps a long run of digits from overflowing. Only the
        // first run counts: "0_60" gives 0 and therefore -1.
        while (utilsIsDigit(*p) && value <= 127)
            value = value * 10 + (*p++ - '0');
        return value >= 1 && value <= 127 ? value : -1;
    }
    // Positions are tried from the left and the first valid note wins. In "kick_C3.wav" the c of
    // "kick" has no octave behind it, so the search goes on to C3 and answers 60.
    for (size_t i = 0; text[i]; ++i) {
        int32_t note = utilsNoteAt(text, i);
        // A note above the MIDI range is no note.
        if (note >= 0 && note <= 127)
            return note;
    }
    return -1;
}

int32_t parseNoteText(const char* text)
{
    if (!text || !text[0])
        return -1;
    size_t n = strlen(text);
    if (utilsIsDigit(text[0])) {
        if (n > 3)
            return -1;
        int32_t value = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!utilsIsDigit(text[i]))
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value < 128 ? value : -1;
    }
    int32_t value;
    size_t i = 1;
    int32_t letter = text[0] | 0x20;
    if (letter >= 'a' && letter <= 'g') {
        // The notes of octave 0, where C is 24. A and B come first in the table but lie above G,
        // so they are written with + 36, giving 33 and 35.
        static const int32_t base[] = { -3 + 36, -1 + 36, 24, 26, 28, 29, 31 };
        value = base[letter - 'a'];
    } else {
        value = 35;
    }
    while (text[i] == ' ')
        ++i;
    if (text[i] == '#') {
        ++value;
        ++i;
    } else if (text[i] == 'b') {
        --value;
        ++i;
    }
    while (text[i] == ' ')
        ++i;
    // C3 is 24 + 36 = 60. G#8 would be 32 + 96 = 128 and is held at 127, whereas parseNoteName
    // rejects it.
    if (text[i] >= '0' && text[i] <= '8') {
        value += 12 * (text[i] - '0');
        return value > 127 ? 127 : value;
    }
    if (text[i] == '-') {
        if (text[i + 1] == '1')
            return value - 12;
        // Cb-2 would be 23 - 24 = -1, which callers would take for a failure, so it becomes 0.
        if (text[i + 1] == '2')
            return value - 24 < 0 ? 0 : value - 24;
        return 0;
    }
    return value;
}

void PitchScale::init()
{
    // About ln(2) / 12, one equal-tempered semitone. It must be set before setReference, which
    // reads it to compute base.
    step = 0.057762265f;
    setReference(220.0f);
}

void PitchScale::setReference(float aFrequency)
{
    reference = aFrequency;
    // A 32nd of the reference A is five octaves lower, and three semitones above that lies the C
    // that is note 0. 220 Hz gives 6.875 and then about 8.18 Hz, which puts 220 Hz itself at note
    // 57.
    base = float(double(reference) * 0.03125 * std::exp(3.0 * double(step)));
}

float PitchScale::frequency(float note) const
{
    return float(double(base) * std::exp(double(note) * double(step)));
}

int32_t PitchScale::noteOf(float f, float* remainder) const
{
    if (f < base - 1 || base <= 0) {
        if (remainder)
            *remainder = 0;
        return -1;
    }
    double r = std::log2(double(f) / double(base));
    int32_t octave = int32_t(r);
    // Counts half semitones within the octave, so (h + 1) / 2 rounds to the nearest note: h of 1
    // or 2 gives 1. An h of 23 is nearer to the first note of the next octave.
    int32_t h = int32_t((r - octave) * 24);
    int32_t note = h == 23 ? 12 * (octave + 1) : 12 * octave + (h + 1) / 2;
    if (remainder)
        *remainder = f - frequency(float(note));
    return note;
}

bool deleteFile(const VstPath& path)
{
    // lstat looks at a link itself and not at its target, so a link to a folder can be removed
    // while a real folder is refused.
    struct stat st;
    if (path.isEmpty() || path.isUrl() || lstat(path.getCString(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return unlink(path.getCString()) == 0;
}

bool copyWithFileSystem(const VstPath& source, const VstPath& destination, int32_t flags, IProgressHook* progress)
{
    return vstFileSystem()->copyFile(source, destination, flags, progress);
}

SettingsGroupRef::SettingsGroupRef(const char* groupName)
    : name(strdup(groupName ? groupName : "defaults"))
{
}

SettingsGroupRef::~SettingsGroupRef()
{
    // Pairs with the strdup in the constructor; copying is deleted so that two objects never free
    // the same name.
    free(name);
}

bool SettingsGroupRef::setInt(const char* key, int32_t value)
{
    return gDefaultPool && key && gDefaultPool->setInt(name, key, value);
}

bool SettingsGroupRef::getInt(const char* key, int32_t& value)
{
    return gDefaultPool && key && gDefaultPool->getInt(name, key, value);
}

bool SettingsGroupRef::setFloat(const char* key, double value)
{
    return gDefaultPool && key && gDefaultPool->setFloat(name, key, value);
}

bool SettingsGroupRef::getFloat(const char* key, double& value)
{
    return gDefaultPool && key && gDefaultPool->getFloat(name, key, value);
}

bool SettingsGroupRef::setString(const char* key, const char* text)
{
    return gDefaultPool && key && gDefaultPool->setString(name, key, text);
}

const char* SettingsGroupRef::getString(const char* key)
{
    return gDefaultPool && key ? gDefaultPool->getString(name, key) : nullptr;
}

bool SettingsGroupRef::getInt64(const char* key, int64_t& value)
{
    return gDefaultPool && key && gDefaultPool->getInt64(name, key, value);
}

void LoadMeter::begin(int32_t frames)
{
    start = double(platform::sys::currentClock().nowNanos());
    blockSize = frames;
}

// Adds the nanoseconds since begin to total. Each stop needs its own begin, otherwise the time
// since the old start is counted again.
void LoadMeter::stop()
{
    last = double(platform::sys::currentClock().nowNanos());
    total += last - start;
    ++count;
}

double LoadMeter::load()
{
    last = double(platform::sys::currentClock().nowNanos());
    double elapsed = (last - start) * 1e-9;
    double blockSeconds = sampleRate > 0 ? double(blockSize) / sampleRate : 0;
    // 1024 frames at 44100 Hz last about 23.2 ms, so 5.8 ms of work gives 0.25. A reading of a
    // second or more becomes 0 and so never reaches peak.
    double value = elapsed >= 1.0 || blockSeconds <= 0 ? 0.0 : elapsed / blockSeconds;
    if (value > peak)
        peak = value;
    return value;
}

double LoadMeter::average(int32_t* countOut) const
{
    if (countOut)
        *countOut = count;
    // Nanoseconds per stop, unlike the ratio that load answers.
    return count <= 0 ? 0.0 : total / count;
}

float nextRandom()
{
    uint32_t seed = utilsRandomSeed.load(std::memory_order_relaxed);
    uint32_t next;
    // A failed exchange puts the current value into seed and next is computed again from it, so
    // threads drawing at once each advance the sequence by one step.
    do
        next = seed * 196314165u + 907633515u;
    while (!utilsRandomSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    // The factor is (2^32 + 1) / 2^64, just over 2^-32. The largest values of next round to 1.0f,
    // so a caller that scales the result to an index must allow for exactly 1.
    return float(double(next) * 4294967297.0 / 18446744073709551616.0);
}

void setRandomSeed(uint32_t seed)
{
    utilsRandomSeed.store(seed, std::memory_order_relaxed);
}

void formatVersionText(
    int32_t major, int32_t minor, int32_t sub, int32_t build, int32_t stage, char* buffer, size_t capacity)
{
    static const char* const stages[] = { "", "Alpha", "Beta", "RC", "PreRelease" };
    if (!buffer || capacity == 0)
        return;
    if (stage == 0)
        snprintf(buffer, capacity, "%d.%d.%d.%d", major, minor, sub, build);
    else
        snprintf(
            buffer, capacity, "%d.%d.%d.%d %s", major, minor, sub, build, stage > 0 && stage <= 4 ? stages[stage] : "");
}

uint32_t packVersion(int32_t major, int32_t minor, int32_t sub, int32_t build, int32_t stage)
{
    return (uint32_t(stage) & 0x7) << 29 | (uint32_t(major) & 0x1F) << 24 | (uint32_t(minor) & 0xFF) << 16
        | (uint32_t(sub) & 0xFF) << 8 | (uint32_t(build) & 0xFF);
}

bool getPreferencesFolder(char* buffer, size_t capacity)
{
    std::string folder = platform::fs::configHome();
    // The 2 covers the added '/' and the closing zero, so the path is never cut short; on failure
    // the buffer stays as it was.
    if (!buffer || folder.empty() || folder.size() + 2 > capacity)
        return false;
    snprintf(buffer, capacity, "%s/", folder.c_str());
    return true;
}

long double clockNanos()
{
    utilsClockUsed.store(true);
    return (long double)platform::sys::currentClock().nowNanos();
}

bool clockWasUsed()
{
    return utilsClockUsed.load();
}

float powerOf(float base, float exponent)
{
    return std::pow(base, exponent);
}

double powerOf(double base, double exponent)
{
    return std::pow(base, exponent);
}

void clearBytes(void* memory, size_t n)
{
    if (memory)
        memset(memory, 0, n);
}

void copyBytes(void* destination, const void* source, size_t n)
{
    if (destination && source)
        memmove(destination, source, n);
}

bool volumeFreeSpace(const VstPath& path, int64_t& freeBytes)
{
    uint64_t available = 0;
    uint64_t total = 0;
    if (path.isEmpty() || !platform::fs::volumeSpace(path.getCString(), available, total)) {
        freeBytes = 2147483647;
        return false;
    }
    freeBytes = available > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(available);
    return true;
}

int64_t millisecondsToFrames(double ms, double sampleRate)
{
    // Truncates: 1 ms at 44100 Hz is 44.1 frames and gives 44.
    return int64_t(ms * 0.001 * sampleRate);
}

double framesToMilliseconds(double frames, double sampleRate)
{
    return sampleRate > 0 ? frames * 1000.0 / sampleRate : 0;
}

double degreesToRadians(double degrees)
{
    return degrees * 3.141592653589793 / 180.0;
}

double radiansToDegrees(double radians)
{
    return radians * 180.0 / 3.141592653589793;
}

double decibelsToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

double gainToDecibels(double gain)
{
    // A gain of 0 gives minus infinity, a negative one NaN.
    return 20.0 * std::log10(gain);
}

double linearMap(double x, double a, double b, double c, double d)
{
    // Not clamped: an x outside a to b lands outside c to d. An empty source range answers c,
    // which avoids a division by zero.
    return b == a ? c : c + (x - a) / (b - a) * (d - c);
}

int32_t bufferSizeFor(int32_t n)
{
    int32_t size = 256;
    // For n = 200, 256 is too small because its half is 128, so the result is 512. The cap at 2^30
    // keeps the doubling from overflowing int32_t.
    while (size / 2 < n && size < (1 << 30))
        size *= 2;
    return size;
}

float peakOf(const float* values, int32_t n, float floor)
{
    float peak = floor;
    for (int32_t i = 0; i < n; ++i)
        peak = std::fmax(peak, std::fabs(values[i]));
    return peak;
}

float rmsOf(const float* values, int32_t n)
{
    if (n <= 0)
        return 0;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += double(values[i]) * values[i];
    return float(std::sqrt(sum / n));
}

float meanOf(const float* values, int32_t n)
{
    if (n <= 0)
        return 0;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += values[i];
    return float(sum / n);
}

float signOf(float x)
{
    return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
}

float phaseCorrelation(const float* left, const float* right, int32_t n)
{
    if (n <= 0)
        return 0;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        float p = left[i] * right[i];
        // Opposite signs add nothing. Two agreeing pairs, one with a single zero and one opposed
        // sum to 2.5, giving 2.5 / 4 * 2 - 1 = 0.25.
        if (p > 0 || (left[i] == 0 && right[i] == 0))
            sum += 1.0;
        else if (left[i] == 0 || right[i] == 0)
            sum += 0.5;
    }
    return float(sum / n * 2 - 1);
}

float limitStep(float a, float b, float c)
{
    if (c > a + b)
        return a + b;
    if (c < a - b)
        return a - b;
    return c;
}

void toPolar(const float* re, const float* im, float* magnitude, float* phase, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        // magnitude is stored before re is read again for the phase, so the two must not share a
        // buffer.
        magnitude[i] = std::sqrt(re[i] * re[i] + im[i] * im[i]);
        phase[i] = std::atan2(im[i], re[i]);
    }
}

void toPhase(const float* re, const float* im, float* phase, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        phase[i] = std::atan2(im[i], re[i]);
}

void fromPolar(const float* magnitude, const float* phase, float* re, float* im, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        re[i] = magnitude[i] * std::cos(phase[i]);
        im[i] = magnitude[i] * std::sin(phase[i]);
    }
}

void repeatSamples(float** channels, int32_t m, int32_t n, int32_t k)
{
    if (!channels || n <= 0 || k <= 0)
        return;
    for (int32_t c = 0; c < m; ++c) {
        float* data = channels[c];
        // Going backwards, writes land at or above i, on values already read. With n = 2 and k =
        // 3, value 1 fills 3 to 5 before value 0 fills 0 to 2.
        for (int32_t i = n - 1; i >= 0; --i) {
            float v = data[i];
            for (int32_t j = k - 1; j >= 0; --j)
                data[i * k + j] = v;
        }
    }
}

float wrapAngle(float angle)
{
    const float pi = 3.14159265f;
    // Each pass takes off one turn, so the time grows with the size of the angle.
    while (angle > pi)
        angle -= 6.2831855f;
    while (angle < -pi)
        angle += 6.2831855f;
    return angle;
}

float wrapNegativeAngle(float angle)
{
    // Adds a single turn at most, which is enough for phases from atan2, as they start at -pi.
    return angle < 0 ? angle + 6.2831855f : angle;
}

float angleDistance(float a, float b)
{
    float d = std::fabs(a - b);
    while (d >= 3.14159265f)
        d = std::fabs(d - 6.2831855f);
    return d;
}

// A bubble sort: each outer pass moves the largest remaining value to the end. The strict
// comparison keeps equal values, and their companions, in their order. Time grows with the square
// of n, so it suits short lists.
void sortFloats(float* values, int32_t* companions, int32_t n)
{
    for (int32_t i = 0; i < n - 1; ++i)
        for (int32_t j = 0; j < n - 1 - i; ++j)
            if (values[j] > values[j + 1]) {
                std::swap(values[j], values[j + 1]);
                if (companions)
                    std::swap(companions[j], companions[j + 1]);
            }
}

int32_t isEven(int32_t n)
{
    return (n & 1) == 0 ? 1 : 0;
}
