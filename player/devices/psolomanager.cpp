/*
 * Works out which channels sound while some of them are soloed, and keeps mute flags, the solo
 * count and two watched values in step. PSoloHandler holds the links between channels;
 * PSoloManager walks them. A solo request enters through setSolo, spreads in soloChannel,
 * soloSteps and propagate, and ends in reapplyMutes, which turns solo flags into mutes. The mute a
 * channel had before the first solo stays in its saved flag and returns when the count is back at
 * zero. Startup objects register the solo mode interface, a preference and two key commands.
 */
#include "player/devices/psolomanager.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferencemanager.h"

#include <algorithm>
#include <cstring>

namespace {

// A null list counts as empty, so callers can ask about links that were never made.
bool soloListHas(const PSoloList* list, const PSoloHandler* channel)
{
    return list && std::find(list->begin(), list->end(), channel) != list->end();
}

// Removes the first entry; an emptied list is deleted.
void soloListRemove(PSoloList*& list, const PSoloHandler* channel)
{
    if (!list)
        return;
    auto found = std::find(list->begin(), list->end(), channel);
    if (found != list->end())
        list->erase(found);
    // The pointer comes in by reference, so the owner's field turns null together with the list.
    // Do not hold a copy of the list pointer across this call.
    if (list->empty()) {
        delete list;
        list = nullptr;
    }
}

// Does not look for duplicates; the link methods test with soloListHas first.
void soloListAppend(PSoloList*& list, PSoloHandler* channel)
{
    if (!list)
        list = new PSoloList;
    list->push_back(channel);
}

// Drops every entry of the channel. soloGroup can name one channel twice, so removing the first
// hit would leave a pointer behind.
void soloListErase(PSoloList& list, const PSoloHandler* channel)
{
    list.erase(std::remove(list.begin(), list.end(), channel), list.end());
}

// Does nothing when the channel is absent. soloChannel relies on that, because an owner's callback
// may have unregistered the channel in the meantime.
void soloListEraseFirst(PSoloList& list, const PSoloHandler* channel)
{
    auto found = std::find(list.begin(), list.end(), channel);
    if (found != list.end())
        list.erase(found);
}

constexpr const char* kEditCategory = "Edit";
constexpr const char* kDeactivateAllSolo = "Deactivate All Solo";
constexpr const char* kUnmuteAll = "Unmute All";

// Hands out the face embedded in the manager. Its addRef and release answer a fixed 1, so
// references taken by callers do not affect its lifetime.
FUnknown* makeSoloModeHandler()
{
    return PSoloManager::get().getSoloModeFace();
}

void registerSoloModeHandler()
{
    FHostClasses::registerClass(ISoloModeHandler::iid, &makeSoloModeHandler);
}

FStartupRegistration gSoloModeRegistration(&registerSoloModeHandler);

bool installSoloCommands()
{
    if (gPreferenceManager) {
        auto* preference = new GPrefBoolValue("Group Channels: Mute Sources as well", &PSoloManager::muteGroupSources);
        preference->setDefaultsKey("VST", "Mute Group Sources");
        const char* const folder[] = { "VST", nullptr };
        gPreferenceManager->addPreference(preference, folder);
    }
    if (gCommandManager) {
        const GCommandManager::KeyCommandEntry entries[] = {
            { kEditCategory, kDeactivateAllSolo, 0, 0, 0 },
            { kEditCategory, kUnmuteAll, 0, 0, 0 },
        };
        // The count is given by hand and has to follow the number of entries above.
        gCommandManager->addKeyCommands(entries, 2);
        gCommandManager->addHandler(&PSoloManager::get());
    }
    return true;
}

bool removeSoloCommands()
{
    if (gCommandManager)
        gCommandManager->removeHandler(&PSoloManager::get());
    return true;
}

FInitializer gSoloStartup(&installSoloCommands, "PSoloManager");
FTerminator gSoloShutdown(&removeSoloCommands, "PSoloManager");

} // namespace

