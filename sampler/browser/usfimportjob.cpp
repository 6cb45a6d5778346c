/*
 * Turns nodes picked in the import browser into sampler programs, zones and sample files on disk.
 * importSamples and importPrograms open a run with begin and leave through finish; in between,
 * child nodes go through importNodeList to convertSample or importProgramFolder, and each sample
 * ends in convertZone. There a fixed table of steps writes the zone's parameters, after which
 * convertZoneAudio has exportSample, writeWaveFile and readFrames produce the audio and then sets
 * offsets and loops. The steps share the job's current importer, its target and sample folders,
 * the voice group slots and the canceled flag, so the order of calls matters.
 */
#include "sampler/browser/usfimportjob.h"

#include "sampler/browser/usfnodes.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/iprogresshook.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/volumes.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/wavefilehandler.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Zone parameter indices the conversion writes.
enum : int32_t {
    kParVolume = 0,
    kParPan = 1,
    kParDcaAmount = 2,
    kParVelocityAmount = 3,
    kParCutoff = 7,
    kParResonance = 8,
    kParDcfAmount = 9,
    kParDcfVelocity = 10,
    kParFilterType = 11,
    kParFilterDb = 12,
    kParDcfBypass = 13,
    kParFatness = 14,
    kParOctave = 15,
    kParCoarse = 16,
    kParFine = 17,
    kParGlide = 18,
    kParVoiceGroup = 20,
    kParVoices = 21,
    kParNoTranspose = 22,
    // Each LFO owns four parameters in a row from its base: rate, fade, sync switch and waveform,
    // in the order usfSetLfo addresses them.
    kParLfo1 = 24,
    kParLfo2 = 28,
    // Three runs of twelve, one entry for each modulation constant: values at 32 to 43, low ends
    // at 44 to 55, high ends at 56 to 67. A constant index past 11 would write into the next run.
    kParModValue1 = 32,
    kParModValue1Lo = 44,
    kParModValue1Hi = 56,
    kParController1 = 68,
    kParVelocityLow = 74,
    kParVelocityHigh = 75,
    kParOffsPitch2 = 185,
    kParRangePitch2 = 186,
    kParFuncPitch2 = 187,
    kParFilterVendor = 211,
    // The trigger limits and controllers come in runs of three, one entry per condition slot: 212
    // to 214 low, 215 to 217 high, 218 to 220 controller. From 221 there are four entries, the
    // first for the zone as a whole and the others for the slots.
    kParTrigLo = 212,
    kParTrigHi = 215,
    kParTrigCont = 218,
    kParTrigCond = 221,
    kParKeyOffDecay = 228,
    kParReleaseAmount = 231,
    kParReleaseMode = 232,
};

// Maps lo..hi linearly to 0..1 and holds values outside at the ends: usfNorm(5, 0, 10) is 0.5,
// usfNorm(12, 0, 10) is 1. The division is reached only for lo <= x < hi, so equal bounds cannot
// divide by zero.
float usfNorm(double x, double lo, double hi)
{
    if (x < lo) return 0.0f;
    if (x < hi) return float((x - lo) / (hi - lo));
    return 1.0f;
}

bool usfDefaultSpace(const std::string& folder, uint64_t& freeBytes)
{
    // Needed by the volume call but dropped here, because a SpaceQuery reports only the free
    // bytes.
    uint64_t total = 0;
    return platform::fs::volumeSpace(folder, freeBytes, total);
}

// Accepts the options as they already stand in the job, so with this default
// chooseTargetAndOptions succeeds as soon as a folder has been chosen.
bool usfDefaultOptions(UsfImportJob&, bool)
{
    return true;
}

// Opens the dialog at the folder passed in and overwrites that folder only after a choice; an
// empty result returns false and leaves it as it was.
bool usfDefaultChooser(const char* title, FNPath& folder)
{
    platform::dialogs::FileDialogRequest request;
    request.title = title;
    request.kind = platform::dialogs::FileDialogKind::ChooseFolder;
    FTypes::String start = folder.getNativePath();
    if (start.text()) request.startFolder = start.text();
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty()) return false;
    folder.setFullPath(chosen.front().c_str(), FPath::kFolder);
    return true;
}

// The job takes ownership of what a progress factory returns and deletes it in finish, in a later
// begin or in its destructor. A replacement must therefore return a new object for each call, or
// null for no progress display.
IProgressHook* usfDefaultProgress(bool)
{
    return new IProgressHook;
}

// These are shared by all jobs in the process. The setters put the default back when given null,
// so the pointers are never null and are called without a check.
UsfImportJob::SpaceQuery gUsfSpaceQuery = usfDefaultSpace;
UsfImportJob::OptionsDialog gUsfOptionsDialog = usfDefaultOptions;
UsfImportJob::FolderChooser gUsfFolderChooser = usfDefaultChooser;
UsfImportJob::ProgressFactory gUsfProgressFactory = usfDefaultProgress;

// A null text becomes an empty string here, since std::string must not be built from a null
// pointer.
std::string usfNativeText(const FNPath& path)
{
    FTypes::String text = path.getNativePath();
    return text.text() ? text.text() : "";
}

// A scratch envelope the conversion edits like the zone's own (insertions
// move the sustain index), applied to the zone at the end.
struct UsfEnvelopeDraft
{
    std::vector<MpePoint> points;
    // Index into points. insert and remove shift it so that it keeps naming the same point;
    // removing the sustain point itself moves it to the one before, and at index 0 to -1, which
    // applyTo clamps back to 0.
    int32_t sustain = 0;

    explicit UsfEnvelopeDraft(const MultiPointEnvelope& envelope)
    {
        for (int32_t i = 0; i < envelope.getCount(); ++i)
            points.push_back(envelope.getPoint(i));
        sustain = envelope.getSustainPoint();
    }
    int32_t count() const { return int32_t(points.size()); }
    // An index outside the list appends. When the draft already holds kMaxPoints nothing is added,
    // so callers cannot take the new point for granted; set ignores an index that is not there.
    // With sustain at 2, insert(1) moves it to 3.
    void insert(int32_t i)
    {
        if (count() >= MultiPointEnvelope::kMaxPoints) return;
        if (i < 0 || i > count()) i = count();
        points.insert(points.begin() + i, MpePoint());
        if (sustain >= i) ++sustain;
    }
    // Adds one point at most. An index further past the end than that is still missing afterwards,
    // so callers ask for indices in ascending order.
    void ensure(int32_t i)
    {
        if (count() <= i) insert(i);
    }
    // Refuses the last point, so the envelope keeps its end: of four points only 0 to 2 can be
    // removed.
    void remove(int32_t i)
    {
        if (i < 0 || i >= count() - 1) return;
        points.erase(points.begin() + i);
        if (i <= sustain) --sustain;
    }
    bool has(int32_t i) const { return i >= 0 && i < count(); }
    void set(int32_t i, double duration, double level, double curve)
    {
        if (!has(i)) return;
        points[size_t(i)].duration = duration;
        points[size_t(i)].level = level;
        points[size_t(i)].curve = curve;
    }
    // A stored duration of 1 stands for ten seconds: 2.5 seconds gives 0.25, and anything above
    // ten stays at 1. That limit is why usfAmpPoints cuts longer stages into pieces.
    static double durationOf(double seconds) { return seconds > 10.0 ? 1.0 : seconds / 10.0; }
    // Makes the envelope end in silence and gives the segment leading there at least kMinDuration.
    // A draft of fewer than two points has no such segment and is left alone.
    void finish()
    {
        if (count() < 2) return;
        points.back().level = 0.0;
        MpePoint& before = points[points.size() - 2];
        before.duration = std::max(before.duration, MultiPointEnvelope::kMinDuration);
    }
    // Matches the number of points first, then copies them. Growing stops at the envelope's
    // capacity; shrinking takes out the next to last point, so the end point stays, and stops at
    // two. The sustain index follows once its point exists, and validate comes last to see the
    // finished envelope.
    void applyTo(MultiPointEnvelope& envelope) const
    {
        while (envelope.getCount() < count() && envelope.getCount() < envelope.getCapacity())
            envelope.insertPoint(envelope.getCount());
        while (envelope.getCount() > count() && envelope.getCount() > 2)
            envelope.removePoint(envelope.getCount() - 2);
        for (int32_t i = 0; i < count() && i < envelope.getCount(); ++i) {
            MpePoint p = points[size_t(i)];
            envelope.setPoint(i, &p);
        }
        envelope.setSustainPoint(std::clamp(sustain, 0, std::max(envelope.getCount() - 1, 0)));
        envelope.validate();
    }
};

// The tempo-synced LFO rates the sampler offers, as note values.
const double kUsfSyncTable[14] = {0.125, 1.0 / 6, 0.25, 1.0 / 3, 0.375, 0.5, 2.0 / 3, 0.75, 1, 4.0 / 3, 1.5, 2, 3, 4};

// Writes one LFO's four parameters from base on. Sync decides how the rate is read: as a note
// value looked up in kUsfSyncTable, or as a free rate, which the first and second LFO scale
// differently.
void usfSetLfo(VstSample* zone, const UsfLfo* lfo, int32_t base, bool second)
{
    const double rate = lfo->getRate();
    zone->setParameter(base + 2, lfo->isSync() ? 1.0f : 0.0f);
    float frequency;
    if (lfo->isSync()) {
        // Index 9, the note value 4/3, is used when no entry matches. Neighbouring entries lie at
        // least 0.04 apart, so the tolerance of 0.01 can match only one; a rate of 0.25 is entry 2
        // and is stored as 2/14, about 0.143.
        int32_t at = 9;
        for (int32_t i = 0; i < 14; ++i)
            if (std::fabs(kUsfSyncTable[i] - rate) <= 0.01) {
                at = i;
                break;
            }
        frequency = float(at) / 14.0f;
    } else if (second) {
        // The second LFO takes whole steps of 0 to 10, the first a linear scale on which 30 is 1.
        // A rate of 2.7 is thus stored as 0.2 for the second and as 0.09 for the first.
        frequency = usfNorm(std::trunc(rate), 0, 10);
    } else {
        frequency = float(rate / 30.0);
    }
    zone->setParameter(base, frequency);
    // The fade is counted in thousandths, cut to a whole number and held to -3..3. No fade lands
    // in the middle at 0.5, and a fade of 0.002 gives (2 + 3) / 6, about 0.83.
    zone->setParameter(base + 1, usfNorm(std::trunc(double(lfo->getFade()) * 1000.0), -3, 3));
    int32_t w = 0;
    // Waveforms 2 and 3 share one target, and a value without a case becomes 0. The index is
    // stored as a fraction of 9, so 3 is written as 0.333.
    switch (lfo->getWaveform()) {
    case 1: w = 1; break;
    case 2:
    case 3: w = 3; break;
    case 6: w = 7; break;
    default: w = 0; break;
    }
    zone->setParameter(base + 3, usfNorm(w, 0, 9));
}

