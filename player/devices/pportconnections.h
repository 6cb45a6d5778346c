#pragma once
#include <atomic>
#include <cstdint>

class PPort;

// The peers of one port as an immutable list that is replaced whole on every
// change. Readers on any thread (the MIDI threads deliver events through it)
// take no lock: they count themselves in, pick the current list up atomically
// and walk it. Changes come from the main thread only; a replaced list is
// freed there once no reader is counted in, so no reader can still hold it.
class PPortConnections
{
public:
    PPortConnections() = default;
    // Frees every list; no reader may be inside.
    ~PPortConnections();
    PPortConnections(const PPortConnections&) = delete;
    PPortConnections& operator=(const PPortConnections&) = delete;

    struct List
    {
        List* retiredNext;
        int32_t count;
        PPort* ports[1];
    };

    // Holds the list that was current when it was made, for its lifetime.
    class Reader
    {
    public:
        explicit Reader(const PPortConnections& connections);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        int32_t count() const { return list ? list->count : 0; }
        PPort* at(int32_t index) const { return list && index >= 0 && index < list->count ? list->ports[index] : nullptr; }
        bool contains(const PPort* port) const;

    private:
        const PPortConnections& owner;
        const List* list;
    };

    // Main thread. False when the port is null or already listed.
    bool add(PPort* port);
    // Main thread. False when the port was not listed.
    bool remove(const PPort* port);
    // Main thread.
    void clear();
    // Main thread: frees the replaced lists when no reader is inside. Every
    // change calls it; an idle pass may too.
    void reclaim();

private:
    void publish(List* next);

    std::atomic<List*> current { nullptr };
    mutable std::atomic<int32_t> readers { 0 };
    // Replaced lists not yet freed, newest first.
    List* retired = nullptr;
};
