#pragma once
#include "framework/base/urect.h"

#include <cstdint>

class CmObject;
class UScheme;
class UValue;
class UView;

// What the key command editor's views share.
namespace commandeditor {
int32_t commandEditorMetric(UScheme* scheme, int32_t index, int32_t fallback);

UScheme* commandEditorScheme();

UValue* commandEditorTagged(CmObject* target, int32_t tag);

// A text button of the scheme, or null without one.
UView* commandEditorButton(const FTypes::Rect& r, CmObject* target, int32_t tag, const char* title);

} // namespace commandeditor
