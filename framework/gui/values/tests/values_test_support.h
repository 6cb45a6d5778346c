#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fmainloop.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <vector>

// Delivers the change notices queued for the main loop, as its step does.
inline void flushNotices()
{
    processMainLoopStep();
}

// Counts the change notices an object sends to its dependents while it is
// watched; stops watching when it goes.
class NoticeCounter : public CmObject
{
public:
    explicit NoticeCounter(CmObject* watched)
        : watched(watched)
    {
        watched->addDependent(this);
    }
    ~NoticeCounter() override { watched->removeDependent(this); }

    void update(CmObject* /*sender*/, int32_t message) override { messages.push_back(message); }
    // The notices delivered so far, after the queued ones are delivered.
    int32_t count()
    {
        flushNotices();
        return int32_t(messages.size());
    }

    CmObject* watched;
    std::vector<int32_t> messages;
};

// A value's target: records every update it is told of.
class TargetRecorder : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        senders.push_back(sender);
        messages.push_back(message);
    }
    int32_t count() const { return int32_t(messages.size()); }

    std::vector<CmObject*> senders;
    std::vector<int32_t> messages;
};

inline std::string textOf(const UValue& value)
{
    flushNotices();
    FTypes::String text;
    value.toString(text);
    return text.text();
}