// Writes the model amplitude envelope point by point into the draft.
void usfAmpPoints(UsfEnvelopeDraft& d, const UsfEnv& env)
{
    const int32_t r = env.getSustainStage();
    const int32_t n = env.getStageCount();
    // Takes one inner point out of the zone's present envelope before the stages are written over,
    // or in front of, what remains.
    d.remove(1);
    // The next draft point to write. It runs ahead of the stage index u once a long stage has
    // become several points.
    int32_t o = 0;
    bool sustainSet = false;
    for (int32_t u = 0; u < n; ++u) {
        const int32_t type = env.getStageType(u);
        if (type > kUsfStageRelease) continue;
        double V = env.getLevel(u);
        double W = env.getTime(u);
        const bool hasNext = u + 1 < n;
        const double nextLevel = hasNext ? double(env.getLevel(u + 1)) : 0.0;
        const bool isLong = W > 10.0;
        // Ten-second pieces along a shape; V and W end as the last piece's
        // level and the time left.
        auto split = [&](auto levelAt, bool markSustain) {
            double t = 0.0;
            // Each pass makes one full ten-second point. A stage of 25 seconds gives points at t =
            // 0 and 10 and leaves W at 5, which the caller then writes as the last piece.
            while (W - t > 10.0) {
                d.insert(o);
                // If o lay one past the end, the first insert only appended the point before it;
                // the second then reaches o. With 2 points and o = 3 the count goes to 3 and then
                // to 4.
                if (o >= d.count()) d.insert(o);
                d.set(o, 1.0, levelAt(t), 0.0);
                // Only the first piece becomes the sustain point. It is marked after the insert,
                // because insert would shift a mark already standing at o.
                if (markSustain && !sustainSet) {
                    d.sustain = o;
                    sustainSet = true;
                }
                ++o;
                t += 10.0;
            }
            V = levelAt(t);
            W -= t;
        };
        if (type == kUsfStageDelay || type == kUsfStageAttack) {
            if (isLong && hasNext) {
                // The slope leads to the next stage's level, so a last stage has none and stays a
                // single ten-second point. An attack from 0 to 1 over 20 seconds has slope 0.05
                // and becomes two points, at levels 0 and 0.5.
                const double slope = (nextLevel - V) / W, v0 = V;
                split([&](double t) { return v0 + slope * t; }, false);
            }
            d.ensure(o);
            d.set(o, UsfEnvelopeDraft::durationOf(W), V, 0.0);
            ++o;
        } else if (type == kUsfStageHold || type == kUsfStageDecay) {
            // A short hold or decay is one curved segment. A split one follows straight pieces, so
            // its last piece is made straight as well and continues the same line.
            double curve = -0.9;
            if (isLong && hasNext) {
                const double slope = (nextLevel - V) / W, v0 = V;
                split([&](double t) { return v0 + slope * t; }, false);
                curve = 0.0;
            }
            d.insert(o);
            if (o >= d.count()) d.insert(o);
            d.set(o, UsfEnvelopeDraft::durationOf(W), V, curve);
            // Provisional: sustainSet stays false, so a release stage further on still moves the
            // sustain to its own first point.
            if (u == r) d.sustain = o;
            ++o;
        } else {
            if (isLong) {
                // A long release falls with the square root of time, fast at first. From 1 to 0
                // over 25 seconds x is -0.2, which puts the pieces at levels 1, 0.368 and 0.106,
                // with 5 seconds left for the last.
                const double x = ((hasNext ? nextLevel : 0.0) - V) / std::sqrt(W), v0 = V;
                split([&](double t) { return v0 + x * std::sqrt(t); }, true);
            }
            d.ensure(o);
            d.set(o, UsfEnvelopeDraft::durationOf(W), V, -1.0);
            if (!sustainSet) {
                d.sustain = o;
                sustainSet = true;
            }
            ++o;
            // With no stage after the release the envelope needs a closing point, written at level
            // 0 with its existing curve kept.
            if (!hasNext) {
                d.ensure(o);
                d.set(o, 0.0, 0.0, d.has(o) ? d.points[size_t(o)].curve : 0.0);
            }
            const int32_t s = d.sustain;
            // When the sustain point is practically silent and the point before it lasts less than
            // 50 ms (0.005 on the ten-second scale), that point is set to exactly 5 ms.
            if (d.has(s) && d.has(s - 1) && d.points[size_t(s)].level <= 1e-8 && d.points[size_t(s - 1)].duration < 0.005)
                d.points[size_t(s - 1)].duration = 0.0005;
        }
    }
    d.finish();
}

// Release-trigger zones: a short sustained step, then the model's decay.
void usfReleaseTriggerPoints(UsfEnvelopeDraft& d, UsfEnv& env, VstSample* zone)
{
    // Replaces usfAmpPoints for zones that sound when the key is let go. The first three points
    // are fixed, a decay point follows only if T[1] exceeds one millisecond, and k is where the
    // release goes: 3 without that point, 4 with it.
    d.remove(1);
    float L[3] = {}, T[3] = {};
    env.getShape("ADR", L, T);
    // Longer times are cut to ten seconds here, not split into pieces as usfAmpPoints does.
    for (float& t : T) t = std::min(t, 10.0f);
    d.ensure(0);
    d.set(0, UsfEnvelopeDraft::durationOf(T[0]), 0.0, 0.0);
    d.ensure(1);
    // A fixed segment of one second that starts from full level.
    d.set(1, double(0.1f), 1.0, -1.0);
    d.sustain = 2;
    double t0 = T[0] <= 0 ? 0.005 : T[0];
    d.ensure(2);
    d.set(2, UsfEnvelopeDraft::durationOf(t0), 0.0, 0.0);
    int32_t k = 3;
    if (T[1] > 0.001) {
        d.insert(3);
        if (d.count() < 4) d.insert(3);
        d.set(3, UsfEnvelopeDraft::durationOf(T[1]), L[1], -1.0);
        k = 4;
    }
    d.insert(k);
    if (d.count() <= k) d.insert(k);
    // A very short release is straightened step by step: from 20 ms up the curve is -1, at 12.5 ms
    // it is -0.5 and at 5 ms it is 0.
    const double curve = T[2] >= 0.02 ? -1.0 : (double(T[2]) - 0.005) / -0.015;
    d.set(k, UsfEnvelopeDraft::durationOf(T[2]), L[2], curve);
    d.ensure(k + 1);
    d.set(k + 1, 0.0, 0.0, 0.0);
    zone->setParameter(kParReleaseMode, usfNorm(5, 0, 5));
    zone->setParameter(kParReleaseAmount, 1.0f);
    // Decay and release together on the ten-second scale: 1.5 and 2 seconds give 0.35, and sums
    // above ten seconds stay at 1.
    const double sum = double(T[1]) + double(T[2]);
    zone->setParameter(kParKeyOffDecay, sum > 10.0 ? 1.0f : float(sum * 0.1));
}

// Compares the file's parent with the folder after links and dot parts are resolved, so a file in
// a subfolder does not pass. weakly_canonical also works for a file that does not exist yet, as a
// sample about to be written does not. A path that cannot be resolved counts as outside.
bool usfIsInside(const std::string& folder, const std::string& file)
{
    std::error_code ec;
    std::filesystem::path f = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    std::filesystem::path d = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    return f.parent_path() == d;
}

std::string usfFolderText(const FNPath& folder)
{
    // Trailing slashes go, so callers can append a slash and a name; a lone root slash is kept.
    std::string text = usfNativeText(folder);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

} // namespace

void UsfImportJob::setSpaceQuery(SpaceQuery query) { gUsfSpaceQuery = query ? query : usfDefaultSpace; }
bool UsfImportJob::querySpace(const std::string& folder, uint64_t& freeBytes)
{
    return gUsfSpaceQuery(folder, freeBytes);
}
void UsfImportJob::setOptionsDialog(OptionsDialog dialog) { gUsfOptionsDialog = dialog ? dialog : usfDefaultOptions; }
void UsfImportJob::setFolderChooser(FolderChooser chooser) { gUsfFolderChooser = chooser ? chooser : usfDefaultChooser; }
void UsfImportJob::setProgressFactory(ProgressFactory factory)
{
    gUsfProgressFactory = factory ? factory : usfDefaultProgress;
}

// The sampler and the importer are borrowed and not deleted by the job. The slots are emptied at
// once because zones can be converted without importPrograms, which otherwise does it for each
// program.
UsfImportJob::UsfImportJob(UsfImport* importer, VstSampler* sampler, int32_t fileTypeCode)
    : sampler(sampler), importer(importer), fileTypeCode(fileTypeCode)
{
    freeGroupSlots();
}

// A hook is still present here when a run was begun but not finished. It holds the address of
// canceled inside this job, so that link is cut before the hook is deleted.
UsfImportJob::~UsfImportJob()
{
    if (hook) {
        hook->setCancelFlag(nullptr);
        delete hook;
    }
}

// -1 marks an exclusive group that has no voice group yet. The counter is raised before use, so
// the numbers given out start at 1.
void UsfImportJob::freeGroupSlots()
{
    std::fill(std::begin(groupSlots), std::end(groupSlots), -1);
    groupCounter = 0;
}

// The run stops by either route: through the job's own flag, which writeWaveFile also raises when
// the disk is too full, or through the hook.
bool UsfImportJob::isCanceled() const
{
    return canceled || (hook && hook->isCanceled());
}

// Makes one usable file name out of a display name, and never returns an empty one: null, blanks
// or an empty text give "_". The second trim follows the dot removal and makeValidFileName,
// because blanks may stand at the ends again after them; "Kick ." first loses its dot and then its
// blank.
std::string UsfImportJob::cleanName(const char* text)
{
    std::string s = text ? text : "";
    auto trim = [](std::string& t) {
        size_t a = t.find_first_not_of(" \t\r\n");
        size_t b = t.find_last_not_of(" \t\r\n");
        t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    };
    trim(s);
    while (s.size() > 1 && s.back() == '.') s.pop_back();
    // makeValidFileName edits in place, so it gets a writable copy with its own terminating zero.
    std::vector<char> buffer(s.begin(), s.end());
    buffer.push_back(0);
    VstPath::makeValidFileName(buffer.data());
    s = buffer.data();
    for (char& c : s)
        if (c == '~') c = '_';
    trim(s);
    // Never a name that leaves the folder or hides the file.
    if (!s.empty() && s[0] == '.') s[0] = '_';
    if (s.empty()) s = "_";
    return s;
}

// Dots that cleanName leaves inside a name become underscores too, so "v1.2" turns into "v1_2".
// Program names go through here as well, for their folder and their .fxp file.
std::string UsfImportJob::cleanFolderName(const char* text)
{
    std::string s = cleanName(text);
    std::replace(s.begin(), s.end(), '.', '_');
    return s;
}

