/*
 * Runs the memory and streaming settings of the options page. Edits are only marked in update,
 * which also enables Apply and Cancel; pressing Apply sets applyRequested, and the next idle pass
 * writes the values to the sample pool and the streaming manager. The same pass, driven by "Idle"
 * messages at most once per kRefreshMs, copies outside changes into fields the user has not
 * edited, refreshes the statistics and raises the memory alert. The alert's state is shared by the
 * whole process, the edit marks belong to one controller.
 */
#include "sampler/editor/controllers/diskstreamingoptionscontroller.h"

#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "platform/sys/memory.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsoptionseditorcontrollershared.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The row number is used directly as the manager's page size index and as an index into
// kPageSizes, so the order here has to match both. The null ends the list.
const char* const kPageSizeRows[] = { "16kB", "24kB", "32kB", "64kB", "128kB", nullptr };

// One memory alert at a time for the whole process, and the manager's
// overload count it has seen last (the count is process-wide too).
bool gOptionsMemoryAlertOpen = false;

// Compared with the manager's count in checkMemoryAlert; a difference means there are overloads
// the user has not been told about.
int32_t gOptionsOverloadsSeen = 0;

// Null when there is no editor or no sampler; callers test for it.
VstSamplesPool* optionsPool(BriselEditor* editor)
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    return sampler ? sampler->getSamplePool() : nullptr;
}

} // namespace

DiskStreamingOptionsController::DiskStreamingOptionsController(BriselEditor* e)
    : editor(e)
{
    UValue* preload = addFloatDefValue(0.1f, 60.0f, 0.7f, this, kTagPreload, "ramPreload");
    if (auto* f = dynamic_cast<UFloatValue*>(preload))
        f->setDecimals(1);
    addIntDefValue(100, 4096, 4096, this, kTagTotal, "totalMemory");
    // The physical memory size is the upper limit of the cache field. A reading of 10 MB or less
    // would leave no range above the minimum of 10, so 100000 is used instead.
    const int32_t physical = int32_t(SampleAudioFileNewDs::Manager::instance().getPhysicalMemoryMb());
    addIntDefValue(10, physical > 10 ? physical : 100000, 100, this, kTagCache, "cacheSize");
    // Apply and Cancel stay disabled until update sees an edit.
    addPushValue(this, kTagApply, "apply")->setEnabled(false);
    addPushValue(this, kTagCancel, "cancel")->setEnabled(false);
    // The counters and the meter have no listener and tag 0: they are display values that
    // refreshStatistics fills by name.
    addIntValue(0, 100000, nullptr, 0, "audioFileCount");
    addIntValue(0, 100000000, nullptr, 0, "preloadPoolSize");
    addIntValue(0, 100, nullptr, 0, "preloadMeter");
    addBoolValue(this, 4, "openAdvancedPage");
    addValue(new UStringListValue(kPageSizeRows), this, kTagPageSize, "pageSize")
        ->setValue(SampleAudioFileNewDs::Manager::instance().getPageSizeIndex());
    addIntValue(0, 500, nullptr, 0, "jobsCount");
    // Comes last because it finds the values by tag, so they must exist; it replaces the defaults
    // given above with the pool's settings.
    refreshMemoryValues();
}

// Loads preload time, total memory and cache size from the pool, edited or not. The page size is
// not among them, as it belongs to the manager and is followed in idle.
void DiskStreamingOptionsController::refreshMemoryValues()
{
    VstSamplesPool* pool = optionsPool(editor);
    if (!pool)
        return;
    if (auto* preload = dynamic_cast<UFloatValue*>(findValueByTag(kTagPreload)))
        preload->setFloatValue(float(pool->getPreloadTime()));
    if (getValueOf(kTagTotal) != pool->getTotalMemoryMb())
        setValueOf(kTagTotal, pool->getTotalMemoryMb());
    if (getValueOf(kTagCache) != pool->getCacheSizeMb())
        setValueOf(kTagCache, pool->getCacheSizeMb());
}