// Removes the back pointers its neighbours hold. The manager's lists are not touched, so a
// registered channel has to be unregistered before it is destroyed.
PSoloHandler::~PSoloHandler()
{
    if (sources) {
        for (PSoloHandler* source : *sources)
            soloListRemove(source->destinations, this);
        delete sources;
    }
    // The group list is shared by its members, so it is not deleted outright; leaveGroup frees it
    // once fewer than two remain.
    leaveGroup(this);
    if (destinations) {
        for (PSoloHandler* destination : *destinations)
            soloListRemove(destination->sources, this);
        delete destinations;
    }
    // Group sources have no back link, so a handler must be taken out of other handlers' group
    // sources before it goes away.
    delete groupSources;
}

// Writes both directions: the channel becomes a source here and this handler becomes a destination
// there.
void PSoloHandler::addSource(PSoloHandler* channel)
{
    if (!channel || channel == this || soloListHas(sources, channel))
        return;
    soloListAppend(sources, channel);
    soloListAppend(channel->destinations, this);
}

// Writes this side only. A walk towards destinations finds the link, while a walk towards sources
// from the channel does not.
void PSoloHandler::addDestination(PSoloHandler* channel)
{
    if (!channel || channel == this || soloListHas(destinations, channel))
        return;
    soloListAppend(destinations, channel);
}

void PSoloHandler::removeSource(PSoloHandler* channel)
{
    if (!channel)
        return;
    soloListRemove(sources, channel);
    soloListRemove(channel->destinations, this);
}

void PSoloHandler::removeDestination(PSoloHandler* channel)
{
    soloListRemove(destinations, channel);
}

void PSoloHandler::joinGroup(PSoloHandler* channel)
{
    if (!channel || channel == this || soloListHas(group, channel))
        return;
    // A channel belongs to one group at most. It must leave the old one before its pointer is
    // overwritten, or the old list would still name it. The groups are not merged.
    if (channel->group && channel->group != group)
        channel->leaveGroup(channel);
    if (!group)
        group = new PSoloList;
    group->push_back(channel);
    // Members point at one shared list. When A, ungrouped, takes in B, the list becomes B, A;
    // taking in C afterwards makes it B, A, C.
    channel->group = group;
    if (!soloListHas(group, this))
        group->push_back(this);
}

void PSoloHandler::leaveGroup(PSoloHandler* channel)
{
    if (!channel || !group || !soloListHas(group, channel))
        return;
    // Kept in a local because the field turns null below when the channel leaving is this handler
    // itself.
    PSoloList* shared = group;
    soloListEraseFirst(*shared, channel);
    channel->group = nullptr;
    // A group of one is no group. With B, A in the list and B leaving, A's pointer is cleared and
    // the list is deleted.
    if (shared->size() == 1) {
        shared->front()->group = nullptr;
        delete shared;
    } else if (shared->empty()) {
        delete shared;
    }
}

bool PSoloHandler::isGroupedWith(const PSoloHandler* channel) const
{
    return soloListHas(group, channel);
}

void PSoloHandler::addGroupSource(PSoloHandler* channel)
{
    if (!channel || channel == this || soloListHas(groupSources, channel))
        return;
    soloListAppend(groupSources, channel);
}

void PSoloHandler::removeGroupSource(PSoloHandler* channel)
{
    soloListRemove(groupSources, channel);
}

bool PSoloManager::muteGroupSources = false;

PSoloManager::PSoloManager()
{
    mutedValue.setTarget(this, kMutedTag);
    soloValue.setTarget(this, kSoloTag);
}

PSoloManager::~PSoloManager()
{
    // A program whose shut-down terminators never ran still has us listed.
    if (gCommandManager)
        gCommandManager->removeHandler(this);
    mutedValue.setTarget(nullptr, 0);
    soloValue.setTarget(nullptr, 0);
}

PSoloManager& PSoloManager::get()
{
    static PSoloManager manager;
    return manager;
}

