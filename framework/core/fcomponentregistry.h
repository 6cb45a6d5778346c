#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/fmodule.h"
#include "framework/core/icomponentfactory.h"

#include <cstdint>

class FComponentDescription;
class FNPath;

// Makes a new instance of a built-in component (one reference for the caller).
using FComponentCreateFunction = CmObject* (*)(CmObject* argument, FComponentDescription* description);
// Makes a view for an object, or null.
using FViewCreateFunction = CmObject* (*)(CmObject* object, CmObject* argument);
// Wraps a new module-component instance, or answers null.
using FPluginWrapFunction = CmObject* (*)(CmObject* instance, FComponentDescription* description);

// One component class: built into the program or offered by a module.
// Ordered by category, then name. Main thread.
class FComponentDescription : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FComponentDescription, CmObject)
public:
    // Any number of instances.
    static constexpr int32_t kManyInstances = 0x7FFFFFFF;

    FComponentDescription() = default;
    FComponentDescription(const FComponentDescription& other) = default;

    int32_t compare(const CmObject* other) const override;

    virtual const char* getName() const { return name.text(); }
    virtual void setName(const char* text) { name = text ? text : ""; }
    virtual const char* getCategory() const { return category.text(); }
    virtual const FUID& getClassId() const { return classId; }
    virtual int32_t getCardinality() const { return cardinality; }
    virtual const char* getVendor() const;
    virtual const char* getWebAddress() const;
    virtual const char* getMailAddress() const;
    virtual void getModuleName(FString& out) const;
    // The application's Contents folder for a built-in component.
    virtual void getModulePath(FNPath& out) const;
    // A new instance (one reference for the caller), or null; a success
    // marks the component active.
    virtual CmObject* createComponent(CmObject* argument);

    uint32_t classFlags = 0;
    FString subCategories;
    FString version;
    FString sdkVersion;
    FString subPath;
    FComponentCreateFunction createFunction = nullptr;
    int32_t cardinality = kManyInstances;
    FString name;
    FString category;
    FUID classId;
    int32_t number = -1;
    bool active = true;
};

// A class of a component module.
class FPluginComponent : public FComponentDescription
{
    CM_DECLARE_CLASS_UNREGISTERED(FPluginComponent, FComponentDescription)
public:
    explicit FPluginComponent(FModule* module = nullptr);
    // A copy holds its own module path.
    FPluginComponent(const FPluginComponent& other);
    FPluginComponent& operator=(const FPluginComponent&) = delete;
    ~FPluginComponent() override;

    const char* getVendor() const override;
    const char* getWebAddress() const override;
    const char* getMailAddress() const override;
    void getModuleName(FString& out) const override;
    void getModulePath(FNPath& out) const override;
    // Through the module's factory, in a delegating wrapper, then through the
    // plug-in wrappers that apply.
    CmObject* createComponent(CmObject* argument) override;
    // The new instance (one reference for the caller), in a delegating wrapper
    // that keeps the module loaded when wrap is set; null on failure.
    FUnknown* createInstance(bool wrap);

    // Takes a copy.
    void setModulePath(const FNPath* path);
    FModule* getModule() const { return module; }

    FModule* module; // not counted: the module manager owns it
    FNPath* modulePath = nullptr;
    FString classVendor;
};

// A view factory for objects of a class.
class FViewComponent : public CmObject
{
    CM_DECLARE_CLASS(FViewComponent, CmObject)
public:
    FViewComponent() = default;
    FViewComponent(const FViewComponent& other) = default;

    FString title;
    FString objectClass;
    FString viewName;
    FViewCreateFunction createFunction = nullptr;
};

// A wrapper applied to new module-component instances of a category, or of
// instances that answer an interface.
class FPluginWrapper : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FPluginWrapper, CmObject)
public:
    FPluginWrapper() = default;
    FPluginWrapper(const FPluginWrapper& other) = default;

    FString category;
    FUID interfaceId;
    FPluginWrapFunction wrapFunction = nullptr;
};

// Observes the module classes as they are restored from the cache or loaded.
class IPluginInitHook
{
public:
    virtual void classRestored(FModule* module, const ModuleClassDescription& info, int32_t index,
                               FDefaults* cacheGroup)
        = 0;
    virtual void classLoaded(FModule* module, const ModuleClassDescription& info, int32_t index,
                             FDefaults* cacheGroup)
        = 0;

protected:
    ~IPluginInitHook() = default;
};

