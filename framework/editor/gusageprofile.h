#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

class CmLinkedList;

// How often one command was performed: its name, "GCommandFire-" and its
// category as source, and the count.
class UsageProfile : public CmObject
{
    CM_DECLARE_IDENTITY(UsageProfile, CmObject)
public:
    UsageProfile() = default;
    UsageProfile(const char* name, const char* source, int32_t total);
    UsageProfile(const UsageProfile& other) = default;
    UsageProfile* clone() const override { return new UsageProfile(*this); }

    FString name;
    FString source;
    int32_t total = 0;
};

// Stores and reads a list of usage profiles as the settings file "Usage
// Profile": the application's name and version, one text per profile
// (source "-//A//-" name "-//B//-" total) and the sum.
class UsageProfiler : public CmObject
{
    CM_DECLARE_IDENTITY(UsageProfiler, CmObject)
public:
    explicit UsageProfiler(CmLinkedList* profiles = nullptr)
        : profiles(profiles)
    {
    }
    UsageProfiler(const UsageProfiler& other) = default;
    UsageProfiler* clone() const override { return new UsageProfiler(*this); }

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // One stored text; false for a text that has to be skipped.
    static bool parseProfileText(const char* text, FString& source, FString& name, int32_t& total);

private:
    CmLinkedList* profiles;
};
