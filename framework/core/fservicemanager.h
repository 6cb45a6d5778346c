#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/iservice.h"

#include <cstdint>

class FComponentDescription;

// A component category whose components are services, and the context they
// are started with.
class FServiceCategory : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FServiceCategory, CmObject)
public:
    FServiceCategory(const char* name = nullptr, FUnknown* context = nullptr);
    FServiceCategory(const FServiceCategory& other) = default;

    FString name;
    FUnknown* context; // not counted
};

// One running service. Going away, it terminates and releases the service,
// then releases the instance.
class FServicePlug : public CmObject
{
public:
    // Takes over one reference to each.
    FServicePlug(IService* service, CmObject* instance, const FUID& classId);
    FServicePlug(const FServicePlug&) = delete;
    FServicePlug& operator=(const FServicePlug&) = delete;
    ~FServicePlug() override;
    // Running services are not copied.
    CmObject* clone() const override { return nullptr; }

    // Gives up the service without terminating it (it has already agreed to stop).
    void dropService();

    IService* service;
    CmObject* instance;
    FUID classId;
};

// Starts one instance of each allowed component of its categories, keeps it
// running and stops it on request. Main thread.
class FServiceManager : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FServiceManager, CmObject)
public:
    static constexpr const char* kServiceCategory = "Service";

    // One category, "Service", with the default context.
    FServiceManager();
    // The categories; running services stay with the original.
    FServiceManager(const FServiceManager& other);
    ~FServiceManager() override;

    // Replaces the context of an existing category when one is given;
    // otherwise appends the category with the context (or the default one).
    void addCategory(const char* name, FUnknown* context = nullptr);
    // Appends every description of every category, in order (no references).
    void collectServices(CmContainer& list);
    // The active descriptions of every category; a failed start marks the
    // component inactive. The number started.
    int32_t startServices();
    bool startService(FComponentDescription* description, FUnknown* context);
    bool activateService(const FUID& classId);
    bool deactivateService(const FUID& classId);
    // No reference added; null when no such service runs.
    IService* getService(const FUID& classId) const;
    bool stopServices();
    void saveAvailability();

    const CmLinkedList& getCategories() const { return categories; }
    int32_t getRunningCount() const { return running.getCount(); }

    // The context of categories added without one. The application shell
    // names its plug-in context here; null until it does.
    static void setDefaultContext(FUnknown* context);
    static FUnknown* getDefaultContext();

private:
    CmLinkedList categories;
    CmLinkedList running;
};

// Makes gServiceManager when there is none.
FServiceManager* createServiceManager();
// Releases gServiceManager (at exit).
void releaseServiceManager();
extern FServiceManager* gServiceManager;

// Column numbers and titles of the services table.
enum : int32_t {
    kServiceColumnActive = 0,
    kServiceColumnName,
    kServiceColumnVendor,
    kServiceColumnFile,
    kServiceColumnPath,
    kServiceColumnWebsite,
    kServiceColumnContact,
    kServiceColumnVersion,
    kServiceColumnCount,
};
// The title of a column; "" for another number.
const char* getServicesColumnTitle(int32_t column);
// The text of a cell: column 0 has none (it shows a check box). The path text
// lives until the next call.
const char* getServicesColumnText(FComponentDescription* description, int32_t column);