void DiskStreamingOptionsController::update(CmObject* sender, int32_t message)
{
    if (message != kChanged || !sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    switch (value->getTag()) {
    case kTagPreload:
    case kTagTotal:
    case kTagCache:
    case kTagPageSize:
        // The tags of these four fields double as indexes into edited. A marked field is left
        // alone by the synchronising part of idle, so a half-finished edit is not overwritten.
        edited[value->getTag()] = true;
        setEnabledOf(kTagApply, true);
        setEnabledOf(kTagCancel, true);
        break;
    case kTagApply:
        // A push value also changes when it goes back to 0; only the press counts.
        if (!value->getValue())
            break;
        setEnabledOf(kTagApply, false);
        setEnabledOf(kTagCancel, false);
        // With the command key held, Apply also stores the preload time as a default, in
        // milliseconds rounded to the nearest: 0.7 s becomes 700.
        if (gController && (gController->getKeyModifiers() & UKeyCode::kCommand) && gDefaultPool) {
            float seconds = 0.0f;
            if (auto* preload = dynamic_cast<UFloatValue*>(findValueByTag(kTagPreload)))
                seconds = preload->getValueFloat();
            gDefaultPool->setInt("DiskStreaming", "PreloadIntoRamMs", int32_t(seconds * 1000.0f + 0.5f));
        }
        // Only a request: the pool and manager are changed in the next idle pass, not inside this
        // notification.
        applyRequested = true;
        break;
    case kTagCancel:
        if (!value->getValue())
            break;
        setEnabledOf(kTagApply, false);
        setEnabledOf(kTagCancel, false);
        // Clearing the marks is also what brings the page size back: refreshMemoryValues does not
        // touch it, but the next idle pass copies the manager's index into the field once it is
        // unmarked.
        for (bool& e : edited)
            e = false;
        refreshMemoryValues();
        break;
    default:
        break;
    }
}

void DiskStreamingOptionsController::idle()
{
    // Done before the pool is looked up, so an overload is reported even when this editor has no
    // pool.
    checkMemoryAlert();
    VstSamplesPool* pool = optionsPool(editor);
    if (!pool)
        return;
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    auto* preload = dynamic_cast<UFloatValue*>(findValueByTag(kTagPreload));
    // The field holds a float, so the times are compared with a tolerance of one millisecond
    // rather than for equality.
    if (!edited[kTagPreload] && preload && std::fabs(preload->getValueFloat() - pool->getPreloadTime()) >= 0.001)
        preload->setFloatValue(float(pool->getPreloadTime()));
    if (!edited[kTagCache] && getValueOf(kTagCache) != pool->getCacheSizeMb())
        setValueOf(kTagCache, pool->getCacheSizeMb());
    if (!edited[kTagTotal] && getValueOf(kTagTotal) != pool->getTotalMemoryMb())
        setValueOf(kTagTotal, pool->getTotalMemoryMb());
    if (!edited[kTagPageSize] && getValueOf(kTagPageSize) != manager.getPageSizeIndex())
        setValueOf(kTagPageSize, manager.getPageSizeIndex());
    // Runs after the synchronising above, which has spared the marked fields, so they still hold
    // what the user entered.
    if (applyRequested) {
        applyRequested = false;
        // Total and cache are set together in one call, even when just one of them differs, and
        // the call is skipped when neither does.
        if (getValueOf(kTagCache) != pool->getCacheSizeMb() || getValueOf(kTagTotal) != pool->getTotalMemoryMb()) {
            pool->setMemorySizesMb(getValueOf(kTagTotal), getValueOf(kTagCache));
            edited[kTagCache] = edited[kTagTotal] = false;
        }
        if (getValueOf(kTagPageSize) != manager.getPageSizeIndex()) {
            edited[kTagPageSize] = false;
            manager.setPageSizeIndex(getValueOf(kTagPageSize));
        }
        if (preload)
            pool->setPreloadTime(preload->getValueFloat(), false);
        edited[kTagPreload] = false;
        // Reads the settings back, so the fields show what the pool now reports rather than what
        // was typed.
        refreshMemoryValues();
    }
    refreshStatistics();
}

int32_t DiskStreamingOptionsController::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        const int64_t now = optionseditor::optionsTicks();
        // A negative nextRefresh means that no pass is scheduled yet and lets the first message
        // through. The next time is set before idle runs, because idle may stay in an alert for a
        // while.
        if (nextRefresh < 0 || now >= nextRefresh) {
            nextRefresh = now + kRefreshMs;
            idle();
        }
        return 1;
    }
    if (message && message->isName("GetToolTip")) {
        auto* control = dynamic_cast<UControl*>(message->getObject("control"));
        auto* result = dynamic_cast<CmString*>(message->getObject("result"));
        // Answers only for the control that shows the preload time; for others it returns 0 and
        // leaves the result text untouched.
        if (!control || !result || !control->getValue() || control->getValue() != findValueByTag(kTagPreload))
            return 0;
        const char* format = control->getTooltip();
        char text[512];
        std::snprintf(text, sizeof text, format && *format ? format : "%d KB", int(preloadKilobytes()));
        static_cast<FString&>(*result) = text;
        return 1;
    }
    return CmObject::receiveMessage(message);
}

void DiskStreamingOptionsController::installIdleTimer()
{
    // Without a controller nothing is added and installed stays false, so a later call can still
    // succeed. The flag also keeps the handler from being added twice.
    if (installed || !gController)
        return;
    gController->addIdleHandler(this);
    installed = true;
}

void DiskStreamingOptionsController::removeIdleTimer()
{
    if (!installed || !gController)
        return;
    gController->removeIdleHandler(this);
    installed = false;
}