// Looks up the slot that holds the program the patch belongs to. If there is no program, it has no
// parent or it sits in no slot, targetProgram keeps its value and chooseTargetAndOptions may still
// choose one.
void UsfImportJob::setTargetFromPatch(VstSamplerPatch* patch)
{
    if (!patch || !sampler) return;
    VstSamplerPatch* program = patch->getProgramPatch();
    if (!program || !program->getParent()) return;
    for (int32_t i = 0; i < 128; ++i)
        if (sampler->getProgramSlot(i) == program) {
            targetProgram = i;
            return;
        }
}

// Returns the patch to fill and moves index on for the next call, or returns null when there is
// none to give. With createFolders the programs become child folders of a single slot, so index
// stays where it is.
VstSamplerPatch* UsfImportJob::pickProgramSlot(VstSampler* sampler, int32_t& index, int32_t mode, bool createFolders)
{
    if (!sampler) return nullptr;
    auto empty = [&](int32_t i) {
        VstSamplerPatch* p = sampler->getProgramSlot(i);
        return p && p->getSampleCount() == 0 && p->getChildCount() == 0;
    };
    if (createFolders) {
        if (index < 0 || index > 127) return nullptr;
        VstSamplerPatch* slot = sampler->getProgramSlot(index);
        return slot ? slot->newFolder() : nullptr;
    }
    // Hands out the current slot if it is empty, else the next empty one, and leaves index at that
    // next one. With 5 and 8 empty, index 5 returns slot 5 and moves to 8; index 6 returns slot 8.
    // The following call tests slot 8 again and passes it over if it has been filled meanwhile.
    if (mode == kModeUseEmpty) {
        if (index < 0 || index > 127) return nullptr;
        int32_t after = index;
        for (int32_t i = index + 1; i < 128; ++i)
            if (empty(i)) {
                after = i;
                break;
            }
        VstSamplerPatch* result = empty(index) ? sampler->getProgramSlot(index) : sampler->getProgramSlot(after);
        index = after;
        return result;
    }
    // Inserting is refused while the last slot, 127, is in use. Otherwise index steps on, so the
    // next program goes in behind this one and the order is kept.
    if (mode == kModeInsert) {
        if (index < 0 || index > 127 || !empty(127)) return nullptr;
        VstSamplerPatch* result = sampler->insertProgramSlot(index);
        ++index;
        return result;
    }
    // The remaining modes take slots in turn, filled or not. After slot 127 index is 128, which
    // importPrograms reads as the end of the bank.
    if (index < 0 || index > 127) return nullptr;
    return sampler->getProgramSlot(index++);
}

bool UsfImportJob::makeFolder(const FNPath& folder)
{
    std::error_code ec;
    std::string text = usfFolderText(folder);
    if (text.empty()) return false;
    std::filesystem::create_directories(text, ec);
    // Success is judged by the folder being there afterwards, so one that already existed counts
    // as made. Missing parent folders are created along with it.
    return std::filesystem::is_directory(text, ec);
}

// Asks for the folder first and the options second; refusing either returns false. The folder is
// remembered as soon as it is chosen, even when the options are then refused.
bool UsfImportJob::chooseTargetAndOptions(FNPath& rememberedFolder, bool forSampleList)
{
    if (!importer) return false;
    // The chooser works on a copy, so a dialog that is dismissed leaves the remembered folder
    // unchanged.
    FNPath chosen(rememberedFolder);
    chosen.setKind(FPath::kFolder);
    if (!gUsfFolderChooser(translateLiteral("Choose a target folder"), chosen)) return false;
    targetFolder.assign(chosen);
    rememberedFolder.assign(chosen);
    if (targetProgram < 0 || targetProgram > 127) {
        targetProgram = 0;
        VstSamplerPatch* first = sampler ? sampler->getProgramSlot(0) : nullptr;
        if (first && (first->getSampleCount() > 0 || first->getChildCount() > 0)) {
            int32_t index = 0;
            // Called only for the index it moves; the patch it returns is not used. Slot 0 is
            // occupied here, so the index goes to the next empty slot.
            pickProgramSlot(sampler, index, kModeUseEmpty, false);
            targetProgram = index;
        }
    }
    return gUsfOptionsDialog(*this, forSampleList);
}

// Resets the state of a run and installs a fresh progress hook. targetProgram stays the starting
// slot while nextProgram advances from it. Without an importer it returns false before a hook is
// made, so the callers test hook before each use.
bool UsfImportJob::begin(bool multiStep)
{
    lastPatch = nullptr;
    nextProgram = targetProgram;
    diskFullShown = programsExhausted = canceled = finished = false;
    if (!importer) return false;
    if (hook) delete hook;
    hook = gUsfProgressFactory(multiStep);
    multiStepHook = multiStep ? hook : nullptr;
    if (hook) {
        hook->setText("");
        // Gives the hook the address of canceled, so the job has to withdraw it before either of
        // them goes away.
        hook->setCancelFlag(&canceled);
        hook->begin();
    }
    return true;
}

// Closes the run and passes ok through, which lets callers write return finish(...). The finished
// flag makes a second call return without repeating the messages or touching the hook.
bool UsfImportJob::finish(bool ok)
{
    if (finished) return ok;
    finished = true;
    // importProgram does not announce its patch when createFolders is set; the last patch filled
    // is announced here, once for the whole run.
    if (ok && createFolders && lastPatch && sampler) {
        if (hook) hook->setText(translateLiteral("Update Program and Load Samples..."));
        sampler->patchChanged(lastPatch, true);
        sampler->refreshEditorStatus();
    }
    if (hook) {
        hook->end();
        hook->setCancelFlag(nullptr);
        delete hook;
    }
    // Both pointers name the same hook, so both are cleared once it is deleted.
    hook = multiStepHook = nullptr;
    if (!ok && !canceled && !programsExhausted) UAlert::show(translateLiteral("Error during Import: Cannot create sub-folder!"));
    if (programsExhausted) {
        UAlert::show(translateLiteral(createFXP ? "No more Brisel programs available!\nOther programs have been imported on "
                                                  "disk and saved as Brisel Instrument File (.fxp)."
                                                : "No more Brisel programs available!"));
    }
    // External samples stay where the library keeps them and are only referred to by path, so a
    // zone may name a file that is not there. Samples written by this job need no such search.
    if (ok && hasExternalSamples() && sampler && sampler->getSamplePool() && sampler->getCurrentSample()
        && sampler->getSamplePool()->anySampleMissing(true)) {
        sampler->searchMissingSamples(VstPath(), 0);
    }
    programsExhausted = false;
    return ok;
}

// Sends each child to its converter; other kinds of nodes are passed over. A child that fails does
// not stop the list, and false is returned only for a cancel. Folders come back here through
// importProgramFolder, so nesting is handled by recursion.
bool UsfImportJob::importNodeList(VstSamplerPatch* patch, CmContainer& nodes, IProgressHook* step)
{
    const int32_t n = nodes.getCount();
    for (int32_t i = 0; i < n; ++i) {
        if (isCanceled()) return false;
        if (step) {
            // Set again for every item, because a folder converted in between runs its own list on
            // the same hook and leaves its own range behind.
            step->setMax(n);
            step->setValue(i);
        }
        CmObject* item = nodes.at(i);
        if (auto* folder = cmCast<UsfProgramFolderNode>(item))
            importProgramFolder(patch, folder, step);
        else if (auto* sample = cmCast<UsfSampleNode>(item))
            convertSample(patch, sample, step);
    }
    return true;
}

// Collects loose samples in a single program, or in a new folder within it when createFolders is
// set. The patch is announced only after the last sample, so the sampler updates once.
bool UsfImportJob::importSamples(CmContainer& nodes, const char* programName)
{
    begin(false);
    if (hook) hook->setText(translateLiteral("Import Sample(s)..."));
    // Having no sampler or no usable slot ends the run as successful with nothing imported, so
    // finish shows no error.
    if (!sampler || nextProgram < 0 || nextProgram > 127) return finish(true);
    VstSamplerPatch* target = sampler->getProgramSlot(nextProgram);
    if (!target) return finish(true);
    // exportSample writes into sampleFolder. It is set before the test below so that it is valid
    // whether or not a subfolder is made.
    sampleFolder.assign(targetFolder);
    if (nodes.getCount() > 0 && createDirectories) {
        targetFolder.descend(cleanFolderName(programName).c_str(), FPath::kFolder);
        if (!makeFolder(targetFolder)) return finish(false);
        sampleFolder.assign(targetFolder);
    }
    if (createFolders) {
        VstSamplerPatch* child = target->newFolder();
        if (!child) return finish(false);
        sampler->setPatchName(child, programName);
        target = child;
    }
    // Merging keeps the zones already there, while the other modes empty the target first. With
    // createFolders the target is now the new child, so the zones of the slot itself stay.
    if (importMode == kModeMerge)
        sampler->setPatchName(target, programName);
    else
        target->removeAllSamples(true);
    const int32_t n = nodes.getCount();
    for (int32_t i = 0; i < n; ++i) {
        // A cancel only leaves the loop: the samples converted so far are kept and announced
        // below.
        if (isCanceled()) break;
        if (hook) {
            hook->setMax(n);
            hook->setValue(i);
        }
        if (auto* sample = cmCast<UsfSampleNode>(nodes.at(i))) convertSample(target, sample, hook);
    }
    sampler->patchChanged(target, true);
    lastPatch = target;
    return finish(true);
}

// Gives each program a slot and lets importProgram fill it. When the bank is full the run goes on
// only if createFXP is set, with a null patch, so that the remaining programs are saved to disk
// alone.
bool UsfImportJob::importPrograms(CmContainer& nodes, bool useFolderNames)
{
    begin(true);
    if (hook) hook->setMax(nodes.getCount());
    for (int32_t i = 0; i < nodes.getCount(); ++i) {
        auto* node = cmCast<UsfProgramNode>(nodes.at(i));
        if (!node || isCanceled()) return finish(false);
        if (nextProgram > 127) {
            programsExhausted = true;
            if (!createFXP) return finish(false);
        }
        // If importProgram fails, nextProgram returns to this value and the next program tries the
        // same slot instead of leaving a gap.
        const int32_t remembered = nextProgram;
        std::string name = cleanFolderName(node->getName());
        if (hook) {
            char text[300];
            std::snprintf(text, sizeof text, translateLiteral("Import \"%s\"..."), name.c_str());
            hook->setText(text);
        }
        // Exclusive group ids belong to one program, so the numbering starts afresh for each.
        freeGroupSlots();
        VstSamplerPatch* patch = programsExhausted ? nullptr : pickProgramSlot(sampler, nextProgram, importMode, createFolders);
        if (!patch) {
            programsExhausted = true;
            if (!createFXP) return finish(false);
        } else if (createFolders) {
            sampler->setPatchName(patch, node->getName());
        }
        // importProgram descends targetFolder into the program's own folder. Without putting it
        // back, each program's folder would end up inside the one before.
        FNPath savedFolder(targetFolder);
        const bool ok = importProgram(patch, node, importMode == kModeMerge, hook, useFolderNames);
        if (!ok)
            nextProgram = remembered;
        else if (!programsExhausted && patch)
            lastPatch = patch;
        targetFolder.assign(savedFolder);
        if (hook) hook->setValue(i + 1);
    }
    return finish(true);
}

