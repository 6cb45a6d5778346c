/*
 * Ties a check box preference to a program's bool through a plain pointer, overriding the points
 * where the state is shown, stored, loaded or changed.
 */
#pragma once
#include "framework/base/urect.h"
#include "framework/editor/gpreferencevalue.h"

#include <cstdint>

class UView;

// A switch bound to a boolean the program owns and that outlives it.
class GPrefBoolValue : public GPreferenceValue
{
    CM_DECLARE_CLASS(GPrefBoolValue, GPreferenceValue)
public:
    GPrefBoolValue();
    GPrefBoolValue(const char* title, bool* flag);
    // A copy points to the same boolean, so both preferences change one setting.
    GPrefBoolValue(const GPrefBoolValue& other) = default;

    bool* getFlag() const { return flag; }

    UView* createView(const FTypes::Rect& rect) override;
    void setDefaultsKey(const char* group, const char* key) override;
    void storeDefaults() override;
    void loadDefaults() override;
    void update(CmObject* sender, int32_t message) override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    // Never deleted here. It is null after the default constructor, so the methods test it before
    // use.
    bool* flag = nullptr;
};
