#pragma once
#include "framework/base/cmobject.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

// The counted holder of the model bank that the programs of one file, image
// or disc load into. Its samples' exported WAVE paths live as long as it.
class UsfBankHolder : public CmObject, public UsfBankBase
{
public:
    UsfBankHolder() = default;
    UsfBankHolder(const UsfBankHolder&) = delete;
    UsfBankHolder* clone() const override { return nullptr; }

    CM_DECLARE_IDENTITY(UsfBankHolder, CmObject)
};
