#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>
#include <string>

struct UKeyCode;

// A list searched by typed letters: its entries in order from the current one.
class IKeySelector
{
public:
    virtual ~IKeySelector() = default;
    // The current entry (the first selected one, else the first); null when empty.
    virtual const char* first(int32_t& index, void*& context) = 0;
    // The next entry, wrapping to 0 after the last; null when there is none.
    virtual const char* next(int32_t& index, void*& context) = 0;
    // Selects and shows the entry; -1 leaves the selection as it is.
    virtual void select(int32_t index, void*& context) = 0;
};

// Type-ahead: typed letters gather into a prefix, and the first entry from
// the current one on that starts with it is selected. The prefix is forgotten
// one second after the last matching key, on the injectable clock (the
// windowing layer's ticks by default: virtual headless). Main thread.
class UKeySelector : public CmObject
{
    CM_DECLARE_IDENTITY(UKeySelector, CmObject)
public:
    using Clock = uint32_t (*)();
    static constexpr int32_t kTimeout = 1000;

    explicit UKeySelector(IKeySelector* client = nullptr);
    UKeySelector(const UKeySelector& other) = default;
    UKeySelector* clone() const override { return new UKeySelector(*this); }

    // True when the key selected an entry.
    bool onKey(const UKeyCode& key);
    // "Idle": the time-out of the prefix.
    int32_t receiveMessage(FMessage* message) override;

    const std::string& getPrefix() const { return typed; }
    bool isTyping() const { return lastKeyTime != -1; }
    // Null puts the windowing layer's clock back.
    static void setClock(Clock clock);
    static uint32_t now();

private:
    void expireIfDue();
    void reset();

    IKeySelector* client;
    std::string typed;
    int64_t lastKeyTime = -1;
};
