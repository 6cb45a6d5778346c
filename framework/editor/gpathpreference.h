#pragma once
#include "framework/base/urect.h"
#include "framework/editor/gpreference.h"

#include <cstdint>

class FNPath;
class FPath;
class UPathSelectorView;
class UView;

// A file or folder path of the program. Holds one reference to the path and
// owns a copy of it to return to.
class GPathPreference : public GPreference
{
    CM_DECLARE_CLASS(GPathPreference, GPreference)
public:
    GPathPreference();
    GPathPreference(const char* title, FPath* path);
    GPathPreference(const GPathPreference& other);
    ~GPathPreference() override;

    FPath* getPath() const { return path; }
    FNPath* getDefaultPath() const { return defaultPath; }
    // The path selector of the open page, or none.
    UPathSelectorView* getView() const { return view; }

    void resetToDefault() override;
    void applyEdit() override;
    UView* createView(const FTypes::Rect& rect) override;
    void closeEdit() override;
    bool isInline() const override { return true; }
    void setDefaultsKey(const char* group, const char* key) override;
    void storeDefaults() override;
    void loadDefaults() override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    FPath* path = nullptr;
    FNPath* defaultPath = nullptr;
    UPathSelectorView* view = nullptr; // not counted: the page holds it
};
