/*
 * Counts how often each pair of source and name is used, keeps the counts in a settings file and
 * mails them on request. recordUsage adds to the application's list under usageLock, and
 * UsageProfiler turns that list into attributes and back when the settings are saved or loaded.
 * sendUsageProfile saves the list, empties it and attaches the renamed file to a mail, so counting
 * starts again from nothing after each sending.
 */
#include "framework/editor/gusageprofile.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/flock.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gapplication.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/app/ualert.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef BRISEL_USAGE_PROFILE_ADDRESS
#define BRISEL_USAGE_PROFILE_ADDRESS "usageprofile@korvelund.example"
#endif
#ifndef BRISEL_USAGE_PROFILE_PAGE
#define BRISEL_USAGE_PROFILE_PAGE "https://www.korvelund.example/usage-profile"
#endif

namespace {

constexpr const char* kUsageFile = "Usage Profile";
constexpr const char* kUsageRoot = "UsageProfile";
constexpr int32_t kUsageMinimum = 20;

FLock& usageLock()
{
    static FLock lock;
    return lock;
}

// The separator's position (above 0) and length, or -1.
long usageFind(const std::string& text, const char* separator, size_t& length)
{
    size_t at = text.find(separator);
    length = std::char_traits<char>::length(separator);
    // A text without the expected separator may use "///" instead. The length changes with it, so
    // that callers skip 3 characters and not 7.
    if (at == std::string::npos) {
        at = text.find("///");
        length = 3;
    }
    return at == std::string::npos ? -1 : long(at);
}

} // namespace

UsageProfile::UsageProfile(const char* profileName, const char* profileSource, int32_t count)
    : name(profileName ? profileName : "")
    , source(profileSource ? profileSource : "")
    , total(count)
{
}

bool UsageProfiler::storeAttributes(FAttributes& list) const
{
    if (!gApplication)
        return false;
    list.setString("Application Name", gApplication->getName(), true);
    list.setString("Application Version", gApplication->getVersion(), true);
    int32_t sum = 0;
    if (profiles)
        for (int32_t i = 0; i < profiles->getCount(); ++i)
            if (auto* profile = cmCast<UsageProfile>(profiles->at(i))) {
                // Source "GCommandFire-Edit", name "Copy" and total 3 become
                // "GCommandFire-Edit-//A//-Copy-//B//-3", which parseProfileText takes apart
                // again.
                std::string text = std::string(profile->source.text()) + "-//A//-" + profile->name.text() +
                                   "-//B//-" + std::to_string(profile->total);
                list.appendString("Profiles", text.c_str(), true);
                // Added as unsigned, because signed overflow would be undefined; a very large sum
                // wraps around.
                sum = int32_t(uint32_t(sum) + uint32_t(profile->total));
            }
    list.setIntAttribute("Total Actions", int64_t(sum));
    return true;
}

// For "S-//A//-N-//B//-5" the first separator is at 1, the rest is "N-//B//-5", and the number is
// read at 1 + 7 = 8, giving 5. An empty source or name fails, since its separator is then at 0. A
// total that is no number counts as 0. The source may already be set when false is returned.
bool UsageProfiler::parseProfileText(const char* raw, FString& source, FString& name, int32_t& total)
{
    std::string text(raw ? raw : "");
    size_t length = 0;
    long at = usageFind(text, "-//A//-", length);
    if (at <= 0)
        return false;
    source.assign(text.substr(0, size_t(at)).c_str());
    std::string rest = text.substr(size_t(at) + length);
    at = usageFind(rest, "-//B//-", length);
    if (at <= 0)
        return false;
    name.assign(rest.substr(0, size_t(at)).c_str());
    int value = 0;
    total = std::sscanf(rest.c_str() + at + length, "%d", &value) == 1 ? value : 0;
    return true;
}

// Appends to the list without looking for equal pairs, so loading into a filled list can leave the
// same pair in it twice. A text that cannot be parsed only drops its own profile and the reading
// goes on.
bool UsageProfiler::loadAttributes(FAttributes& list)
{
    FTypes::String text;
    while (list.getNextString("Profiles", text)) {
        auto* profile = new UsageProfile;
        if (profiles && parseProfileText(text.text(), profile->source, profile->name, profile->total))
            profiles->append(profile);
        else
            profile->release();
    }
    return true;
}

const char* GApplication::getUsageProfileAddress()
{
    return BRISEL_USAGE_PROFILE_ADDRESS;
}

const char* GApplication::getUsageProfilePage()
{
    return BRISEL_USAGE_PROFILE_PAGE;
}

void GApplication::recordUsage(const char* source, const char* name, int32_t count)
{
    FGuard guard(usageLock());
    if (!usageProfiling || !source || !name || count <= 0)
        return;
    for (int32_t i = 0; i < usageProfiles.getCount(); ++i) {
        auto* profile = static_cast<UsageProfile*>(usageProfiles.at(i));
        if (profile->name.compare(name) == 0 && profile->source.compare(source) == 0) {
            // The test is written as a subtraction, which cannot overflow because count is above
            // 0. A count that would pass INT32_MAX is dropped whole: with a total of INT32_MAX - 1
            // and a count of 2 the total stays as it is.
            if (profile->total <= INT32_MAX - count)
                profile->total += count;
            return;
        }
    }
    usageProfiles.append(new UsageProfile(name, source, count));
}

void GApplication::loadUsageProfile()
{
    if (!usageProfiling)
        return;
    UsageProfiler profiler(&usageProfiles);
    loadSettingsXml(kUsageFile, kUsageRoot, &profiler);
}

void GApplication::saveUsageProfile()
{
    if (!usageProfiling)
        return;
    UsageProfiler profiler(&usageProfiles);
    saveSettingsXml(kUsageFile, kUsageRoot, &profiler, false);
}

void GApplication::sendUsageProfile()
{
    if (!gHTMLBrowser || !gFileSystem)
        return;
    int32_t sum = 0;
    for (int32_t i = 0; i < usageProfiles.getCount(); ++i)
        sum = int32_t(uint32_t(sum) + uint32_t(static_cast<UsageProfile*>(usageProfiles.at(i))->total));
    // Both conditions must hold: at least five different profiles and twenty actions. Four
    // profiles with 100 actions still lead to the message below.
    if (usageProfiles.getCount() > 4 && sum >= kUsageMinimum) {
        FNPath* saved = newSettingsPath(kUsageFile, FNPath::kPreferencesFolder, true);
        // The counts have to be in the file before the list is emptied further down.
        saveUsageProfile();
        auto* sent = new FNPath(*saved);
        sent->setName("Sent Usage Profile");
        sent->setFileType(getSettingsFileType());
        sent->adjustExtension(true);
        // Clears the name left by an earlier sending, so that the rename below finds it free.
        if (gFileSystem->fileExists(sent))
            gFileSystem->deleteFile(sent);
        {
            // The lock is held just for emptying the list, so recordUsage on another thread does
            // not wait for the file work or the mail.
            FGuard guard(usageLock());
            usageProfiles.removeAll();
        }
        gFileSystem->rename(saved, sent->getName());
        CmLinkedList attachments;
        attachments.ownership = CmContainer::kRetains;
        attachments.append(sent);
        gHTMLBrowser->sendMail(getUsageProfileAddress(), getName(), "", &attachments);
        attachments.removeAll();
        sent->release();
        saved->release();
        return;
    }
    char message[512];
    std::snprintf(message, sizeof(message),
                  translateLiteral("Too few actions, yet (less than %d). Continue working with the program and try "
                                   "again later."),
                  kUsageMinimum);
    UAlert::show(message);
}
