#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/ufilefilter.h"

#include <cstdint>

class FStream;

// Texts ("CmString") as the "Text File" type: the bytes and one zero.
class UTextFilter : public UFileFilter
{
public:
    // What one read takes at most: a longer text is refused.
    static constexpr int64_t kMaxReadBytes = 16 * 1024 * 1024;

    explicit UTextFilter(FStream* stream = nullptr);
    UTextFilter(const UTextFilter& other) = default;

    // Appends the stream's bytes in chunks of up to 255 (a zero ends a chunk).
    bool read(CmObject* object) override;
    bool canRead() const override { return true; }
    bool write(CmObject* object) override;
    bool canWrite() const override { return true; }

    CM_DECLARE_CLASS(UTextFilter, UFileFilter)
};
