#pragma once
#include "framework/core/fdependencies.h"
#include "framework/core/fmessenger.h"
#include "player/app/pmidievent.h"
#include "player/app/pmidiport.h"
#include "player/devices/tests/devices_test_support.h"

#include <string>
#include <vector>

// Keeps copies of what reaches it as "S D1 D2@time" texts, and the events.
class MidiLog : public IMidiEventReceiver
{
public:
    ~MidiLog()
    {
        for (PMidiEvent* e : events)
            e->decRef();
    }
    void onMidiEvent(int32_t tag, PMidiEvent* event) override
    {
        // Keeps the event beyond the sender's own decRef; the destructor drops this reference.
        event->incRef();
        events.push_back(event);
        tags.push_back(tag);
    }
    // The texts are made on each call from the kept events, so a change to an event after delivery
    // shows up here.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (PMidiEvent* e : events) {
            char text[64];
            if (auto* s = cmCast<PSysexEvent>(e)) {
                std::string bytes;
                // Bytes are formatted one at a time, so a long sysex does not overflow the small
                // buffer.
                for (int32_t i = 0; i < s->getSize(); ++i) {
                    snprintf(text, sizeof text, i ? " %02X" : "%02X", s->getByte(i));
                    bytes += text;
                }
                snprintf(text, sizeof text, "@%g", e->getTime());
                out.push_back(bytes + text);
                continue;
            }
            snprintf(text, sizeof text, "%02X %02X %02X@%g", e->getRawStatus(), e->getData1(), e->getData2(),
                     e->getTime());
            out.push_back(text);
        }
        return out;
    }

    std::vector<PMidiEvent*> events;
    std::vector<int32_t> tags;
};

// Runs the deferred change notices and the posted messages, as the main
// loop would.
inline void runMainLoopStep()
{
    // Messages go first, so changes deferred by their handlers are flushed in the same step.
    // Either global may be absent.
    if (gMessenger)
        gMessenger->deliverPosted();
    if (gDependencies)
        gDependencies->flushDeferred();
}
