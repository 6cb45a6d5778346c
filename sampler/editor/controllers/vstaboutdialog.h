#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <string>

class UBitmap;

// The about box: the skin's template "about" when there is one, else a
// picture (the given one or the skin's "bmAbout") with the version text
// laid over it, 500 x 300 without either. A click on it closes it.
class VstAboutDialog : public UModalDialog, public IController
{
public:
    VstAboutDialog(const char* version, const char* second, UBitmap* bitmap);
    ~VstAboutDialog() override;
    VstAboutDialog(const VstAboutDialog&) = delete;
    VstAboutDialog& operator=(const VstAboutDialog&) = delete;

    CmObject* findValue(const char* name) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool builtFromTemplate() const { return fromTemplate; }

private:
    UValueContainer values;
    bool fromTemplate = false;
};
