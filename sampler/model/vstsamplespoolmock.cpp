#include "sampler/model/vstsamplespoolmock.h"

#include "framework/core/fdefaults.h"
#include "framework/core/ftimeout.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/fpath.h"
#include "framework/files/furl.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

namespace {

using VstPoolManager = SampleAudioFileNewDs::Manager;

} // namespace

VstSamplesPoolMock::VstSamplesPoolMock(IVstSamplerHost* host)
    : VstSamplesPool(host)
{
    VstPoolManager& manager = VstPoolManager::instance();
    if (!manager.isRunning()) {
        uint32_t total = 4096, cache = 100;
        manager.restart(total, cache, 1);
    }
    int32_t ms = 700;
    if (gDefaultPool && !gDefaultPool->getInt("DiskStreaming", "PreloadIntoRamMs", ms)) ms = 700;
    preloadTime = double(ms) / 1000.0;
}

SampleAudioFileNewDs* VstSamplesPoolMock::openStream(const FPath& path, VstSample* zone)
{
    FTypes::String text;
    if (const FUrl* url = dynamic_cast<const FUrl*>(&path)) {
        // A file URL names a file here; other URLs go to the file system as they are.
        if (std::strcmp(url->getProtocol().text(), "file") == 0)
            text = url->getFile();
        else
            url->toString(text);
    } else {
        path.getFullPath(text);
    }
    if (text.isEmpty()) return nullptr;
    return VstPoolManager::instance().openFile(text.text(), zone);
}

void VstSamplesPoolMock::closeStream(SampleAudioFileNewDs*& stream)
{
    if (!stream) return;
    stream->unlockAllPages();
    VstPoolManager::instance().closeFile(stream);
    stream = nullptr;
}

int32_t VstSamplesPoolMock::getCacheSizeMb()
{
    return int32_t(VstPoolManager::instance().getCacheSizeMb());
}

int32_t VstSamplesPoolMock::getTotalMemoryMb()
{
    return int32_t(VstPoolManager::instance().getTotalMemoryMb());
}

void VstSamplesPoolMock::setMemorySizesMb(int32_t total, int32_t cache)
{
    uint32_t t = uint32_t(std::max(total, 0)), c = uint32_t(std::max(cache, 0));
    VstPoolManager::instance().setMemoryLimits(t, c);
}

void VstSamplesPoolMock::setSampleRate(double rate)
{
    if (std::fabs(rate - sampleRate) <= 1e-7) return;
    sampleRate = rate;
    if (VstSamplerPatch* top = walkTop()) {
        VstPatchSampleIterator walk(top);
        while (VstSample* zone = walk.next())
            zone->setHostSampleRate(rate);
    }
    setPreloadTime(preloadTime, true);
}

bool VstSamplesPoolMock::takeDiskActivity()
{
    return VstPoolManager::instance().takePagesReadFlag();
}

bool VstSamplesPoolMock::takeOverload()
{
    VstPoolManager& manager = VstPoolManager::instance();
    if (manager.isLoading()) return false;
    return manager.takeDropoutFlag();
}

double VstSamplesPoolMock::setPreloadTime(double seconds, bool force)
{
    if (std::fabs(seconds - preloadTime) <= 1e-7 && !force) return preloadTime;
    preloadTime = seconds;
    VstSamplerPatch* top = walkTop();
    if (!top) return preloadTime;
    VstPoolManager& manager = VstPoolManager::instance();
    manager.beginLoad();
    {
        VstPatchSampleIterator walk(top);
        while (VstSample* zone = walk.next())
            if (zone->isLoaded()) zone->reloadAudio();
    }
    manager.endLoad();
    return preloadTime;
}

void VstSamplesPoolMock::waitForStreaming(int32_t milliseconds)
{
    const int32_t limit = std::max(milliseconds, 500);
    VstPoolManager& manager = VstPoolManager::instance();
    // The requests of the block before are read here: on one core, handing
    // them to the streaming threads and waiting costs more than the reads.
    // When a load holds the jobs, they become jobs now, not at the request
    // thread's next poll.
    SampleAudioFileNewDs::StreamingScheduler* waiting = manager.getScheduler();
    if (waiting)
        waiting->noteOfflineBlock();
    if (waiting && (waiting->hasWaitingRequests() || waiting->getJobScheduler()->getQueuedJobs() > 0)
        && !manager.runWaitingWorkHere() && waiting->hasWaitingRequests())
        waiting->wake();
    // With no job queued the wait below would end at its first look. The
    // queue's load, which takes the scheduler's locks, is then only looked at
    // while a load's state waits for the queues to go quiet.
    if (!waiting || waiting->getJobScheduler()->getQueuedJobs() == 0) {
        if (manager.isLoading()) {
            int32_t scale = 1;
            manager.getQueueLoad(scale, nullptr, 0);
        }
        return;
    }
    // Looked at again when a job ends, or after a millisecond at the latest.
    // The time limit starts at the first look that finds work: most blocks
    // of a render find none, and read no clock.
    std::chrono::steady_clock::time_point until {};
    manager.beginPageWait();
    bool drained = false;
    while (!drained) {
        const uint64_t seen = manager.getCachedCount();
        int32_t scale = 1;
        // The load is the queue's peak since the last look, still above
        // nought once the last job is taken: with none left queued the block
        // goes on (a voice that needs a running job's pages waits for them)
        // rather than wait out the millisecond.
        SampleAudioFileNewDs::StreamingScheduler* scheduler = manager.getScheduler();
        drained = manager.getQueueLoad(scale, nullptr, 0) == 0
            || (scheduler && scheduler->getJobScheduler()->getQueuedJobs() == 0);
        if (drained) break;
        const auto now = std::chrono::steady_clock::now();
        if (until == std::chrono::steady_clock::time_point {})
            until = now + std::chrono::milliseconds(limit);
        else if (now >= until)
            break;
        manager.waitForCached(seen, 1000);
    }
    manager.endPageWait();
    if (!drained) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool VstSamplesPoolMock::isPreloadCached()
{
    VstSamplerPatch* top = walkTop();
    if (!top) return true;
    VstPatchSampleIterator walk(top);
    while (VstSample* zone = walk.next())
        if (SampleAudioFileNewDs* stream = zone->getStream(); stream && !stream->arePreloadPagesCached()) return false;
    return true;
}

bool VstSamplesPoolMock::appendStatusText(FTypes::String& text)
{
    FProcessorInfo info;
    if (info.numProcessors < 2) return false;
    char line[128];
    std::snprintf(line, sizeof line, " - Detected %d CPU core(s)", int(info.numProcessors));
    text.append(line);
    std::set<int32_t> disks;
    if (VstSamplerPatch* top = walkTop()) {
        VstPatchSampleIterator walk(top);
        while (VstSample* zone = walk.next())
            if (zone->getStream()) disks.insert(zone->getStream()->getDiskId());
    }
    if (disks.size() > 1) {
        std::snprintf(line, sizeof line, " - Detected %d hard disks with samples currently in use", int(disks.size()));
        text.append(line);
    }
    return true;
}
