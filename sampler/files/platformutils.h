#pragma once
#include <cstddef>
#include <cstdint>

class IProgressHook;
class VstPath;

// Small platform services and calculations of the sampler. Stateless except
// the random seed and the clock flag; any thread unless said otherwise.

// Opening web addresses and files. Only http, https and file addresses are
// opened, with the desktop's default program unless another opener is set
// (null goes back to it).
using UrlOpener = bool (*)(const char* url);
UrlOpener setUrlOpener(UrlOpener opener);
bool openUrl(const char* url);
// "file://" and the path's text with '\' turned into '/'.
bool openLocalFile(const VstPath& path);
// The file in the bundle's Contents/Documentation/<language>/ folder (the
// user-interface language when language is null), else the English one,
// else the file directly in Documentation.
bool openDocumentation(const char* fileName, const char* language);
// Whether openDocumentation finds a file to open.
bool documentationExists(const char* fileName, const char* language);
// The documentation language code of a locale name ("de_DE.UTF-8" gives
// "deu"; anything unknown "eng").
const char* documentationLanguage(const char* localeName);

// "1024 Bytes", "2 KB", "1.50 GB".
void formatByteSize(char* buffer, size_t capacity, double size);
// "C  3" for 60, "C# 3" for 61, "?" for a negative number.
void getNoteName(int32_t note, char* buffer, size_t capacity);
// A note found in a text such as a file name ("kick_C3.wav"), or with numeric
// set the first decimal number of 1 to 127; -1 when there is none.
int32_t parseNoteName(const char* text, bool numeric);
// A note typed by the user: "60", "C3", "A 3", "C#-1"; -1 when invalid.
int32_t parseNoteText(const char* text);

struct PitchScale
{
    float base = 0; // the frequency of note 0
    float reference = 0; // the A frequency the scale was made from
    float step = 0; // natural logarithm of the ratio of neighbouring notes

    void init();
    void setReference(float aFrequency);
    float frequency(float note) const;
    // The nearest note, -1 below the scale; remainder gets the frequency
    // minus the note's own.
    int32_t noteOf(float frequency, float* remainder) const;
};

// Deletes a file; true when it is gone.
bool deleteFile(const VstPath& path);
// The current plug-in file system's copy.
bool copyWithFileSystem(const VstPath& source, const VstPath& destination, int32_t flags, IProgressHook* progress);

// A group of the defaults pool by name ("defaults" when none is given). Each
// call finds (or makes) the group; false when the pool cannot give it.
// Main thread.
class SettingsGroupRef
{
public:
    explicit SettingsGroupRef(const char* name = nullptr);
    SettingsGroupRef(const SettingsGroupRef&) = delete;
    SettingsGroupRef& operator=(const SettingsGroupRef&) = delete;
    ~SettingsGroupRef();

    bool setInt(const char* key, int32_t value);
    bool getInt(const char* key, int32_t& value);
    bool setFloat(const char* key, double value);
    bool getFloat(const char* key, double& value);
    bool setString(const char* key, const char* text);
    // The text stays owned by the pool; null when missing.
    const char* getString(const char* key);
    bool getInt64(const char* key, int64_t& value);
    const char* getName() const { return name; }

private:
    char* name;
};
using VstSettingsGroup = SettingsGroupRef;

// Time spent rendering against the time a block lasts.
struct LoadMeter
{
    double start = 0; // nanoseconds
    double last = 0;
    double total = 0;
    double peak = 0;
    int32_t count = 0;
    int32_t blockSize = 1024;
    double sampleRate = 44100;

    void begin(int32_t frames);
    void stop();
    // Elapsed time since begin over the block's duration; 0 after a second.
    double load();
    double average(int32_t* countOut) const;
};

// Pseudo-random numbers 0 to 1 from a linear congruential seed (222222 at start).
float nextRandom();
void setRandomSeed(uint32_t seed);

// "1.2.3.4" or "1.2.3.4 Beta" for stage 2.
void formatVersionText(
    int32_t major, int32_t minor, int32_t sub, int32_t build, int32_t stage, char* buffer, size_t capacity);
uint32_t packVersion(int32_t major, int32_t minor, int32_t sub, int32_t build, int32_t stage);

// The user's preferences folder with a trailing '/'; false when unknown.
bool getPreferencesFolder(char* buffer, size_t capacity);
// Monotonic nanoseconds of the current clock; the first call marks the clock used.
long double clockNanos();
bool clockWasUsed();

float powerOf(float base, float exponent);
double powerOf(double base, double exponent);
void clearBytes(void* memory, size_t n);
void copyBytes(void* destination, const void* source, size_t n);
// Free bytes of the volume holding the path; 2147483647 and false on failure.
bool volumeFreeSpace(const VstPath& path, int64_t& freeBytes);

int64_t millisecondsToFrames(double ms, double sampleRate);
double framesToMilliseconds(double frames, double sampleRate);
double degreesToRadians(double degrees);
double radiansToDegrees(double radians);
double decibelsToGain(double db);
double gainToDecibels(double gain);
double linearMap(double x, double a, double b, double c, double d);
// The smallest of 256, 512, 1024 ... whose half is at least n.
int32_t bufferSizeFor(int32_t n);
float peakOf(const float* values, int32_t n, float floor);
float rmsOf(const float* values, int32_t n);
float meanOf(const float* values, int32_t n);
float signOf(float x);
// +1 per pair with a positive product or both zero, +0.5 with one zero;
// sum / count * 2 - 1.
float phaseCorrelation(const float* left, const float* right, int32_t n);
// c kept within b of a.
float limitStep(float a, float b, float c);
void toPolar(const float* re, const float* im, float* magnitude, float* phase, int32_t n);
void toPhase(const float* re, const float* im, float* phase, int32_t n);
void fromPolar(const float* magnitude, const float* phase, float* re, float* im, int32_t n);
// Each of n values of each of m channels written k times, in place (the
// buffers hold n × k values), from the end backwards.
void repeatSamples(float** channels, int32_t m, int32_t n, int32_t k);
float wrapAngle(float angle);
float wrapNegativeAngle(float angle);
float angleDistance(float a, float b);
// Ascending, moving the parallel integers along.
void sortFloats(float* values, int32_t* companions, int32_t n);
int32_t isEven(int32_t n);