// The components of the program by category and name, position or class id:
// built-in ones and the classes of the modules in the "Components" folder,
// whose descriptions are cached in the defaults pool per module. Remembers per
// category which components the user switched off. Main thread; a worker may
// create components once the list no longer changes.
class FComponentRegistry : public FModuleManager, public IComponentFactory
{
public:
    // The availability group of a category; the key is the component's name.
    static constexpr const char* kAvailabilityFormat = "Components\\Category %s\\Available";

    // Becomes gComponentRegistry.
    FComponentRegistry();
    // Clears gComponentRegistry when it is this one.
    ~FComponentRegistry() override;

    // The registry is static: counting does nothing.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }

    int32_t countClasses(const char* category) override;
    const char* getClassName(const char* category, int32_t index) override;
    FUnknown* createInstance(const char* category, const char* name) override;
    int32_t releaseInstance(FUnknown* object) override;
    int32_t registerFactory(IModuleFactory* factory, FUnknown* context) override;

    FComponentDescription* findDescription(const char* category, int32_t index) const;
    // The name is compared ignoring case.
    FComponentDescription* findDescription(const char* category, const char* name) const;
    FComponentDescription* findDescription(const FUID& classId) const;
    FComponentDescription* findDescriptionByNumber(const char* category, int32_t number) const;
    // Hands out the next number on first request.
    int32_t getNumber(FComponentDescription* description);
    int32_t getCardinality(const char* category, int32_t index) const;
    const char* getName(const char* category, int32_t index) const;
    const char* getName(const FUID& classId) const;
    bool isActive(const FUID& classId) const;
    // Counts without scanning the modules.
    int32_t countDescriptions(const char* category) const;

    CmObject* createComponent(CmObject* argument, const char* category, int32_t index);
    CmObject* createComponent(CmObject* argument, const char* category, const char* name);
    CmObject* createComponent(CmObject* argument, const FUID& classId);
    // As createComponent; a result not of the class is released and null answered.
    CmObject* createComponentOfClass(const char* className, CmObject* argument, const char* category,
                                     int32_t index);
    CmObject* createComponentOfClass(const char* className, CmObject* argument, const char* category,
                                     const char* name);
    CmObject* createComponentOfClass(const char* className, CmObject* argument, const FUID& classId);
    // A new instance of a module class (one reference for the caller), in a
    // delegating wrapper when wrap is set; null for other classes.
    FUnknown* createInstance(const FUID& classId, bool wrap);

    FComponentDescription* findForObject(CmObject* object, const char* category) const;
    CmObject* createForObject(CmObject* object, const char* category);

    // A built-in component; classId may be null.
    FComponentDescription* registerComponent(const char* category, const char* name, int32_t cardinality,
                                             FComponentCreateFunction create, const FUID* classId = nullptr);
    void registerPluginWrapper(const char* category, FPluginWrapFunction wrap);
    void registerPluginWrapper(const FUID& interfaceId, FPluginWrapFunction wrap);
    // A delegating wrapper of the object, through the first wrapper whose
    // interface the object answers; null when none applies.
    CmObject* wrapObject(FUnknown* object);

    // Writes the active flags of the category into its availability group.
    void saveAvailability(const char* category);

    void registerViewComponent(const char* objectClass, const char* viewName, const char* title,
                               FViewCreateFunction create);
    CmObject* createView(CmObject* object, CmObject* argument, const char* viewName, int32_t index);
    int32_t countViews(CmObject* object, const char* viewName) const;
    const char* getViewTitle(CmObject* object, const char* viewName, int32_t index) const;

    static void addInitHook(IPluginInitHook* hook);
    static void removeInitHook(IPluginInitHook* hook);

    // The "Korvelund/Components" folders of the user's and the system's
    // application data; the number of modules added.
    int32_t scanSharedFolders();

    FModuleBase* createModule(const FPath* path) override;
    bool restoreModule(FDefaults* group, FModuleBase* module) override;
    bool storeModule(FDefaults* group, FModuleBase* module) override;

    const CmLinkedList& getDescriptions() const { return descriptions; }

private:
    // Reads the availability, then inserts the description in order.
    void registerDescription(FComponentDescription* description);
    FPluginComponent* newPluginComponent(FModule* module, const ModuleClassDescription& info) const;

    CmLinkedList descriptions;
    CmLinkedList viewComponents;
};

// The registry of the process; null once it is gone.
extern FComponentRegistry* gComponentRegistry;
