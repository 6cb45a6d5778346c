#pragma once
#include "framework/xml/fattributes.h"

// An attribute list owned by the test: released when the test ends.
struct Held
{
    explicit Held(FAttributes* l = new FAttributes)
        : list(l)
        , iface(l->getIAttributes())
    {
    }
    ~Held() { list->decRef(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    FAttributes* operator->() const { return list; }
    FAttributes& operator*() const { return *list; }
    FAttributes* list;
    IAttributes* iface;
};
