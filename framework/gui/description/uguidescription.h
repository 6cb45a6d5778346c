#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"

#include <vector>

class FController;
class UIWizard;
class UView;

// The description service that components create through the host-class
// registry: it loads a skin or description of its own and builds from its
// templates. Results are 0 for success and 1 for failure unless said.
class IGuiDescription : public FUnknown
{
public:
    // An object that yields an FNPath through the cast query; 2 for another object.
    virtual int32_t loadSkin(FUnknown* path) = 0;
    // A description file among a bundle's resources (null bundle: the program's own).
    virtual int32_t loadDescriptionResource(FUnknown* bundle, const char* fileName) = 0;
    // A resource archive among a bundle's resources.
    virtual int32_t loadSkinResource(FUnknown* bundle, const char* fileName) = 0;
    // Always 0.
    virtual int32_t loadDescriptionText(const char* text) = 0;
    virtual int32_t runDialog(const char* templateName, FUnknown* object) = 0;
    virtual int32_t openDocumentWindow(const char* templateName, FUnknown* object, FUnknown** window) = 0;
    virtual int32_t openPanel(const char* templateName, FUnknown* object, FUnknown** window) = 0;
    virtual int32_t createView(const char* templateName, FUnknown* object, FUnknown** view) = 0;
    // The skin's bitmap of the name, with a reference for the caller.
    virtual int32_t getBitmap(const char* name, FUnknown** bitmap) = 0;

    static constexpr FUID iid { 0x31554188, 0x3023454A, 0xA3CCDDFA, 0xEB024D1B };

protected:
    ~IGuiDescription() = default;
};

class IGuiDescription2 : public IGuiDescription
{
public:
    virtual int32_t createPlugView(const char* templateName, FUnknown* object, FUnknown** plugView) = 0;

    static constexpr FUID iid { 0xE31B24EB, 0x95854378, 0xA66D1827, 0x83280BB5 };

protected:
    ~IGuiDescription2() = default;
};

// What the service needs of the component bridge above it: a controller over
// a component's object (one reference for the caller), and a view lent to a
// component as its plug view (taking over the view's reference). Until the
// bridge is installed, nothing is built.
struct UGuiDescriptionBridge
{
    FController* (*makeController)(FUnknown* object) = nullptr;
    FUnknown* (*lendView)(UView* view) = nullptr;
};

// The service object: a skin builder of its own, made with it. The cast query
// answers that builder without adding a reference. It depends on the windows
// it opened and closes those still open when it goes. Main thread only.
class UGuiDescription : public IGuiDescription2, public CmObject
{
public:
    UGuiDescription();
    UGuiDescription(const UGuiDescription&) = delete;
    UGuiDescription& operator=(const UGuiDescription&) = delete;
    ~UGuiDescription() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    int32_t loadSkin(FUnknown* path) override;
    int32_t loadDescriptionResource(FUnknown* bundle, const char* fileName) override;
    int32_t loadSkinResource(FUnknown* bundle, const char* fileName) override;
    int32_t loadDescriptionText(const char* text) override;
    int32_t runDialog(const char* templateName, FUnknown* object) override;
    int32_t openDocumentWindow(const char* templateName, FUnknown* object, FUnknown** window) override;
    int32_t openPanel(const char* templateName, FUnknown* object, FUnknown** window) override;
    int32_t createView(const char* templateName, FUnknown* object, FUnknown** view) override;
    int32_t getBitmap(const char* name, FUnknown** bitmap) override;
    int32_t createPlugView(const char* templateName, FUnknown* object, FUnknown** plugView) override;

    void update(CmObject* sender, int32_t message) override;

    UIWizard* getWizard() const { return wizard; }

    static void setBridge(const UGuiDescriptionBridge& bridge);

    CM_DECLARE_CLASS_ABSTRACT(UGuiDescription, CmObject)

private:
    // Builds the template into a base view and moves it into a window of
    // the mode (UBaseView's); 1 when nothing was built.
    int32_t openWindow(const char* templateName, FUnknown* object, int32_t mode, FUnknown** window);

    UIWizard* wizard;
    std::vector<CmObject*> windows; // not owned; this depends on each
};
