#pragma once
#include "framework/editor/gpreference.h"

// A preference shown as a web link on its folder's page.
class GPrefLink : public GPreference
{
    CM_DECLARE_IDENTITY(GPrefLink, GPreference)
public:
    // The address is not copied: it must outlive the preference.
    GPrefLink(const char* title = nullptr, const char* address = nullptr);
    GPrefLink(const GPrefLink& other) = default;
    GPrefLink* clone() const override { return new GPrefLink(*this); }
    // A link showing the title; null without title or address.
    UView* createView(const FTypes::Rect& rect) override;
    bool isInline() const override { return true; }
    const char* getAddress() const { return address; }

private:
    const char* address;
};
