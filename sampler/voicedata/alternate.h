#pragma once
#include "sampler/effects/vsrandom.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class VstFileStream;

// A program's alternation: named steps with key-switch values and a rule that
// moves to another step on every note. Steps and settings change on the main
// thread; selectByKeySwitch, handleKey and advance run on note-on (the render
// thread). Single settings are atomics; the step list, the positions and the
// per-key arrays are used by one side at a time: an edit waits for a note's
// use in progress, and a note that meets an edit leaves the alternation as
// it is.
class Alternate
{
public:
    struct Step
    {
        std::string name;
        bool hasName = false;
        int16_t value = 0;
    };

    Alternate();
    virtual ~Alternate();
    Alternate(const Alternate&) = delete;
    Alternate& operator=(const Alternate&) = delete;

    virtual bool write(VstFileStream& stream) const;
    virtual bool read(VstFileStream& stream);

    Step* addStep(const char* name, int16_t value);
    // Unlinks the step; with del it is freed and null answered, otherwise the
    // caller owns it.
    Step* removeStep(int32_t index, bool del);
    void moveStep(int32_t from, int32_t to);
    void removeAll();
    Step* getStep(int32_t index) const;
    void setStepName(Step* step, const char* text);
    void setMode(int32_t m);
    void setPerKey(bool on);
    // Main thread.
    void reset();
    bool selectByKeySwitch(int32_t key);
    bool handleKey(int32_t key, int32_t timeMs);
    int32_t advance(int32_t key);
    int32_t currentValue(int32_t key) const;
    int32_t nextValue(int32_t key) const;
    int32_t randomIndex();

    int32_t getCount() const { return count; }
    int32_t getCurrent() const { return current; }
    int32_t getNext() const { return next; }
    int32_t getMode() const { return mode; }
    bool isPerKey() const { return perKey; }
    bool isStopped() const { return stopped; }
    void setStopped(bool on) { stopped = on; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }
    int32_t getMinTime() const { return minTime; }
    void setMinTime(int32_t ms) { minTime = ms; }
    std::atomic<int16_t> resetKey { 0 };
    std::atomic<int16_t> stopKey { 1 };
    std::atomic<int16_t> startKey { 1 };
    std::atomic<int16_t> modeKey { 2 };

private:
    // The step list is edited on the main thread while note-ons read it: an
    // edit waits for a read in progress, and a read during an edit finds no step.
    class EditScope
    {
    public:
        explicit EditScope(const Alternate& a);
        ~EditScope();

    private:
        const Alternate& owner;
    };
    // One use of the list and positions by a note or a reader; false while
    // the main thread edits.
    bool tryUse() const
    {
        int32_t idle = 0;
        return listState.compare_exchange_strong(idle, 1, std::memory_order_acquire);
    }
    void endUse() const { listState.store(0, std::memory_order_release); }
    // Inside a use or an edit.
    int32_t valueAt(int32_t index) const;
    void resetPositions();
    bool handleKeyInUse(int32_t key, int32_t timeMs);
    static int32_t keyIndex(int32_t key) { return key & 127; }

    std::vector<Step*> steps;
    // Read by note-ons while the main thread edits.
    std::atomic<int32_t> count { 0 };
    std::atomic<int32_t> current { 0 };
    std::atomic<int32_t> next { 0 };
    std::atomic<int32_t> mode { 0 };
    std::atomic<int32_t> minTime { 0 };
    int32_t lastTime = -1; // notes only
    int32_t nextByKey[128] = {};
    int32_t currentByKey[128] = {};
    std::atomic<bool> enabled { false };
    std::atomic<bool> stopped { false };
    std::atomic<bool> perKey { false };
    VsRandom random;
    mutable std::atomic<int32_t> listState { 0 }; // 0 idle, 1 read, 2 edit
};
