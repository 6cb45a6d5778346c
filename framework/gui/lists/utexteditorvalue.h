#pragma once
#include "framework/base/urect.h"
#include "framework/gui/lists/utexteditorbuffer.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The value that carries a text editor buffer, so that the editor fits the
// value and control model.
class UTextEditorValue : public UValue
{
public:
    // A new empty buffer when none is given.
    explicit UTextEditorValue(UTextEditorBuffer* buffer = nullptr);
    // Shares the buffer.
    UTextEditorValue(const UTextEditorValue& other);
    ~UTextEditorValue() override;

    // Takes a reference on the new buffer; view links are not touched.
    void setBuffer(UTextEditorBuffer* buffer);
    UTextEditorBuffer* getBuffer() const { return buffer; }

    void toString(FTypes::String& text) const override;
    // Only a buffer that a view shows takes the text, through the view.
    void fromString(const char* text) override;
    int32_t getValueType() const override { return 3; }

    CM_DECLARE_CLASS(UTextEditorValue, UValue)

private:
    UTextEditorBuffer* buffer = nullptr;
};