// The face forwards its own queries here, so asking either object gives the same answer.
int32_t PSoloManager::queryInterface(const FUID& iid, void** obj)
{
    if (iid == ISoloModeHandler::iid) {
        *obj = static_cast<ISoloModeHandler*>(&face);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// The flag is first set to the opposite, so an owner whose applyMute compares against isMuted()
// sees a change and acts even when the state was already right.
void PSoloManager::forceMute(PSoloHandler* channel, bool mute)
{
    channel->setMuted(!mute);
    channel->setMuted(channel->applyMute(mute));
}

// The flag takes the owner's answer, not the request, so a refused mute is not recorded as done.
void PSoloManager::applyMute(PSoloHandler* channel, bool mute)
{
    channel->setMuted(channel->applyMute(mute));
}

void PSoloManager::registerChannel(PSoloHandler* channel)
{
    if (!channel)
        return;
    // Listed before anything else, since setSolo turns away channels that are not in this list.
    channels.push_back(channel);
    if (state & kSuspended)
        return;
    // The flag is cleared and the request replayed, because setSolo returns early when the flag
    // already matches and would then neither count nor spread the solo.
    if (channel->isSoloed()) {
        channel->setSoloed(false);
        setSolo(channel, true, kNormal);
    } else if (channel->isMuted()) {
        channel->setMuted(false);
        setMute(channel, true);
    } else if (soloCount != 0) {
        // A plain channel that arrives during a solo is silenced like the others; its saved mute
        // is left alone.
        applyMute(channel, true);
        updateMutedValue();
    }
}

bool PSoloManager::unregisterChannel(PSoloHandler* channel)
{
    if (!channel)
        return false;
    // Ending the solo first corrects the count and the other channels' mutes. The flag is then set
    // again, so registering the channel later brings its solo back.
    if (!(state & kSuspended) && channel->isSoloed()) {
        setSolo(channel, false, kNormal);
        channel->setSoloed(true);
    }
    // Must follow the setSolo above, which can put the channel into these lists again. After this
    // no work list or origin points at it.
    soloListErase(soloGroup, channel);
    soloListErase(pending, channel);
    soloListErase(deferred, channel);
    if (origin == channel)
        origin = nullptr;
    bool was = isRegisteredChannel(channel);
    soloListErase(channels, channel);
    // The value is computed from the listed channels, so it is refreshed once this one has left.
    if (channel->isMuted())
        updateMutedValue();
    return was;
}

// Independent channels take no part in solo. They count towards the muted value and are reached by
// unmuteAll and rebuildMutes.
void PSoloManager::addIndependentChannel(PSoloHandler* channel)
{
    if (channel)
        independentChannels.push_back(channel);
}

bool PSoloManager::removeIndependentChannel(PSoloHandler* channel)
{
    auto found = std::find(independentChannels.begin(), independentChannels.end(), channel);
    if (found == independentChannels.end())
        return false;
    independentChannels.erase(found);
    return true;
}

bool PSoloManager::isRegisteredChannel(const PSoloHandler* channel) const
{
    return std::find(channels.begin(), channels.end(), channel) != channels.end();
}

PSoloHandler* PSoloManager::getRegisteredChannel(int32_t index) const
{
    return index >= 0 && index < int32_t(channels.size()) ? channels[size_t(index)] : nullptr;
}

// Mode 0 is replaced by the default mode. A request that matches the present state answers true
// before registration is checked.
bool PSoloManager::setSolo(PSoloHandler* channel, bool on, int32_t mode)
{
    if (!channel)
        return false;
    if (mode == 0)
        mode = soloMode;
    if (mode == kDefeat)
        return setSoloDefeat(channel, on);
    if (channel->isSoloed() == on)
        return true;
    if (!isRegisteredChannel(channel))
        return false;
    // Marks the channel the request was made for; applySoloTo spares user-muted channels only when
    // they differ from it and are not grouped with it.
    origin = channel;
    if (on) {
        soloGroup.clear();
        soloGroup.push_back(channel);
        // Mutes are saved only as a solo begins. If B's solo has muted A and C is soloed next,
        // saving again would record A as muted, and it would stay silent after the solo.
        if (soloCount == 0)
            for (PSoloHandler* c : channels)
                c->saveMute();
        if (mode == kExclusive) {
            // Walks a copy, because an owner's applySolo may call back and change the channel
            // list.
            for (PSoloHandler* c : PSoloList(channels))
                if (c != channel)
                    soloChannel(c, false);
            soloCount = 0;
        }
        soloChannel(channel, true);
    } else if (!soloGroup.empty() && soloGroup.front() == channel) {
        // The channel that began the last solo action takes the whole action back.
        state |= kBusy;
        // If A was soloed and pulled in its source B, the list holds A, A, B and the count is 2.
        // The second A is skipped because its flag is already off, and the count ends at 0.
        for (PSoloHandler* c : PSoloList(soloGroup))
            if (c->isSoloed()) {
                c->setSoloed(c->applySolo(false));
                countSolo(false);
            }
        reapplyMutes();
        state &= ~kBusy;
        soloGroup.clear();
        origin = nullptr;
        return true;
    } else {
        // Another channel than the starter is being released, so the remembered action no longer
        // fits and the release is worked out along the links.
        soloGroup.clear();
        soloChannel(channel, false);
    }
    // Mutes are brought in line once, after the solo flags have settled.
    reapplyMutes();
    origin = nullptr;
    return true;
}

// The floor at zero matters because other methods test for != 0 and would take a negative count
// for a running solo.
void PSoloManager::countSolo(bool on)
{
    if (on)
        ++soloCount;
    else if (soloCount > 0)
        --soloCount;
}

// The channel's own flag changes first, so on release it does not count as a soloed neighbour that
// keeps its sources on. Its group members go into pending and get the full set of steps.
void PSoloManager::soloSteps(PSoloHandler* channel, bool on)
{
    applySoloTo(channel, on, pending);
    propagate(channel, on, true);
    propagate(channel, on, false);
}

void PSoloManager::soloChannel(PSoloHandler* channel, bool on)
{
    if (channel->isSoloed() == on)
        return;
    // A filled pending list means a pass is running and this call came from an owner's callback.
    // Only the channel is stored; the pass handles it with its own direction.
    if (!pending.empty()) {
        if (isRegisteredChannel(channel))
            deferred.push_back(channel);
        return;
    }
    pending.push_back(channel);
    // A channel is stepped once per pass, so an owner that refuses the state
    // cannot keep the pass going.
    PSoloList done;
    while (!pending.empty()) {
        PSoloHandler* e = pending.front();
        if (!e)
            break;
        if (e->isSoloed() != on && std::find(done.begin(), done.end(), e) == done.end()) {
            done.push_back(e);
            soloSteps(e, on);
        }
        state |= kBusy;
        while (!deferred.empty()) {
            PSoloHandler* d = deferred.front();
            if (d->isSoloed() != on && std::find(done.begin(), done.end(), d) == done.end()) {
                done.push_back(d);
                soloSteps(d, on);
            }
            soloListEraseFirst(deferred, d);
        }
        state &= ~kBusy;
        // Removed only now, since an empty pending list would let a nested call start a second
        // pass.
        soloListEraseFirst(pending, e);
    }
}

void PSoloManager::applySoloTo(PSoloHandler* channel, bool on, PSoloList& queue)
{
    // A channel the user muted is not pulled into somebody else's solo.
    if (on && origin && origin != channel && !origin->isGroupedWith(channel) && channel->isSavedMute())
        return;
    channel->setSoloed(channel->applySolo(on));
    soloGroup.push_back(channel);
    countSolo(on);
    // Group members follow the channel. They land in the caller's queue, which is pending for a
    // full step or the local queue of propagate.
    if (const PSoloList* group = channel->getGroup())
        for (PSoloHandler* member : *group)
            if (member != channel && member->isSoloed() != on)
                queue.push_back(member);
}

// Walks breadth first in one direction, starting at the direct neighbours; the channel itself has
// been handled by soloSteps.
void PSoloManager::propagate(PSoloHandler* channel, bool on, bool towardSources)
{
    auto along = [towardSources](const PSoloHandler* c) {
        return towardSources ? c->getSources() : c->getDestinations();
    };
    auto against = [towardSources](const PSoloHandler* c) {
        return towardSources ? c->getDestinations() : c->getSources();
    };
    PSoloList queue;
    if (const PSoloList* list = along(channel))
        for (PSoloHandler* c : *list)
            if (c->isSoloed() != on)
                queue.push_back(c);
    PSoloList done;
    while (!queue.empty()) {
        PSoloHandler* e = queue.front();
        queue.erase(queue.begin());
        // The done list ends the walk when links form a ring or an owner refuses the new state.
        if (e->isSoloed() == on || std::find(done.begin(), done.end(), e) != done.end())
            continue;
        done.push_back(e);
        if (!on && e->isSoloed()) {
            // A feeding channel stays soloed while something it feeds is.
            const PSoloList* others = against(e);
            // If B feeds A and C and both are soloed, releasing A leaves B on because of C.
            // Towards destinations the test is mirrored and looks at the sources. A channel kept
            // this way also stops the walk behind it.
            if (others && std::any_of(others->begin(), others->end(), [](PSoloHandler* c) { return c->isSoloed(); }))
                continue;
        }
        applySoloTo(e, on, queue);
        // The walk goes on past a channel that applySoloTo spared for its saved mute, so those
        // behind it are still reached.
        if (const PSoloList* list = along(e))
            for (PSoloHandler* c : *list)
                if (c->isSoloed() != on)
                    queue.push_back(c);
    }
}

void PSoloManager::reapplyMutes()
{
    for (PSoloHandler* c : PSoloList(channels)) {
        // A solo-defeat channel keeps its mute state whatever is soloed.
        if (c->isSoloDefeat())
            continue;
        if (soloCount != 0) {
            // Equal flags are the two wrong cases: soloed but muted, or neither. The remaining
            // channels are right already and their owners are not called.
            if (c->isSoloed() == c->isMuted())
                applyMute(c, !c->isSoloed());
        } else if (c->isSavedMute() != c->isMuted()) {
            applyMute(c, c->isSavedMute());
        }
    }
    updateSoloValue();
    updateMutedValue();
}

void PSoloManager::rebuildMutes()
{
    // Counted afresh from the flags, so a drifted soloCount is corrected too.
    int32_t count = 0;
    for (PSoloHandler* c : channels)
        if (c->isSoloed())
            ++count;
    for (PSoloHandler* c : PSoloList(channels)) {
        if (count == 0)
            forceMute(c, c->isSavedMute());
        else
            forceMute(c, !(c->isSoloed() || c->isSoloDefeat()));
    }
    for (PSoloHandler* c : PSoloList(independentChannels))
        forceMute(c, c->isSavedMute());
    soloCount = count;
    updateSoloValue();
    updateMutedValue();
}

bool PSoloManager::setMute(PSoloHandler* channel, bool mute)
{
    if (!channel)
        return false;
    if (channel->isMuted() == mute)
        return true;
    // Group members and sources come back through this method; only the outermost call refreshes
    // the two values.
    bool outer = !inSetMute;
    inSetMute = true;
    if (soloCount == 0 || channel->isSoloDefeat()) {
        applyMute(channel, mute);
        // Records the user's choice, so it is this mute that returns after a later solo.
        channel->saveMute();
        if (const PSoloList* group = channel->getGroup())
            for (PSoloHandler* member : PSoloList(*group))
                if (member != channel && member->isMuted() != mute)
                    setMute(member, mute);
        if (muteGroupSources)
            if (const PSoloList* sources = channel->getGroupSources())
                for (PSoloHandler* source : PSoloList(*sources))
                    setMute(source, mute);
    } else {
        // Under solo a mute takes the channel out of the solo, an unmute adds it.
        setSolo(channel, !mute, kNormal);
    }
    if (outer) {
        inSetMute = false;
        updateSoloValue();
        updateMutedValue();
    }
    return true;
}

bool PSoloManager::setSoloDefeat(PSoloHandler* channel, bool on)
{
    const PSoloList* group = channel->getGroup();
    if (on) {
        // Released first, because reapplyMutes passes over the channel once the defeat flag is
        // set.
        if (channel->isSoloed())
            setSolo(channel, false, kNormal);
        channel->setSoloDefeat(true);
        applyMute(channel, false);
        if (group)
            for (PSoloHandler* member : PSoloList(*group))
                if (member != channel) {
                    member->setSoloDefeat(true);
                    applyMute(member, false);
                }
    } else {
        channel->setSoloDefeat(false);
        if (group)
            for (PSoloHandler* member : *group)
                member->setSoloDefeat(false);
        if (soloCount != 0) {
            // It leaves as a soloed channel would, so the running solo mutes it.
            channel->setSoloed(true);
            // With one channel soloed the count goes to 2 here and back to 1 in setSolo, whose
            // reapplyMutes then mutes this channel.
            ++soloCount;
            setSolo(channel, false, kNormal);
        }
    }
    updateSoloValue();
    updateMutedValue();
    return true;
}

void PSoloManager::deactivateAllSolo()
{
    // Each listed channel gets its own call, so one that propagate keeps on for a neighbour's sake
    // is released as well.
    for (PSoloHandler* c : PSoloList(channels))
        soloChannel(c, false);
    reapplyMutes();
    soloCount = 0;
    soloGroup.clear();
    updateSoloValue();
    updateMutedValue();
}

void PSoloManager::unmuteAll()
{
    // During a solo the mutes belong to it, and setMute(c, false) would add each channel to the
    // solo instead.
    if (soloCount == 0) {
        for (PSoloHandler* c : PSoloList(channels))
            setMute(c, false);
        for (PSoloHandler* c : PSoloList(independentChannels))
            setMute(c, false);
    }
    updateSoloValue();
    updateMutedValue();
}

// Extends a running solo to one more channel. Outside setSolo origin is null, so a saved mute does
// not hold the channel back.
void PSoloManager::linkSolo(PSoloHandler* from, PSoloHandler* to)
{
    if (soloCount == 0 || !from || !to || !from->isSoloed() || to->isSoloed())
        return;
    soloChannel(to, true);
    reapplyMutes();
}

bool PSoloManager::hasSoloedSource(const PSoloHandler* channel) const
{
    const PSoloList* sources = channel ? channel->getSources() : nullptr;
    return sources && std::any_of(sources->begin(), sources->end(), [](PSoloHandler* c) { return c->isSoloed(); });
}

int32_t PSoloManager::soloModeForModifiers(int32_t modifiers)
{
    // Tested first, so modifiers 6, with both bits set, gives kExclusive.
    if (modifiers & 4)
        return kExclusive;
    if (modifiers & 2)
        return kDefeat;
    return kNormal;
}

void PSoloManager::updateMutedValue()
{
    bool any = std::any_of(channels.begin(), channels.end(), [](PSoloHandler* c) { return c->isMuted(); });
    if (!any)
        any = std::any_of(independentChannels.begin(), independentChannels.end(),
                          [](PSoloHandler* c) { return c->isMuted(); });
    mutedValue.setValue(any ? 1 : 0);
    mutedValue.setTarget(this, kMutedTag);
}

void PSoloManager::updateSoloValue()
{
    soloValue.setValue(soloCount != 0 ? 1 : 0);
    soloValue.setTarget(this, kSoloTag);
}

void PSoloManager::update(CmObject* sender, int32_t message)
{
    if (message != kChanged)
        return;
    // The two values stand for "unmute everything" and "end every solo".
    if (sender == &mutedValue)
        unmuteAll();
    else if (sender == &soloValue)
        deactivateAllSolo();
}

// Answers 1 for the two commands, 0 for messages that are not its own and -1 when the action is
// absent. "CanInterpret" gets the same answer without running the command.
int32_t PSoloManager::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    bool interpret = message->isName("Interpret");
    if (!interpret && !message->isName("CanInterpret"))
        return 0;
    auto* action = cmCast<GAction>(message->getObject("Action"));
    if (!action)
        return -1;
    if (std::strcmp(action->getCategory(), kEditCategory) != 0)
        return 0;
    bool deactivate = std::strcmp(action->getName(), kDeactivateAllSolo) == 0;
    bool unmute = std::strcmp(action->getName(), kUnmuteAll) == 0;
    if (!deactivate && !unmute)
        return 0;
    if (interpret) {
        if (deactivate)
            deactivateAllSolo();
        else
            unmuteAll();
    }
    return 1;
}
