#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

// A small object with a process-wide id (from 1000 up), given back when it
// goes. Receivers compare by id.
class FReceiver : public CmObject
{
    CM_DECLARE_CLASS(FReceiver, CmObject)
public:
    explicit FReceiver(int32_t value = 0);
    // A copy carries the same id and value.
    FReceiver(const FReceiver& other);
    ~FReceiver() override;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;

    int32_t getID() const { return id; }
    int32_t getValue() const { return value; }

private:
    int32_t id;
    int32_t value;
};
