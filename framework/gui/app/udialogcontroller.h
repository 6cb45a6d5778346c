#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/views/uwindow.h"

#include <cstdint>

class UControl;
class UModalDialog;
class UScheme;

// The object behind a dialog described by a skin template: serves the
// template's views their values by name, builds the template into a modal
// dialog, runs it and closes it when its subclass decides. Building needs
// the skin builder; without one the dialog stays empty.
class UDialogController : public CmObject, public IController
{
public:
    UDialogController(const char* templateName = nullptr, UScheme* scheme = nullptr);
    UDialogController(const UDialogController& other);
    ~UDialogController() override = default;

    virtual CmObject* findValue(const char* name, int32_t flags);
    CmObject* findValue(const char* name) override { return findValue(name, 0); }
    virtual void closeDialog(CmObject* value);
    virtual int32_t getDefaultButtonTag() { return 1; }
    CmObject* getObject() override { return this; }

    void createDialog(int32_t style, const char* title);
    UModalDialog* getDialog() const { return dialog; }
    const char* getTemplateName() const { return templateName; }
    static UControl* findControl(UView* view, int32_t tag);

    CM_DECLARE_CLASS(UDialogController, CmObject)

protected:
    const char* templateName = nullptr;
    UModalDialog* dialog = nullptr;
    UScheme* scheme = nullptr;
};