// Fills one patch from a program node. A merge, or a missing target, goes through a temporary
// patch that is merged into the target, saved as .fxp, or both, and freed on return. A null target
// is accepted only once the bank is full.
bool UsfImportJob::importProgram(VstSamplerPatch* target, UsfProgramNode* node, bool merge, IProgressHook* step,
    bool useFolderNames)
{
    if (!node || !sampler || (!target && !programsExhausted)) return false;
    CmLinkedList subNodes;
    node->getSubNodes(subNodes);
    // Releases the child nodes on every way out, including the early returns. Being declared after
    // subNodes, it is destroyed first, while the list still exists.
    struct Release
    {
        CmLinkedList& list;
        ~Release()
        {
            for (int32_t i = 0; i < list.getCount(); ++i)
                if (auto* n = cmCast<BrowserNode>(list.at(i))) n->release();
        }
    } releaseNodes{subNodes};
    // Tested before clearPatch, so a program without children leaves the target's contents as they
    // were.
    if (subNodes.getCount() == 0) return false;

    std::unique_ptr<VstSamplerPatch> temporary;
    VstSamplerPatch* patch = target;
    if (merge || !target) {
        temporary = std::make_unique<VstSamplerPatch>(sampler, sampler->getSamplePool(), nullptr, "");
        patch = temporary.get();
    }
    patch->clearPatch(false);
    std::string name = cleanFolderName(node->getName());
    // cleanFolderName would turn a missing or empty name into "_"; this gives such a program a
    // readable file name.
    if (!node->getName() || !*node->getName()) name = "noName";
    sampleFolder.assign(targetFolder);
    bool makeDirectory = false;
    if (createDirectories) {
        if (!(hasExternalSamples() && shareSamples)) {
            // For a program Legato in Violins in Strings the target becomes Strings/Violins/Legato
            // under the chosen folder. Shared samples go to one Samples folder beside those, while
            // unshared ones follow the target. The grandparent has to be entered before the
            // parent.
            if (useFolderNames) {
                if (shareSamples) sampleFolder.descend("Samples", FPath::kFolder);
                if (auto* parentFolder = cmCast<UsfFolderNode>(node->getParent())) {
                    if (auto* grand = cmCast<UsfFolderNode>(parentFolder->getParent()))
                        targetFolder.descend(cleanFolderName(grand->getName()).c_str(), FPath::kFolder);
                    targetFolder.descend(cleanFolderName(parentFolder->getName()).c_str(), FPath::kFolder);
                }
            }
            targetFolder.descend(name.c_str(), FPath::kFolder);
            if (!shareSamples) sampleFolder.assign(targetFolder);
            makeDirectory = true;
        }
        // Only the folder for the samples is made at this point. The folder for the program file
        // is made further down, when an .fxp is to be saved.
        if (makeDirectory && !makeFolder(sampleFolder)) return false;
    }
    sampler->setPatchName(patch, node->getName());
    importer = node->getImporter();
    importNodeList(patch, subNodes, step);
    patch->sortByPitch();
    if (!createFolders) {
        if (step) step->setText(translateLiteral("Update Program and Load Samples..."));
        // A temporary patch is not in any slot, so there is nothing to announce for it yet.
        if (!temporary) {
            sampler->patchChanged(patch, true);
            sampler->refreshEditorStatus();
        }
    }
    // The zones were sorted in the temporary patch beforehand, so they are merged in order of
    // pitch.
    if (merge && target) target->mergeFrom(*patch, -1, true);
    if (createFXP) {
        FNPath file(targetFolder);
        if (shareSamples) file.ascend();
        if (makeFolder(file)) {
            std::string base = usfFolderText(file) + "/" + name;
            std::string path = base + ".fxp";
            // Looks for a name not yet taken: with Piano.fxp and Piano1.fxp present the program is
            // saved as Piano2.fxp.
            for (int32_t i = 1; access(path.c_str(), F_OK) == 0 && i < 10000; ++i)
                path = base + std::to_string(i) + ".fxp";
            sampler->saveProgramFile(VstPath(path.c_str()), patch);
        }
    }
    if (target) {
        target->loadSamples(false, false);
        // A merged program was built in the temporary patch and so was not announced above; its
        // target is announced here, after the merge has given it the zones.
        if (!createFolders && merge && !programsExhausted) sampler->patchChanged(target, true);
    }
    if (step) step->setText("");
    return !isCanceled();
}

// Makes a child folder and fills it through importNodeList, which returns here for folders inside
// it. A folder that ends up without zones and children is taken out again; that still counts as
// handled, so the result is true.
bool UsfImportJob::importProgramFolder(VstSamplerPatch* patch, UsfProgramFolderNode* node, IProgressHook* step)
{
    if (!patch || !node) return false;
    VstSamplerPatch* child = patch->newFolder();
    if (!child) return false;
    if (sampler) sampler->setPatchName(child, node->getName());
    else child->setName(node->getName());
    importer = node->getImporter();
    CmLinkedList subNodes;
    node->getSubNodes(subNodes);
    importNodeList(child, subNodes, step);
    for (int32_t i = 0; i < subNodes.getCount(); ++i)
        if (auto* n = cmCast<BrowserNode>(subNodes.at(i))) n->release();
    if (child->getSampleCount() == 0 && child->getChildCount() == 0) patch->removeChild(child);
    return true;
}

// The importer has to be the node's own before convertZone runs, because writeWaveFile opens its
// streams through that member.
bool UsfImportJob::convertSample(VstSamplerPatch* patch, UsfSampleNode* node, IProgressHook* step)
{
    if (!node) return false;
    importer = node->getImporter();
    return convertZone(patch, node->getZone(), node->getChannel(), node->getName(), step);
}

