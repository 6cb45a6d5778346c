#pragma once
#include "framework/base/cmarray.h"
#include "framework/core/fcontroller.h"
#include "framework/editor/gtreeinformer.h"

#include <cstdint>

class PAliasPort;
class PPort;
class UColumnList;

// One missing port and the real port it is to be mapped to.
class PPortMapping : public CmObject
{
    CM_DECLARE_IDENTITY(PPortMapping, CmObject)
public:
    // Holds a reference on the alias; the target is not held.
    explicit PPortMapping(PAliasPort* alias);
    PPortMapping(const PPortMapping& other);
    ~PPortMapping() override;
    PPortMapping* clone() const override { return new PPortMapping(*this); }

    PAliasPort* getAlias() const { return alias; }
    PPort* getTarget() const { return target; }
    void setTarget(PPort* port) { target = port; }
    bool isMapAlways() const { return mapAlways; }
    void setMapAlways(bool on) { mapAlways = on; }

private:
    PAliasPort* alias;
    PPort* target = nullptr;
    uint8_t mapAlways = 0;
};

// The controller of the missing-ports dialog: one mapping per alias port,
// applied when the dialog is.
class PAliasPortController : public FController
{
    CM_DECLARE_IDENTITY(PAliasPortController, FController)
public:
    // Keeps the alias ports of the container, sorted by direction, type and subtype.
    explicit PAliasPortController(const CmContainer& ports);
    PAliasPortController(const PAliasPortController& other);
    PAliasPortController* clone() const override { return new PAliasPortController(*this); }

    CmObject* findValue(const char*) override { return nullptr; }
    // "Mappings": the tree of the mappings.
    UView* createControl(FViewNode* node, CmObject* description) override;
    // "modal apply" applies the mappings.
    int32_t receiveMessage(FMessage* message) override;

    // Moves each mapped alias's connections to its target; remembered ones
    // go into the registry's mappings.
    void applyMappings();
    int32_t countMappings() const { return mappings.getCount(); }
    PPortMapping* getMapping(int32_t index) const { return static_cast<PPortMapping*>(mappings.at(index)); }
    const CmArray& getMappings() const { return mappings; }

    // Runs the skin's "MissingPortsDialog", or our own when the skin has none;
    // OK applies the mappings.
    bool runDialog();
    // Our own "MissingPortsDialog": a "Mappings" view and OK and Cancel.
    static const char* const kDialogDescription;

private:
    CmArray mappings { 0, 10 };
};

// The tree of the missing-ports dialog: the controller, its mappings, and
// the ports each alias is connected to, with the I/O, target and "Map
// Always" columns.
class PAliasPortInformer : public GTreeInformer
{
    CM_DECLARE_IDENTITY(PAliasPortInformer, GTreeInformer)
public:
    PAliasPortInformer(GTree* tree, uint32_t flags);
    PAliasPortInformer(const PAliasPortInformer& other) = default;
    PAliasPortInformer* clone() const override { return new PAliasPortInformer(*this); }

    bool getObjectName(CmObject* object, FString& name) override;
    int32_t getObjectIcon(CmObject* object, bool current, UBitmap*& icon) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t row) override;
    // A click in a mapping's target or "Map Always" cell.
    bool editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer, int32_t kind) override;

    // Pops up the ports an alias may be mapped to at the global point; true
    // when the user chose (the target may then be none).
    static bool chooseTarget(PPortMapping* mapping, const FTypes::Point& where);
    static bool toggleMapAlways(PPortMapping* mapping);
};
