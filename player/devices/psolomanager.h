#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <vector>

class PSoloHandler;
using PSoloList = std::vector<PSoloHandler*>;

// One channel that can be soloed and muted. The owner derives from it and
// mutes or solos the real channel when asked. Links to feeding channels
// (sources), fed channels (destinations) and a group hold plain pointers;
// each list is made on first use and deleted once empty. Main thread.
class PSoloHandler
{
public:
    enum : uint32_t {
        kSoloed = 0x1,
        kMuted = 0x2,
        kSavedMute = 0x4,
        kSoloDefeat = 0x8,
        kExtraSavedMute = 0x10,
    };

    PSoloHandler() = default;
    PSoloHandler(const PSoloHandler&) = delete;
    PSoloHandler& operator=(const PSoloHandler&) = delete;
    // Unlinks itself from its sources, destinations and group.
    virtual ~PSoloHandler();

    // Mutes or unmutes the real channel; answers the muted state that results.
    virtual bool applyMute(bool mute) = 0;
    // Shows the solo state; answers the solo state that results. An owner
    // that shows nothing takes the state asked.
    virtual bool applySolo(bool solo) { return solo; }

    bool isSoloed() const { return flags & kSoloed; }
    bool isMuted() const { return flags & kMuted; }
    bool isSavedMute() const { return flags & kSavedMute; }
    bool isSoloDefeat() const { return flags & kSoloDefeat; }
    bool isExtraSavedMute() const { return flags & kExtraSavedMute; }
    void setSoloed(bool on) { setFlag(kSoloed, on); }
    void setMuted(bool on) { setFlag(kMuted, on); }
    void setSavedMute(bool on) { setFlag(kSavedMute, on); }
    void setSoloDefeat(bool on) { setFlag(kSoloDefeat, on); }
    void setExtraSavedMute(bool on) { setFlag(kExtraSavedMute, on); }
    void saveMute() { setSavedMute(isMuted()); }
    void saveMuteExtra() { setExtraSavedMute(isMuted()); }

    void addSource(PSoloHandler* channel);
    void addDestination(PSoloHandler* channel);
    void removeSource(PSoloHandler* channel);
    void removeDestination(PSoloHandler* channel);
    void joinGroup(PSoloHandler* channel);
    void leaveGroup(PSoloHandler* channel);
    bool isGroupedWith(const PSoloHandler* channel) const;
    void addGroupSource(PSoloHandler* channel);
    void removeGroupSource(PSoloHandler* channel);

    const PSoloList* getSources() const { return sources; }
    const PSoloList* getDestinations() const { return destinations; }
    const PSoloList* getGroup() const { return group; }
    const PSoloList* getGroupSources() const { return groupSources; }

private:
    void setFlag(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

    PSoloList* sources = nullptr;
    PSoloList* group = nullptr;
    PSoloList* destinations = nullptr;
    PSoloList* groupSources = nullptr;
    uint32_t flags = 0;
};

// Sets and reads the default solo mode of the solo manager.
class ISoloModeHandler : public FUnknown
{
public:
    virtual void setSoloMode(int32_t mode) = 0;
    virtual int32_t getSoloMode() = 0;

    static constexpr FUID iid { 0x9CA540D4, 0xF5D54822, 0xA7CD4CEC, 0x32EB4212 };

protected:
    ~ISoloModeHandler() = default;
};

// The rules of solo and mute over every registered channel. One program-wide
// instance (get()); main thread only. Owners' applySolo and applyMute may
// call back in: solo requests that arrive while one is applied are deferred.
class PSoloManager : public CmObject
{
    CM_DECLARE_IDENTITY(PSoloManager, CmObject)

    enum : int32_t {
        kNormal = 1,
        kExclusive = 2,
        kDefeat = 3,
    };
    enum : uint32_t {
        kSuspended = 0x1,
        kBusy = 0x2,
    };
    enum : int32_t {
        kMutedTag = 100,
        kSoloTag = 101,
    };

    PSoloManager();
    PSoloManager(const PSoloManager&) = delete;
    ~PSoloManager() override;

    static PSoloManager& get();
    // The "Mute Group Sources" preference: a group channel mutes its group
    // sources along with itself.
    static bool muteGroupSources;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    ISoloModeHandler* getSoloModeFace() { return &face; }

    void registerChannel(PSoloHandler* channel);
    bool unregisterChannel(PSoloHandler* channel);
    void addIndependentChannel(PSoloHandler* channel);
    bool removeIndependentChannel(PSoloHandler* channel);
    bool isRegisteredChannel(const PSoloHandler* channel) const;
    int32_t countRegisteredChannels() const { return int32_t(channels.size()); }
    PSoloHandler* getRegisteredChannel(int32_t index) const;

    // Mode 0 is the default mode.
    bool setSolo(PSoloHandler* channel, bool on, int32_t mode);
    bool setMute(PSoloHandler* channel, bool mute);
    void deactivateAllSolo();
    void unmuteAll();
    // Applies every state again from the channels' flags (after a refresh).
    void rebuildMutes();
    void linkSolo(PSoloHandler* from, PSoloHandler* to);
    bool isAnySolo() const { return soloCount != 0; }
    bool isAnyMuted() const { return mutedValue.getValue() != 0; }
    bool hasSoloedSource(const PSoloHandler* channel) const;
    void setSoloMode(int32_t mode) { soloMode = mode; }
    int32_t getSoloMode() const { return soloMode; }
    static int32_t soloModeForModifiers(int32_t modifiers);
    int32_t getSoloCount() const { return soloCount; }
    void setState(uint32_t bits, bool on) { state = on ? (state | bits) : (state & ~bits); }
    uint32_t getState() const { return state; }
    UValue& getMutedValue() { return mutedValue; }
    UValue& getSoloValue() { return soloValue; }

    void update(CmObject* sender, int32_t message) override;
    // "Interpret"/"CanInterpret" of "Edit"/"Deactivate All Solo" and "Unmute All".
    int32_t receiveMessage(FMessage* message) override;

private:
    class Face : public ISoloModeHandler
    {
    public:
        explicit Face(PSoloManager& owner)
            : manager(owner)
        {
        }
        int32_t queryInterface(const FUID& id, void** obj) override { return manager.queryInterface(id, obj); }
        int32_t addRef() override { return 1; }
        int32_t release() override { return 1; }
        void setSoloMode(int32_t mode) override { manager.setSoloMode(mode); }
        int32_t getSoloMode() override { return manager.getSoloMode(); }

    private:
        PSoloManager& manager;
    };

    void forceMute(PSoloHandler* channel, bool mute);
    void applyMute(PSoloHandler* channel, bool mute);
    void soloChannel(PSoloHandler* channel, bool on);
    void soloSteps(PSoloHandler* channel, bool on);
    void applySoloTo(PSoloHandler* channel, bool on, PSoloList& queue);
    void propagate(PSoloHandler* channel, bool on, bool towardSources);
    void reapplyMutes();
    bool setSoloDefeat(PSoloHandler* channel, bool on);
    void countSolo(bool on);
    void updateMutedValue();
    void updateSoloValue();

    Face face { *this };
    uint32_t state = 0;
    int32_t soloMode = kNormal;
    PSoloList channels;
    PSoloList independentChannels;
    PSoloList pending;
    PSoloList deferred;
    PSoloHandler* origin = nullptr;
    PSoloList soloGroup;
    int32_t soloCount = 0;
    bool inSetMute = false;
    UValue mutedValue;
    UValue soloValue;
};