int32_t DiskStreamingOptionsController::preloadKilobytes()
{
    float seconds = 0.0f;
    if (auto* preload = dynamic_cast<UFloatValue*>(findValueByTag(kTagPreload)))
        seconds = preload->getValueFloat();
    int32_t row = getValueOf(kTagPageSize);
    // Keeps the row within the five entries of the page size list before it is used as an index.
    row = row < 0 ? 0 : (row > 4 ? 4 : row);
    const double pageBytes = SampleAudioFileNewDs::Manager::kPageSizes[row];
    const int64_t pages = int64_t(double(seconds) * 44100.0 * 2.0 * 2.0 / pageBytes + 0.9999);
    return int32_t(pages * int64_t(pageBytes) / 1024);
}

// Shows at most one alert for the overloads counted since the last one, and returns true if it
// handled any, even when the user has silenced the message.
bool DiskStreamingOptionsController::checkMemoryAlert()
{
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    const int32_t count = manager.getOverloadCount();
    if (count == gOptionsOverloadsSeen || gOptionsMemoryAlertOpen)
        return false;
    // Set before the alert opens, so that another idle pass during it, from this or another
    // controller, returns early above.
    gOptionsMemoryAlertOpen = true;
    // Bits 2 and 4 together give the strongest warning and bit 2 alone the advice to lower the
    // preload time. Anything else, bit 4 alone included, gets the message about the raised limit,
    // the only one that can be switched off.
    const int32_t kinds = SampleAudioFileNewDs::Manager::getOverloadKinds();
    if ((kinds & 2) && (kinds & 4)) {
        UAlert::show("Memory limit reached.\nAny attempt to save now may corrupt the project.\nPlease restart the "
                     "application.",
            "OK");
    } else if (kinds & 2) {
        UAlert::show("Memory limit reached.\n\nIn order to avoid this message try reducing the \"Preload Time into "
                     "RAM\"\nsetting on the Options page.\n\nPlease try to save the project and restart the "
                     "application.\n",
            "OK");
    } else if (optionseditor::optionsSetting("DiskStreaming", "DontWarnForMemoryOverload", 0) != 1) {
        char text[640];
        std::snprintf(text, sizeof text,
            "The maximum allowed memory usage has been reached.\n\nIn order to complete the task %s has raised "
            "this limit for you.\nSee \"Memory Max.\" on the Options page.\n\nThe increased \"Memory Max.\" "
            "setting will be saved as a new default when %s quits.",
            kProductName, kProductName);
        bool dontShowAgain = false;
        UAlert::ask(text, "OK", nullptr, nullptr, &dontShowAgain);
        optionseditor::optionsStore("DiskStreaming", "DontWarnForMemoryOverload", dontShowAgain ? 1 : 0);
    }
    // What was counted while the alert was open goes with it.
    gOptionsOverloadsSeen = manager.getOverloadCount();
    gOptionsMemoryAlertOpen = false;
    return true;
}

void DiskStreamingOptionsController::refreshStatistics()
{
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    // While the manager is not running or has no cache, the last figures stay on display.
    if (!manager.isRunning())
        return;
    synthcommon::Cache::ICache* cache = manager.getCache();
    if (!cache)
        return;
    setValueOf("audioFileCount", manager.getOpenFileCount());
    const double pageBytes = manager.getPageSizeInBytes();
    const uint32_t locked = cache->getLockedPages();
    // Locked pages in megabytes, rounded to the nearest: 100 pages of 65536 bytes are 6.25 MB and
    // show as 6.
    setValueOf("preloadPoolSize", int32_t(double(locked) * pageBytes / 1048576.0 + 0.5));
    VstSamplesPool* pool = optionsPool(editor);
    const int32_t lockedMb = int32_t(manager.pagesToMb(locked));
    // The room for preloading is the cache's total less the share set aside as cache size. With
    // 4000 MB in total, 100 MB of cache and 390 MB locked, the meter shows 390 of 3900, or 10
    // percent. No room left shows 0, which also avoids a division by zero.
    const int32_t room = int32_t(manager.pagesToMb(cache->getTotalPages())) - (pool ? pool->getCacheSizeMb() : 0);
    setValueOf("preloadMeter", room > 0 ? std::min(100, 100 * lockedMb / room) : 0);
    int32_t scale = 500;
    const int32_t jobs = manager.getQueueLoad(scale, nullptr, 0);
    if (auto* count = dynamic_cast<UIntValue*>(UValueContainer::findValue("jobsCount"))) {
        // The maximum is set before the value and is at least the job count, so a long queue still
        // fits the range: 620 jobs on a scale of 500 make the maximum 620.
        count->setMax(std::max(scale, jobs));
        count->setValue(jobs);
    }
}