// Converts a model tree without going through browser nodes and returns how many zones were made
// with their audio. It leaves the importer as it is, so the one that opened the tree must already
// be set.
int32_t UsfImportJob::convertTree(VstSamplerPatch* patch, UsfProg* node, IProgressHook* step)
{
    if (!patch || !node) return 0;
    int32_t made = 0;
    auto sampleNodes = [&](UsfProg* zone, VstSamplerPatch* into) {
        UsfVoice* voice = zone->getVoice();
        if (!voice) return;
        for (int32_t i = 0; i < 2; ++i) {
            if (!voice->getSample(i) || i >= voice->getSampleCount()) continue;
            // The conversion of a stereo pair's first sample reads both samples into one file, so
            // the second must not become a zone of its own.
            if (i == 1 && voice->getSampleCount() == 2 && voice->isStereoPair()) continue;
            std::string name = usfVoiceDisplayName(*voice);
            if (convertZone(into, zone, i, name.c_str(), step)) ++made;
            if (isCanceled()) return;
        }
    };
    // Depth-first over the tree without recursion: (model node, patch).
    std::vector<std::pair<UsfProg*, VstSamplerPatch*>> stack;
    stack.push_back({node, patch});
    while (!stack.empty() && !isCanceled()) {
        auto [at, into] = stack.back();
        stack.pop_back();
        std::vector<std::pair<UsfProg*, VstSamplerPatch*>> children;
        int32_t position = 0;
        for (UsfNode* c = at->getFirstChild(); c; c = c->getNext()) {
            auto* child = static_cast<UsfProg*>(c);
            ++position;
            if (child->getVoice()) {
                sampleNodes(child, into);
            } else if (VstSamplerPatch* folder = into->newFolder()) {
                // position counts zones too, so an unnamed folder that follows two zones is called
                // "Folder 3".
                char text[80];
                std::snprintf(text, sizeof text, "Folder %d", int(position));
                folder->setName(child->getName() && *child->getName() ? child->getName() : text);
                children.push_back({child, folder});
            }
        }
        // Only the root can arrive here with a voice: children that have one are converted above
        // and are not pushed.
        if (at->getVoice()) sampleNodes(at, into);
        // Pushed last to first, so the first child is popped next and the folders are filled in
        // the model's order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return made;
}

namespace {

// What the steps of one zone's conversion share.
struct UsfZoneConversion
{
    VstSample* zone;
    UsfProg* model;
    UsfVoice* voice;
    int32_t* groupSlots;   // the job's voice group of each exclusive group, -1 none
    int32_t* groupCounter; // the job's last voice group given
    int32_t modRow = 0;      // the next free modulation row
    int32_t modConstant = 0; // the next free modulation constant
    // Decided by usfZoneTriggers and read by usfZoneAmpEnvelope, which therefore has to come later
    // in the step table.
    bool releaseTrigger = false;
};

// Key and velocity ranges, the root key.
void usfZoneKeys(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    // Added to the key range and to the root key alike, so the zone moves on the keyboard without
    // changing its pitch relative to its keys: with 12, keys 36..47 and root 40 become 48..59 and
    // 52. The root is held to 0..127.
    const int32_t transpose = model->getTranspose();
    int32_t low = 0, high = 127;
    model->getKeyRange(low, high);
    zone->setKeyRange(low + transpose, high + transpose);
    model->getVelocityRange(low, high);
    zone->setParameter(kParVelocityLow, usfNorm(low, 0, 127));
    zone->setParameter(kParVelocityHigh, usfNorm(high, 0, 127));
    zone->setParameter(kParFatness, 0.0f);
    zone->rootKey = std::clamp(transpose + c.voice->getRootKey(), 0, 127);
}

// Fine and coarse tune, the octave.
void usfZoneTuning(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    // The total tuning in cents is split into octaves, semitones and cents. Integer division cuts
    // toward zero, so the parts never have opposite signs: 1350 gives octave 1, semitone 1 and 50
    // cents, while -150 gives octave 0, semitone -1 and -50 cents.
    const int32_t L = model->getTune() + c.voice->getFineTune();
    const int32_t octave = L / 1200;
    const int32_t semitones = L / 100 - 12 * octave;
    const int32_t cents = L - 100 * (L / 100);
    zone->setParameter(kParFine, usfNorm(cents, -100, 100));
    zone->setParameter(kParCoarse, usfNorm(semitones, -11, 11));
    // Octaves are stored as 0 to 10 with 5 for no shift. A shift of more than five octaves either
    // way is dropped to 5, not held at the limit.
    const int32_t octaveStep = (octave + 5 < 0 || octave + 5 > 10) ? 5 : octave + 5;
    zone->setParameter(kParOctave, usfNorm(octaveStep, 0, 10));
}

// Key tracking, glide and pan.
void usfZonePlayback(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    // Only a key tracking of exactly 0 fixes the pitch; any other amount leaves the zone
    // transposing.
    zone->setParameter(kParNoTranspose, model->getKeyTracking() == 0.0f ? 1.0f : 0.0f);
    zone->setParameter(kParGlide, usfNorm(model->getGlide(), 0, 3000));
    zone->setParameter(kParPan, (model->getPan() + 1.0f) * 0.5f);
}

// The filter and its envelope.
void usfZoneFilter(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    int32_t filterType = 0, slope = 0;
    float cutoff = 20000.0f, resonance = 0.0f;
    const bool filterOn = model->getFilter(filterType, slope, cutoff, resonance);
    if (!filterOn) {
        zone->setParameter(kParDcfBypass, 1.0f);
    } else {
        zone->setParameter(kParDcfBypass, 0.0f);
        // Written before the cutoff is worked out, because that formula depends on
        // zone->filterVendor.
        zone->setParameter(kParFilterVendor, usfNorm(1, 0, 2));
        zone->setParameter(kParFilterDb, slope < 24 ? 0.0f : 1.0f);
        switch (filterType) {
        // Type 0 switches the bypass back on, yet the settings below are still written, so the
        // zone carries them while the filter is bypassed.
        case 0:
            zone->setParameter(kParDcfBypass, 1.0f);
            zone->setParameter(kParFilterType, usfNorm(0, 0, 3));
            break;
        case 1: zone->setParameter(kParFilterType, usfNorm(0, 0, 3)); break;
        case 2: zone->setParameter(kParFilterType, usfNorm(2, 0, 3)); break;
        case 3: zone->setParameter(kParFilterType, usfNorm(1, 0, 3)); break;
        default: break;
        }
        if (cutoff <= 0.0f) cutoff = 20000.0f;
        // The cutoff scale depends on the vendor. For vendor 1 it is a cube root, so 2250 Hz gives
        // 0.5; otherwise it is logarithmic, so 1000 Hz gives 0.5. The default of 20000 Hz lands
        // slightly above 1 on both and is clamped. This c hides the conversion named c inside the
        // block.
        double c = zone->filterVendor == 1 ? std::cbrt(double(cutoff) / 18000.0) : (std::log10(double(cutoff)) - 1.7) / 2.6;
        zone->setParameter(kParCutoff, float(std::clamp(c, 0.0, 1.0)));
        zone->setParameter(kParResonance, resonance);
        zone->setParameter(kParDcfVelocity, model->getFilterVelocity());
        const float E = model->getFilterEnvelopeAmount();
        // An amount of -1..1 is stored as 0..1, so 0.5 means no envelope effect.
        zone->setParameter(kParDcfAmount, E * 0.5f + 0.5f);
        UsfEnv* filterEnvelope = model->findEnvelope(1);
        // The zone's filter envelope is rewritten only for a positive amount; with zero or less it
        // keeps the points it has.
        if (E > 0 && filterEnvelope && zone->getFilterEnvelope()) {
            filterEnvelope->setOutputScheme(0);
            float Lv[4] = {}, T[4] = {};
            filterEnvelope->getShape("ADHR", Lv, T);
            UsfEnvelopeDraft d(*zone->getFilterEnvelope());
            d.ensure(0);
            d.set(0, UsfEnvelopeDraft::durationOf(T[0]), Lv[0], 0.0);
            d.ensure(1);
            d.set(1, UsfEnvelopeDraft::durationOf(T[1]), Lv[1], -1.0);
            // The index of the last stage. The third stage gets a point only when it lasts more
            // than one millisecond, which moves the last stage from 2 to 3.
            int32_t k = 2;
            if (T[2] > 0.001) {
                d.insert(2);
                if (d.count() < 3) d.insert(2);
                d.set(2, UsfEnvelopeDraft::durationOf(T[2]), Lv[2], 0.0);
                k = 3;
            }
            d.ensure(k);
            d.set(k, UsfEnvelopeDraft::durationOf(T[3]), Lv[3], -1.0);
            d.applyTo(*zone->getFilterEnvelope());
        }
    }
}

// Key and velocity cross-fades.
void usfZoneCrossFades(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    int32_t a = 0, b = 0;
    if (model->getKeyFade(a, b)) zone->setKeyCrossFade(a, b);
    if (model->getVelocityFade(a, b)) zone->setVelocityCrossFade(a, b);
}

// A controller cross-fade window as the first modulation row.
void usfZoneControllerWindow(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    int32_t points[4] = {};
    int32_t controller = -1;
    if (model->hasControllerFade() && model->getControllerFade(points, controller)) {
        int32_t pa = points[0], pb = points[1], pc = points[2], pd = points[3];
        // An upper end that lies below its start is rebuilt to make the fade-out as long as the
        // fade-in: 20, 40, 100, 0 becomes 20, 40, 100, 120.
        if (pd < pc) pd = pc + pb - pa;
        if (pd != 0) {
            // Each supported controller has its own modulation source, its own range and offset
            // parameters and its own curve slot. Controllers 0 to 127 other than 1 share one
            // assignable source, whose number goes into kParController1. For anything else source
            // stays -1 and the zone gets no window.
            int32_t source = -1, rangePar = 0, offsetPar = 0, slot = 0;
            if (controller == 1) {
                source = 5, rangePar = 189, offsetPar = 188, slot = 10;
            } else if (controller == 130) {
                source = 3, rangePar = 177, offsetPar = 176, slot = 6;
            } else if (controller == 134) {
                source = 4, rangePar = 183, offsetPar = 182, slot = 8;
            } else if (controller >= 0 && controller <= 127) {
                source = 7, rangePar = 244, offsetPar = 243, slot = 0;
                zone->setParameter(kParController1, usfNorm(controller, 0, 127));
            }
            if (source >= 0) {
                const int32_t full = 65535;
                if (XFadeEnvelope* curve = zone->getModCurve(slot, true)) {
                    // A window that begins at 0 with no fade-in has to be at full level from the
                    // first point. The test for 127 further down does the same at the upper end,
                    // where a point at 0 would fade the top value out.
                    if (pa == 0 && pb == 0)
                        curve->setPoint(0, 0, full, false);
                    else
                        curve->setPoint(0, std::clamp(pa, 0, 127), 0, false);
                    curve->setPoint(1, std::clamp(pb, 0, 127), full, false);
                    if (pc == 127 && pd == 127) {
                        curve->setPoint(2, 127, full, false);
                        curve->setPoint(3, 127, full, false);
                    } else {
                        curve->setPoint(2, std::clamp(pc, 0, 127), full, false);
                        curve->setPoint(3, std::clamp(pd, 0, 127), 0, false);
                    }
                }
                // Uses row 0 and the first constant by number: amount source 22 is constant 0, the
                // one set to 1 here. The step must therefore run before those that take whatever
                // rows are free.
                zone->setModSource(0, source);
                zone->setModAmountSource(0, 22);
                zone->setParameter(kParModValue1, 1.0f);
                zone->setModDestination(0, 18);
                zone->setParameter(rangePar, 1.0f);
                zone->setParameter(offsetPar, 0.0f);
                zone->setParameter(kParModValue1Lo, 0.0f);
                zone->setParameter(kParModValue1Hi, 1.0f);
                zone->setModCurveTable(slot, true);
                // Row 0 and constant 0 are now taken, so usfZoneModulations and usfZoneBend carry
                // on from 1.
                c.modRow = c.modConstant = 1;
            }
        }
    }
}

// The exclusive group as a voice group.
void usfZoneVoiceGroup(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    if (UsfGroup* group = model->getExclusiveGroup()) {
        // Exclusive group ids receive voice group numbers in order of first use: ids 7, 3, 7
        // become groups 1, 2, 1. The slots belong to the job, so zones of one program that share
        // an id share the group. Numbers above 15 are stored as 15.
        const int32_t id = std::clamp(group->getId(), 0, UsfImportJob::kGroupSlots - 1);
        if (c.groupSlots[id] < 0) c.groupSlots[id] = ++*c.groupCounter;
        zone->setParameter(kParVoiceGroup, usfNorm(c.groupSlots[id], 0, 15));
        zone->setParameter(kParVoices, usfNorm(group->getMaxVoices(), 1, 128));
        // A new note cuts the oldest members off: with the quietest taken
        // instead, a note of two layers would cut its own first one.
        if (VoiceGroup* record = zone->getVoiceGroupRecord()) record->setMode(VoiceGroup::kFirstInFirstOut);
    }
}

// Volume and the amplitude and velocity amounts.
void usfZoneLevels(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    // The stored value is half the gain: 1.0 becomes 0.5, and a gain of 2 or more reaches the top.
    zone->setParameter(kParVolume, std::clamp(model->getVolume() * 0.5f, 0.0f, 1.0f));
    const float ampAmount = model->getAmpEnvelopeAmount();
    // A negative amount leaves the zone's default in place, and the velocity sensitivity below is
    // treated the same way.
    if (ampAmount >= 0) zone->setParameter(kParDcaAmount, ampAmount);
    const float sensitivity = model->getVelocitySensitivity();
    if (sensitivity >= 0) zone->setParameter(kParVelocityAmount, sensitivity);
}

// Trigger conditions from the model's dimensions.
void usfZoneTriggers(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    bool& releaseTrigger = c.releaseTrigger;
    releaseTrigger = model->getReleaseTrigger() > 0;
    if (model->getDimCount() > 0) {
        // A condition of 2 makes the zone sound on release and 1 on a normal note. A note trigger
        // dimension met in the loop can overwrite both this entry and the flag.
        zone->setParameter(kParTrigCond, usfNorm(releaseTrigger ? 2 : 1, 0, 7));
        int32_t k = 0;
        // k counts the condition slots in use, of which a zone has three; dimensions beyond the
        // third usable one are not converted.
        for (int32_t i = 0; i < model->getDimCount() && k < 3; ++i) {
            const UsfDim* dim = model->getDim(i);
            if (!dim) continue;
            int32_t value = -1;
            // Types up to 120 are kept as controller numbers and a key switch is stored as 122. A
            // note trigger takes no slot, as it only chooses between note and release. A dimension
            // of any other kind mutes the zone.
            if (dim->type >= 0 && dim->type <= 120) {
                value = dim->type;
            } else if (dim->type == kUsfCtlKeySwitch) {
                value = 122;
            } else if (dim->type == kUsfCtlNoteTrigger) {
                releaseTrigger = dim->low > 0;
                zone->setParameter(kParTrigCond, usfNorm(dim->low < 1 ? 1 : 2, 0, 7));
                continue;
            } else {
                zone->setMuted(true);
                continue;
            }
            const int32_t lo = std::min(dim->low, dim->high), hi = std::max(dim->low, dim->high);
            // A range of 0 to 127 excludes nothing, so it takes no slot. The two limits were put
            // in order first, since a model may give them reversed.
            if (hi - lo > 126) continue;
            zone->setParameter(kParTrigCont + k, usfNorm(value, 0, 123));
            // The entry at kParTrigCond itself belongs to the whole zone, so slot k is written one
            // further on: slots 0, 1 and 2 receive 5, 6 and 7.
            zone->setParameter(kParTrigCond + k + 1, usfNorm(k + 5, 0, 7));
            zone->setParameter(kParTrigLo + k, usfNorm(lo, 0, 127));
            zone->setParameter(kParTrigHi + k, usfNorm(hi, 0, 127));
            ++k;
        }
    }
}

// The amplitude envelope (a release trigger's own shape).
void usfZoneAmpEnvelope(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    if (UsfEnv* ampEnvelope = model->findEnvelope(0); ampEnvelope && zone->getAmpEnvelope()) {
        ampEnvelope->setOutputScheme(0);
        // The draft starts from the zone's present envelope, is edited as a whole and is written
        // back once by applyTo.
        UsfEnvelopeDraft d(*zone->getAmpEnvelope());
        if (c.releaseTrigger)
            usfReleaseTriggerPoints(d, *ampEnvelope, zone);
        else
            usfAmpPoints(d, *ampEnvelope);
        d.applyTo(*zone->getAmpEnvelope());
    }
}

// The two LFOs.
void usfZoneLfos(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    if (const int32_t lfos = model->getLfoCount(); lfos > 0) {
        const UsfLfo* first = model->getLfo(0);
        // A first LFO that stands still gives its place to the third, when the model has one.
        if (first && first->getRate() == 0.0f && lfos > 2) first = model->getLfo(2);
        if (first) usfSetLfo(zone, first, kParLfo1, false);
        if (lfos > 1)
            if (const UsfLfo* second = model->getLfo(1)) usfSetLfo(zone, second, kParLfo2, true);
    }
}

// The model's modulations into the free modulation rows.
void usfZoneModulations(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    UsfProg* model = c.model;
    int32_t& row = c.modRow;
    int32_t& constant = c.modConstant;
    // One model modulation can take two rows: one for its fixed amount, which also uses a
    // constant, and one for its controller, which does not. Rows and constants both run to 11, and
    // what no longer fits is left out.
    for (int32_t i = 0; i < model->getModCount(); ++i) {
        const UsfMod* mod = model->getMod(i);
        if (!mod) continue;
        int32_t source = 0, destination = 0;
        switch (mod->getSource()) {
        case 1:
        case 3: source = 1; break;
        case 2: source = 2; break;
        case 4: source = 13; break;
        case 5: source = 12; break;
        default: break;
        }
        switch (mod->getDestination()) {
        case 1: destination = 3; break;
        case 2: destination = 5; break;
        case 3: destination = 1; break;
        case 4: destination = 2; break;
        case 5: destination = 4; break;
        default: break;
        }
        // A source or destination without a counterpart in the switches above stays 0, and the
        // modulation is skipped as a whole.
        if (!source || !destination) continue;
        if (mod->getAmount() != 0.0f && row <= 11 && constant <= 11) {
            // The constant is the row's source and the model's source scales it. The amount of
            // -1..1 is stored as 0..1, so 0.5 becomes 0.75 and -1 becomes 0.
            zone->setModSource(row, 22 + constant);
            zone->setParameter(kParModValue1 + constant, (mod->getAmount() + 1.0f) * 0.5f);
            zone->setModAmountSource(row, source);
            zone->setModDestination(row, destination);
            ++row, ++constant;
        }
        int32_t controlSource = 0, rangePar = 0;
        switch (mod->getController()) {
        case 1: controlSource = 5, rangePar = 189; break;
        case 130: controlSource = 3, rangePar = 177; break;
        case 134: controlSource = 4, rangePar = 183; break;
        case 136: controlSource = 14, rangePar = 171; break;
        case 137: controlSource = 15, rangePar = 236; break;
        default: break;
        }
        // Here the controller takes the place of the constant, and the amount goes into the
        // controller's range parameter. Only row advances, so rows and constants can drift apart.
        if (controlSource && row <= 11) {
            zone->setModSource(row, controlSource);
            zone->setModAmountSource(row, source);
            zone->setModDestination(row, destination);
            zone->setParameter(rangePar, (mod->getControllerAmount() + 1.0f) * 0.5f);
            ++row;
        }
    }
}

// The model's bend range as a row from the pitch wheel to the pitch, in the
// first free row: at full wheel it bends the range's semitones (at most an
// octave, what one row reaches). Where down and up differ, the row's amount
// follows the wheel as well, so both ends are right; the rows cannot bend
// further down than up, nor more than three times as far up as down without
// turning back on the way, and bend such ranges by the up range both ways.
void usfZoneBend(UsfZoneConversion& c)
{
    VstSample* zone = c.zone;
    int32_t up = 0, down = 0;
    if (!c.model->getBendRange(up, down) || c.modRow > 11) return;
    // Both ranges as fractions of an octave: 2 semitones is about 0.167, and anything beyond 12 is
    // held at 1.
    const double u = std::clamp(up, -12, 12) / 12.0, d = std::clamp(down, -12, 12) / 12.0;
    if (u == 0 && d == 0) return;
    // The first wheel's shaping is an earlier row's when one reads it.
    bool wheelTaken = false;
    for (int32_t row = 0; row < c.modRow; ++row)
        wheelTaken = wheelTaken || (zone->modDestination[row] != 0
                                       && (zone->modSource[row] == 4 || zone->modAmountSource[row] == 4));
    // Sources 4 and 20 are the first and second shaping of the pitch wheel. The second is taken
    // when an earlier row already reads the first, so that row's shaping stays untouched.
    const int32_t wheel = wheelTaken ? 20 : 4;
    const int32_t row = c.modRow;
    // The asymmetric curve turns at x = -(u + d) / (2 (u - d)). That lies at -1 or below, outside
    // the wheel's travel, just when u <= 3 d.
    const bool asymmetric = u != d && !wheelTaken && u > d && d > 0 && u <= 3 * d;
    // The second wheel's curve is cubic in a new zone; the bend follows the
    // wheel in a line.
    if (asymmetric || wheel == 20) zone->setParameter(kParFuncPitch2, usfNorm(0, 0, 9));
    if (asymmetric) {
        // (2A - 1) x with A the second wheel shaped to r x + 2 o - 1:
        // 2 r x^2 + (4 o - 3) x, which is u at x = 1 and -d at x = -1.
        zone->setParameter(kParRangePitch2, float((u - d) / 4));
        // For 12 up and 6 down u is 1 and d is 0.5, which gives a range of 0.125 and an offset of
        // 0.9375. The bend is then 0.25 x^2 + 0.75 x: 1 at the top and -0.5 at the bottom.
        zone->setParameter(kParOffsPitch2, float((3 + (u + d) / 2) / 4));
        zone->setModSource(row, 4);
        zone->setModAmountSource(row, 20);
        zone->setModDestination(row, 5);
        ++c.modRow;
        return;
    }
    // Tested only here, because the asymmetric row above multiplies the wheel by itself and needs
    // no constant.
    if (c.modConstant > 11) return;
    const int32_t constant = c.modConstant;
    // (2 M - 1) x semitones' octaves at full wheel x.
    zone->setModSource(row, wheel);
    zone->setModAmountSource(row, 22 + constant);
    // An amount of 0.5 would mean no bend; 2 semitones give about 0.583. The constant's low and
    // high ends are then opened to the full 0 and 1.
    zone->setParameter(kParModValue1 + constant, float((1.0 + u) * 0.5));
    zone->setParameter(kParModValue1Lo + constant, 0.0f);
    zone->setParameter(kParModValue1Hi + constant, 1.0f);
    zone->setModDestination(row, 5);
    ++c.modRow, ++c.modConstant;
}

// The model zone's settings, in the order they are converted (later steps
// take the modulation rows and the release trigger the earlier ones leave).
using UsfZoneStep = void (*)(UsfZoneConversion& c);
const UsfZoneStep kUsfZoneSteps[] = {
    usfZoneKeys, usfZoneTuning, usfZonePlayback, usfZoneFilter, usfZoneCrossFades, usfZoneControllerWindow,
    usfZoneVoiceGroup, usfZoneLevels, usfZoneTriggers, usfZoneAmpEnvelope, usfZoneLfos, usfZoneModulations,
    usfZoneBend,
};

} // namespace


// Makes one zone from one sample of the model's voice, channel being the index of that sample. All
// refusals, including a patch that is full at kMaxZones, come before newSample, so a refused call
// leaves the patch unchanged.
bool UsfImportJob::convertZone(
    VstSamplerPatch* patch, UsfProg* model, int32_t channel, const char* name, IProgressHook* step)
{
    if (!patch || !model || !model->getVoice()) return false;
    UsfVoice* voice = model->getVoice();
    if (channel < 0 || channel >= voice->getSampleCount() || !voice->getSample(channel)) return false;
    VstSamplesPool* pool = patch->getPool();
    if (!pool || patch->getSampleCount() >= VstSamplerPatch::kMaxZones) return false;

    VstSample* zone = pool->newSample(patch);
    if (!zone) return false;
    zone->setDefaults();
    // Read before addSample, so the first zone gets position 0 and each later one the number of
    // zones already there.
    zone->position = patch->getSampleCount();
    patch->addSample(zone);
    const bool stereo = voice->isStereo() || voice->isStereoPair();
    // The zone carries a name cut to kZoneNameChars, which is also used for the sample file; the
    // uncut name is handed on separately for external samples.
    std::string zoneName = name ? std::string(name).substr(0, kZoneNameChars) : std::string();
    if (sampler) sampler->setSampleName(zone, zoneName.c_str());
    else zone->setName(zoneName.c_str());
    if (step) step->setText(zoneName.c_str());

    // Points at the job's own slots and counter, so voice groups carry over from zone to zone. The
    // modulation row, constant and release flag start fresh for each zone.
    UsfZoneConversion conversion{zone, model, voice, groupSlots, &groupCounter};
    for (UsfZoneStep convert : kUsfZoneSteps)
        convert(conversion);

    const bool written = convertZoneAudio(zone, model, channel, stereo, zoneName.c_str(), name);
    if (step) step->setText("");
    return written;
}

// The sample data and the zone's offsets and loops; false when the sample
// file could not be written.
bool UsfImportJob::convertZoneAudio(
    VstSample* zone, UsfProg* model, int32_t channel, bool stereo, const char* zoneName, const char* name)
{
    UsfVoice* voice = model->getVoice();
    const int32_t start = voice->getStart(channel);
    int32_t end = voice->getEnd(channel);
    int32_t loopStart = voice->getLoopStart(channel);
    int32_t loopEnd = voice->getLoopEnd(channel);
    const int32_t loopType = voice->getLoopType(channel);
    if (!voice->isExternal() && loopType == kUsfLoopUntilRelease && loopEnd > loopStart) {
        // readFrames writes this kind of loop out forward and then backward, which lengthens the
        // file by one loop length. Loop 100..200 with end 300 becomes loop end 300 and end 400.
        // end has to be moved first, while loopEnd still gives the original length.
        end += loopEnd - loopStart;
        loopEnd += loopEnd - loopStart;
    }
    // Comes before the offsets are set, because exportSample can raise end to the length of an
    // external file.
    if (!exportSample(zone, model, channel, stereo, start, end, voice->getLoopStart(channel), loopEnd, zoneName,
            name)) {
        return false;
    }


    if (loopType == kUsfLoopReverse) zone->setLoopMode(0, 4);
    if (loopType == kUsfLoopOneShot) zone->setLoopMode(0, 3);
    zone->setStartOffset(start);
    // An external sample whose end is still unknown gets the largest possible offset, in place of
    // an end that does not lie after its start.
    if (start < end)
        zone->setEndOffset(end);
    else if (voice->isExternal())
        zone->setEndOffset(DBL_MAX);
    if (loopStart < loopEnd) {
        // Keeps the loop inside the part that is played: its last frame lies before end and its
        // first not before start. If nothing is left between them, no loop is set.
        if (end > 1) loopEnd = std::min(loopEnd, end - 1);
        const int32_t from = std::max(loopStart, start);
        if (from < loopEnd) {
            // Both loops of the zone get the same points and differ only in mode. The model's loop
            // end is the last frame inside the loop, hence the + 1, and its tuning in cents is
            // divided by 100.
            for (int32_t l = 0; l < 2; ++l) {
                zone->setLoopStart(l, from);
                zone->setLoopEnd(l, loopEnd + 1);
                zone->setLoopTune(l, voice->getLoopTune(channel) / 100.0);
                zone->setLoopFade(l, voice->getLoopFade());
            }
            if (voice->hasLoop()) {
                int32_t modes[2] = {0, 0};
                // Types 1 and 2 switch both loops on; types 3 and 4 only the first, so the second
                // does not repeat.
                if (loopType == 1 || loopType == 2) modes[0] = modes[1] = 1;
                if (loopType == 3 || loopType == 4) modes[0] = 1;
                zone->setLoopMode(0, modes[0]);
                zone->setLoopMode(1, modes[1]);
            }
        }
    }
    return true;
}


// Gives the zone a sample file. The first zone that uses a sample finds or writes the file and
// stores its path in the sample; later zones of the same sample take that path without exporting
// again. end is passed by reference because an external file may have to supply it.
bool UsfImportJob::exportSample(VstSample* zone, UsfProg* model, int32_t channel, bool stereo, int32_t start,
    int32_t& end, int32_t loopStart, int32_t loopEnd, const char* zoneName, const char* nodeName)
{
    (void)start;
    UsfVoice* voice = model->getVoice();
    UsfSamp* sample = voice->getSample(channel);
    if (!sample) return false;
    if (!sample->isConverted()) {
        std::string folder = usfFolderText(sampleFolder);
        std::string located;
        if (voice->isExternal()) {
            char text[UsfImport::kPathSize] = {};
            if (sample->getFilePath(text, sizeof text) > 0 && text[0]) {
                std::string s = text;
                // The readers name a sample file by its native path, kept as
                // it is; only the old sampler-style names go under the folder.
                if (s[0] != '/') {
                    // Older names separate folders with colons or backslashes. "Disk:Pads:a.wav"
                    // is taken as a path below the folder above sampleFolder and ends in
                    // "Disk/Pads/a.wav"; a name that begins with a separator is taken as absolute
                    // and only has its slashes changed.
                    std::replace(s.begin(), s.end(), ':', '\\');
                    if (s[0] != '\\') {
                        FNPath above(sampleFolder);
                        above.ascend();
                        s = usfFolderText(above) + "/" + s;
                    }
                    std::replace(s.begin(), s.end(), '\\', '/');
                }
                located = s;
                if (fileTypeCode == 15) {
                    // Kontakt zones may leave the end to the file.
                    if (end < 1 && access(located.c_str(), R_OK) == 0) {
                        VstPath file(located.c_str());
                        auto* audio = new AudioFile(&file, 0);
                        // The file is opened only to count its frames. The count is capped at
                        // INT32_MAX because frame positions in this conversion are 32 bits wide.
                        if (audio->getHandler()) end += int32_t(std::min<int64_t>(audio->getFrames(), INT32_MAX));
                        audio->release();
                    }
                } else if (located.find('/') == std::string::npos) {
                    located = std::string("/") + (nodeName ? nodeName : "");
                }
            }
        } else {
            // Without an end there are no frames to write, and the zone is reported as failed
            // before any file is created.
            if (end <= 0) return false;
            if (folder.empty()) return false;
            std::string base = cleanName(zoneName);
            std::string path = folder + "/" + base + ".wav";
            // Links are followed, so an existing link of this name that leads out of the sample
            // folder is refused as well.
            if (!usfIsInside(folder, path)) return false;
            bool reuse = false;
            // A file already there under this name is taken over if its frame count, channel count
            // and whole-number sample rate agree with the voice. Otherwise a number is added:
            // Kick.wav, then Kick1.wav, Kick2.wav and so on.
            if (access(path.c_str(), F_OK) == 0) {
                VstPath existing(path.c_str());
                auto* file = new AudioFile(&existing, 0);
                reuse = file->getHandler() && file->getFrames() == voice->getFrameCount(channel)
                    && file->getChannels() == (stereo ? 2 : 1)
                    && int64_t(file->getSampleRate()) == int64_t(voice->getSampleRate());
                file->release();
                if (!reuse) {
                    for (int32_t i = 1; access(path.c_str(), F_OK) == 0 && i < kNameCounters; ++i)
                        path = folder + "/" + base + std::to_string(i) + ".wav";
                }
            }
            // zone->rootKey goes into the file's loop data. It is set by usfZoneKeys, so the
            // parameter steps have to run before the audio is exported.
            if (!reuse && !writeWaveFile(path, voice, channel, stereo, end, zone->rootKey, loopStart, loopEnd))
                return false;
            located = path;
        }
        if (located.empty()) return false;
        VstPath* exported = new VstPath(located.c_str());
        // The sample holds one path at a time; the old one is released before the new one takes
        // its place.
        if (VstPath* old = sample->getConvertedPath()) old->release();
        sample->setConvertedPath(exported);
        sample->setConverted(true);
    }
    if (VstPath* exported = sample->getConvertedPath()) zone->setSamplePath(exported);
    return true;
}

// Writes one sample, or two interleaved as stereo, block by block through readFrames. Voices of
// more than 16 bits are read as float and packed to 24 bits; the others are copied as 16 bits.
bool UsfImportJob::writeWaveFile(const std::string& path, UsfVoice* voice, int32_t channel, bool stereo, int32_t end,
    int32_t rootKey, int32_t loopStart, int32_t loopEnd)
{
    const int32_t channels = stereo ? 2 : 1;
    const bool wide = voice->getBitsPerSample() > 16;
    const int32_t bits = wide ? 24 : 16;
    // Written beside the final name and renamed once whole, so a failure or a
    // cancel leaves no half-written file under the final name.
    // The temporary's name is claimed (O_EXCL): an import writing beside this
    // one never takes the same. Its mode is the sample's (the save keeps it):
    // 0666 less the umask, so a bank shared with others plays for them too.
    const size_t slash = path.rfind('/');
    // /bank/Kick.wav is first written as /bank/.Kick.wav.part, and if that name is taken as
    // .part1, .part2 and so on. Staying in the same folder keeps the later rename on one volume.
    const std::string hidden = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".part";
    std::string temporary;
    for (int32_t i = 0; i < kTemporaryCounters && temporary.empty(); ++i) {
        const std::string name = i == 0 ? hidden : hidden + std::to_string(i);
        const int claimed = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (claimed >= 0) {
            ::close(claimed);
            temporary = name;
        } else if (errno != EEXIST) {
            // Only a name already in use is worth another number; an error such as a read-only
            // folder would come back for each of them.
            break;
        }
    }
    // A sample the instrument cannot name by its whole path is not written.
    if (!temporary.empty() && !VstPath::fits(temporary.c_str())) {
        ::unlink(temporary.c_str());
        temporary.clear();
        errno = ENAMETOOLONG;
    }
    if (temporary.empty()) {
        UAlert::show(translateLiteral(
            "Error during Import: Cannot write audio file!\nPlease verify that there is enough free disk space available."));
        return false;
    }
    VstPath target(temporary.c_str());
    auto* file = new AudioFile(&target, 1);
    file->setHandler(new WaveFileHandler(*file));
    file->setChannels(channels);
    file->setBitsPerSample(bits);
    file->setFrameSize(channels * bits / 8);
    // A file without a rate is one no player reads.
    const int32_t rate = voice->getSampleRate();
    ratelessWaves += rate > 0 ? 0 : 1;
    file->setSampleRate(float(rate > 0 ? rate : 44100));
    file->setSampleFormat(AudioFile::kSignedInteger);
    if (voice->hasLoop()) {
        AudioFileInstrument& info = *file->getInstrument();
        info.writeLoops = 1;
        info.rootKey = uint8_t(std::clamp(rootKey, 0, 127));
        info.detune = int8_t(std::clamp(voice->getFineTune(), -50, 50));
        info.lowKey = info.highKey = 36;
        info.lowVelocity = 0;
        info.highVelocity = 127;
        info.sustainLoopMode = 1;
        info.sustainLoopStart = loopStart;
        // loopEnd already includes the backward pass when one is written out. It is moved one past
        // the last loop frame but held below end, so the loop stays within the file.
        info.sustainLoopEnd = std::min(loopEnd + 1, end - 1);
        info.releaseLoopMode = 0;
    }
    // The common way out once the audio file object exists: it closes and releases it and removes
    // the temporary. Null is passed where the user has already been told or has canceled.
    auto fail = [&](const char* message) {
        if (message) UAlert::show(translateLiteral(message));
        file->close();
        file->release();
        unlink(temporary.c_str());
        return false;
    };

    std::unique_ptr<UsfStream> streams[2];
    try {
        // A stereo voice with a single sample gets one stream, which then has to deliver both
        // channels; a pair gets one stream for each side. An exception from the importer is
        // caught, so that the temporary is still removed.
        if (importer) streams[0].reset(importer->UsfOpenStream(voice->getSample(stereo ? 0 : channel)));
        if (stereo && voice->getSampleCount() == 2) streams[1].reset(importer->UsfOpenStream(voice->getSample(1)));
    } catch (...) {
        return fail("Error during import: Crash in import library! ");
    }
    if (!streams[0]) return fail("Error during import: Crash in import library! ");
    // The room the file takes, asked for before it is written. A library's
    // end may lie anywhere past its sample, whose header may count more
    // frames than its file holds: the file takes the frames there are,
    // twice them with an alternating loop written out.
    uint64_t frames = uint64_t(std::max(end, 0));
    if (const int32_t counted = voice->getFrameCount(stereo ? -1 : channel); counted > 0)
        frames = std::min<uint64_t>(frames, 2 * uint64_t(counted) + 1);
    for (const auto& s : streams)
        if (const int64_t held = s ? s->framesHeld() : -1; held >= 0)
            frames = std::min<uint64_t>(frames, 2 * uint64_t(held) + 1);
    // Ten seconds of 24-bit stereo at 44100 Hz are 441000 * 3 * 2 = 2646000 bytes, to which a
    // spare mebibyte is added.
    const uint64_t needed = frames * uint64_t(bits / 8) * uint64_t(channels) + 1048576u;
    uint64_t freeBytes = 0;
    // If the query itself fails, writing goes ahead and a full disk shows up in writeFrames. Too
    // little space raises canceled, which stops the whole run and not just this sample, and the
    // message appears once in a run.
    if (gUsfSpaceQuery(path.substr(0, slash), freeBytes) && freeBytes < needed) {
        canceled = true;
        if (!diskFullShown) {
            diskFullShown = true;
            UAlert::show(translateLiteral("Not enough disk space to finish import!"));
        }
        return fail(nullptr);
    }
    if (!file->create()) return fail("Error during Import: Cannot write audio file!\nPlease verify that there is enough free disk space available.");
    const int32_t valueBytes = wide ? 4 : 2;
    std::vector<uint8_t> buffer(size_t(channels) * 32768 * size_t(valueBytes));
    std::vector<uint8_t> packed;
    bool ok = true;
    int32_t first = 0;
    // last is inclusive, so 0 to 32767 is one full block of 32768 frames, the size the buffer is
    // made for.
    int32_t last = std::min(end, 32767);
    while (ok) {
        if (isCanceled()) {
            ok = false;
            break;
        }
        int32_t n = 0;
        try {
            n = readFrames(voice, stereo ? -1 : channel, streams[0].get(), streams[1].get(), buffer.data(), first, last);
        } catch (...) {
            // An exception while reading is treated like the end of the data: the loop stops and
            // the file keeps the frames read before.
            n = 0;
        }
        if (n < 1) break;
        void* data = buffer.data();
        if (wide) {
            packed.resize(size_t(n) * size_t(channels) * 3);
            const auto* values = reinterpret_cast<const float*>(buffer.data());
            for (int64_t i = 0; i < int64_t(n) * channels; ++i) {
                // Scaled and clamped to 24 bits and stored low byte first, as WAVE files require:
                // 1.0 becomes FF FF 7F. The index is 64 bits wide because it counts values, not
                // frames.
                const int32_t v = int32_t(std::lrint(std::clamp(double(values[i]), -1.0, 1.0) * 8388607.0));
                packed[size_t(i) * 3] = uint8_t(v);
                packed[size_t(i) * 3 + 1] = uint8_t(v >> 8);
                packed[size_t(i) * 3 + 2] = uint8_t(v >> 16);
            }
            data = packed.data();
        }
        if (file->writeFrames(n, data) != n) {
            ok = false;
            UAlert::show(translateLiteral(
                "Error during Import: Cannot write audio file!\nPlease verify that there is enough free disk space available."));
            break;
        }
        first += n;
        // The frame at end is read as well, so the loop stops only when first has passed it. After
        // a short read the next block starts where the data really stopped.
        if (first > end) break;
        last = std::min(end, first + 32767);
    }
    for (auto& s : streams) s.reset();
    if (!ok) return fail(nullptr);
    // A failed close counts as a failed write, so an incomplete file is not given its final name.
    if (!file->close()) return fail("Error during Import: Cannot write audio file!\nPlease verify that there is enough free disk space available.");
    file->release();
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The file object is already closed and released at this point, so the temporary is
        // removed directly; fail would do both a second time.
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Reads frames first to last, both included, as float for voices above 16 bits and otherwise as
// 16-bit values, and interleaves the channels of one or two streams. Positions count in the file
// being written, which differ from source positions once an alternating loop is written out.
// Missing arguments or an empty range give 0.
int32_t UsfImportJob::readFrames(UsfVoice* voice, int32_t channel, UsfStream* stream0, UsfStream* stream1, void* buffer,
    int32_t first, int32_t last)
{
    if (!voice || !stream0 || !buffer || last < first) return 0;
    const bool wide = voice->getBitsPerSample() > 16;
    const int32_t valueBytes = wide ? 4 : 2;
    const int32_t frames = last - first + 1;
    UsfStream* streams[2] = {stream0, stream1};
    const int32_t streamCount = stream1 ? 2 : 1;
    int32_t totalChannels = 0;
    for (int32_t s = 0; s < streamCount; ++s) totalChannels += std::max(streams[s]->getChannels(), 1);
    std::memset(buffer, 0, size_t(frames) * size_t(totalChannels) * size_t(valueBytes));
    int32_t result = 0;
    int32_t channelOffset = 0;
    for (int32_t s = 0; s < streamCount; ++s) {
        UsfStream* stream = streams[s];
        const int32_t sc = std::max(stream->getChannels(), 1);
        // Each stream of a pair follows the loop points of its own sample. With one stream, a
        // channel of -1 stands for stereo and uses those of sample 0.
        const int32_t ch = streamCount == 2 ? s : (channel < 0 ? 0 : channel);
        // Starts out zeroed, so frames a stream does not deliver come out as silence.
        std::vector<uint8_t> own(size_t(frames) * size_t(sc) * size_t(valueBytes));
        const int32_t type = voice->getLoopType(ch);
        const int32_t ls = voice->getLoopStart(ch);
        const int32_t le = voice->getLoopEnd(ch);
        const bool alternating = !voice->isExternal() && type == kUsfLoopUntilRelease && le > ls;
        // A library's loop points may lie anywhere in 32 bits.
        const int64_t m = int64_t(le) + (int64_t(le) - ls);
        // Reads count frames from source frame at into the own buffer at frame to.
        auto readAt = [&](int32_t at, int32_t to, int32_t count, bool reversed) {
            if (count <= 0) return 0;
            stream->setPosition(std::max(at, 0));
            uint8_t* dest = own.data() + size_t(to) * size_t(sc) * size_t(valueBytes);
            const int32_t got = wide ? stream->readFramesFloat(reinterpret_cast<float*>(dest), count)
                                     : stream->readFrames16(reinterpret_cast<int16_t*>(dest), count);
            // Swaps whole frames from both ends, so the channels inside a frame keep their order.
            if (reversed && count > 1) {
                const size_t frameBytes = size_t(sc) * size_t(valueBytes);
                for (int32_t i = 0, j = count - 1; i < j; ++i, --j)
                    std::swap_ranges(dest + size_t(i) * frameBytes, dest + size_t(i + 1) * frameBytes,
                        dest + size_t(j) * frameBytes);
            }
            return std::max(got, 0);
        };
        int32_t read = 0;
        if (!alternating) {
            read = readAt(first, 0, frames, false);
        } else {
            // With a loop of 100..200 m is 300. File frames up to 200 are the source's own, 201 to
            // 300 play source frames 199 back to 100, and from 301 on the source continues at 201.
            // A block may cross both seams, so it is filled piece by piece, each at f - first.
            int32_t f = first;
            while (f <= last) {
                if (f <= le) {
                    const int32_t to = std::min(le, last);
                    read += readAt(f, f - first, to - f + 1, false);
                    f = to + 1;
                } else if (f <= m) {
                    const int32_t to = int32_t(std::min<int64_t>(m, last));
                    read += readAt(int32_t(2 * int64_t(le) - to), f - first, to - f + 1, true);
                    f = to + 1;
                } else {
                    read += readAt(int32_t(f - (int64_t(le) - ls)), f - first, last - f + 1, false);
                    f = last + 1;
                }
            }
        }
        // Interleave into the result.
        for (int32_t i = 0; i < frames; ++i)
            std::memcpy(static_cast<uint8_t*>(buffer)
                    + (size_t(i) * size_t(totalChannels) + size_t(channelOffset)) * size_t(valueBytes),
                own.data() + size_t(i) * size_t(sc) * size_t(valueBytes), size_t(sc) * size_t(valueBytes));
        channelOffset += sc;
        result = read;
    }
    return result;
}

// Plays the voice from memory without writing a file. start is the fraction of the sample to skip,
// and at most 441000 frames are read, which is ten seconds at 44100 Hz.
bool UsfImportJob::playPreview(UsfVoice* voice, float start, float volume, int32_t flag)
{
    if (!voice || voice->getSampleCount() == 0 || voice->getChannelCount() == 0 || !sampler || !importer) return false;
    const int32_t s0 = voice->getStart(0);
    const int32_t e0 = voice->getEnd(0);
    const int32_t f = int32_t(std::trunc(double(e0 - s0) * double(start)));
    // The end frame counts as part of the sample, hence the + 1. For frames 0 to 999 and a start
    // of 0.5, f is 499 and 501 frames are left.
    const int32_t frames = std::min(e0 - s0 + 1 - f, 441000);
    if (frames <= 0) return false;
    const int32_t from = s0 + f;
    UsfStream* streams[2] = {};
    try {
        streams[0] = importer->UsfOpenStream(voice->getSample(0));
        if (voice->getSampleCount() == 2) streams[1] = importer->UsfOpenStream(voice->getSample(1));
    } catch (...) {
        // The streams are plain pointers here, so each way out deletes them itself; deleting one
        // that is still null does nothing.
        for (UsfStream* s : streams) delete s;
        return false;
    }
    if (!streams[0]) {
        delete streams[1];
        return false;
    }
    int32_t channels = 0;
    for (UsfStream* s : streams)
        if (s) channels += std::max(s->getChannels(), 1);
    std::vector<float> out(size_t(frames) * size_t(channels));
    int32_t offset = 0;
    for (UsfStream* s : streams) {
        if (!s) continue;
        const int32_t sc = std::max(s->getChannels(), 1);
        std::vector<int16_t> values(size_t(frames) * size_t(sc));
        s->setPosition(from);
        s->readFrames16(values.data(), frames);
        // Places this stream's channels behind those of the stream before. The factor is 1 /
        // 32767, so the largest 16-bit value becomes 1.0.
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < sc; ++c)
                out[size_t(i) * size_t(channels) + size_t(offset + c)]
                    = float(values[size_t(i) * size_t(sc) + size_t(c)]) * 3.051850947599719e-05f;
        offset += sc;
        delete s;
    }
    int32_t loopStart, loopEnd;
    if (voice->hasLoop()) {
        loopStart = voice->getLoopStart(0) - s0;
        loopEnd = voice->getLoopEnd(0) - s0;
    } else {
        // Without a loop both points are equal, which describes a loop of no length.
        loopStart = loopEnd = std::max(voice->getLoopEnd(0) - s0, 0);
    }
    // The volume is cubed, so the control works more finely at low settings: 0.5 gives a gain of
    // 0.125.
    return sampler->auditionData(out.data(), channels, loopStart, loopEnd, frames, volume * volume * volume, flag != 0);
}
