/*
 * Lets the user put existing ports in the place of missing ones. The controller wraps the alias
 * ports it is given in mappings and runs a dialog, for which createControl builds a tree with the
 * controller as its object. The informer supplies that tree's rows, texts and cells, and turns
 * clicks into changes of the same mapping objects the controller owns. Connections stay as they
 * are while the user chooses; applyMappings moves them when the apply message arrives.
 */
#include "player/devices/paliasmapping.h"

#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/description/fviewnode.h"
#include "player/devices/paliasport.h"
#include "player/devices/pdevice.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pportsorter.h"
#include "player/devices/pportvalue.h"

#include <cstring>

namespace {

const char* aliasText(const char* english)
{
    return translateLiteral(english);
}

bool aliasIsAudio(PAliasPort* alias)
{
    const char* type = alias ? alias->getType() : nullptr;
    return type && strcmp(type, "audio") == 0;
}

} // namespace

PPortMapping::PPortMapping(PAliasPort* alias)
    : alias(alias)
{
    if (alias)
        alias->incRef();
}

PPortMapping::PPortMapping(const PPortMapping& other)
    : CmObject(other)
    , alias(other.alias)
    , target(other.target)
    , mapAlways(other.mapAlways)
{
    if (alias)
        alias->incRef();
}

PPortMapping::~PPortMapping()
{
    if (alias)
        alias->decRef();
}

PAliasPortController::PAliasPortController(const CmContainer& ports)
{
    mappings.ownership = CmContainer::kTakesOver;
    PSortedPortList<PStdPortSorterComparer> sorted;
    // Objects that are no alias ports are passed over. Sorting comes before wrapping because the
    // order of the mappings is the order in which the informer lists the rows.
    for (int32_t i = 0; i < ports.getCount(); ++i)
        if (auto* alias = cmCast<PAliasPort>(ports.at(i)))
            sorted.addPort(alias);
    for (int32_t i = 0; i < sorted.getCount(); ++i)
        mappings.add(new PPortMapping(static_cast<PAliasPort*>(sorted.portAt(i))));
}

PAliasPortController::PAliasPortController(const PAliasPortController& other)
    : FController(other)
{
    mappings.ownership = CmContainer::kTakesOver;
    // The mappings are copied one by one, so choices made through a clone do not reach the
    // original's mappings.
    for (int32_t i = 0; i < other.countMappings(); ++i)
        mappings.add(new PPortMapping(*other.getMapping(i)));
}

// The names are looked up by code, "MissingPortsDialog" by runDialog and "Mappings" by
// createControl, so they change together. The view's width of 515 is the sum of the informer's
// columns, 250 + 35 + 150 + 80.
const char* const PAliasPortController::kDialogDescription =
    "<template name=\"MissingPortsDialog\" title=\"Missing Ports\"><col><decor style=\"dialogframe\"><col>"
    "<label title=\"Some ports of the setup are missing. Choose the ports to use in their place.\"/>"
    "<view name=\"Mappings\" size=\"0,0,515,200\"/></col></decor><align style=\"right\" attach=\"all\"><row "
    "attach=\"bottom left right\" margin=\"0\"><button name=\"ok\" title=\"OK\" attach=\"right\"/><button "
    "name=\"cancel\" title=\"Cancel\" attach=\"right\"/></row></align></col></template>";

UView* PAliasPortController::createControl(FViewNode* node, CmObject*)
{
    if (!node || !node->getName() || strcmp(node->getName(), "Mappings") != 0)
        return nullptr;
    // The controller goes in as the tree's object, which is why the informer's methods test for
    // PAliasPortController. A local reference is dropped only after the next object has been given
    // the pointer.
    auto* tree = new GTree(aliasText("Missing Ports"), this, 0);
    auto* informer = new PAliasPortInformer(tree, 3);
    tree->release();
    auto* view = new GTreeView(node->getRect(), informer, 6, 19, 16);
    informer->release();
    return view;
}

bool PAliasPortController::runDialog()
{
    constexpr int32_t kDialogStyle = 0x2001;
    UIDescription* skin = UIWizard::getCurrentDescription();
    if (skin && skin->findTemplate("MissingPortsDialog"))
        return UModalDialog::runTemplate("MissingPortsDialog", this, kDialogStyle, nullptr, nullptr, nullptr,
                                         nullptr);
    auto* wizard = new UIWizard;
    bool ran = false;
    if (UIDescription* d = wizard->parseText(kDialogDescription, int32_t(strlen(kDialogDescription)), true)) {
        d->resolveTemplates();
        wizard->setDescription(d);
        d->release();
        ran = wizard->runTemplateDialog("MissingPortsDialog", this, kDialogStyle, nullptr, -1);
    }
    wizard->release();
    return ran;
}

int32_t PAliasPortController::receiveMessage(FMessage* message)
{
    // Other messages change nothing here, so a dialog that closes without the apply message leaves
    // the connections as they were.
    if (message && message->isName("modal apply")) {
        applyMappings();
        return 1;
    }
    return 0;
}

void PAliasPortController::applyMappings()
{
    for (int32_t i = 0; i < countMappings(); ++i) {
        PPortMapping* mapping = getMapping(i);
        PPort* target = mapping->getTarget();
        PAliasPort* alias = mapping->getAlias();
        // Rows left unmapped keep their alias and its connections. A target is a bare pointer, so
        // the chosen port must still exist when this runs.
        if (!target || !alias)
            continue;
        target->takeOverConnections(alias);
        if (!mapping->isMapAlways() || !gPortRegistry)
            continue;
        FTypes::String from, to;
        // A mapping is remembered as a pair of ID texts, alias first. If either ID is missing or
        // empty, the connections have moved but nothing is remembered.
        if (alias->getID(from) && target->getID(to) && !from.isEmpty() && !to.isEmpty())
            gPortRegistry->addMapping(from.text(), to.text());
    }
}

PAliasPortInformer::PAliasPortInformer(GTree* tree, uint32_t flags)
    : GTreeInformer(tree, flags)
{
}

bool PAliasPortInformer::getObjectName(CmObject* object, FString& name)
{
    if (cmCast<PAliasPortController>(object)) {
        name = aliasText("Missing Ports");
        return true;
    }
    if (auto* mapping = cmCast<PPortMapping>(object)) {
        PAliasPort* alias = mapping->getAlias();
        if (!alias)
            return false;
        // The user's name wins over the system's. An audio alias "Left" of device "Card" reads
        // "Card - Left", while a MIDI alias reads just "Left".
        FString own = alias->getUserName().isEmpty() ? alias->getSystemName() : alias->getUserName();
        FTypes::String device;
        if (aliasIsAudio(alias) && alias->getDeviceName(device) && !device.isEmpty()) {
            name = device.text();
            name.append(" - ");
            name.append(own.text());
        } else {
            name = own;
        }
        return true;
    }
    if (auto* port = cmCast<PPort>(object)) {
        // The ports below a mapping are the alias's connections. One owned by a device node shows
        // the title of its device, the others their own display name.
        if (auto* owner = cmCast<PDeviceNode>(port->getOwner())) {
            if (PDevice* device = owner->getDevice()) {
                name = device->getDeviceFace()->getTitleText();
                return true;
            }
        }
        FTypes::String text;
        port->getDisplayName(text);
        name = text.text();
        return true;
    }
    return GTreeInformer::getObjectName(object, name);
}

int32_t PAliasPortInformer::getObjectIcon(CmObject* object, bool current, UBitmap*& icon)
{
    if (auto* mapping = cmCast<PPortMapping>(object)) {
        const char* type = mapping->getAlias() ? mapping->getAlias()->getType() : nullptr;
        const char* bitmap = nullptr;
        if (type && strcmp(type, "audio") == 0)
            bitmap = "bmAudioTrack";
        else if (type && strcmp(type, "midi") == 0)
            bitmap = "bmMidiTrack";
        UIDescription* skin = UIWizard::getCurrentDescription();
        icon = bitmap && skin ? skin->getBitmap(bitmap) : nullptr;
        return icon ? 1 : -1;
    }
    return GTreeInformer::getObjectIcon(object, current, icon);
}

int32_t PAliasPortInformer::hasChildren(CmObject* object, bool foldersOnly)
{
    if (cmCast<PAliasPortController>(object))
        return 1;
    // The number of connections serves as the answer, matching what getChildObjects lists; a
    // mapping does not count as a folder's parent, so a query for folders gets 0.
    if (auto* mapping = cmCast<PPortMapping>(object))
        return mapping->getAlias() && !foldersOnly ? mapping->getAlias()->getConnectionCount() : 0;
    return 0;
}

bool PAliasPortInformer::getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags)
{
    resultFlags = 0;
    // The list gets the controller's own mappings, so an edit through a tree entry changes what
    // applyMappings will read.
    if (auto* controller = cmCast<PAliasPortController>(object)) {
        for (int32_t i = 0; i < controller->countMappings(); ++i)
            list.add(controller->getMapping(i));
        return true;
    }
    if (auto* mapping = cmCast<PPortMapping>(object)) {
        PAliasPort* alias = mapping->getAlias();
        for (int32_t i = 0; alias && i < alias->getConnectionCount(); ++i)
            list.add(alias->getConnection(i));
        return true;
    }
    return false;
}

bool PAliasPortInformer::describeColumns(CmObject*, UColumnList& columns, bool forFolder)
{
    if (forFolder)
        return false;
    struct ColumnRow
    {
        const char* title;
        int32_t width;
        int32_t minWidth;
    };
    // The order fixes the column numbers that drawCell and editCell test: 0 for the name, 1 for
    // "I/O", 2 for "Mapped Ports", 3 for "Map Always".
    static const ColumnRow rows[] = {
        { "Missing Ports", 250, -1 },
        { "I/O", 35, 30 },
        { "Mapped Ports", 150, -1 },
        { "Map Always", 80, -1 },
    };
    for (const ColumnRow& row : rows)
        columns.addColumn(row.width, aliasText(row.title), row.minWidth);
    return true;
}

bool PAliasPortInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column,
                                  int32_t row)
{
    auto* mapping = entry ? cmCast<PPortMapping>(entry->getObject()) : nullptr;
    if (!mapping || column < 1 || column > 3)
        return GTreeInformer::drawCell(entry, port, r, column, row);
    PAliasPort* alias = mapping->getAlias();
    if (alias) {
        UColor color;
        UIDescription* skin = UIWizard::getCurrentDescription();
        // An alias that is an output is shown as "In" in the input colour; the text of column 1
        // makes the same choice, so the two belong together.
        if (skin && skin->getColor(alias->isOutput() ? "inputPortColor" : "outputPortColor", color)) {
            port.setBrush(UBrush(color));
            port.fillRect(r);
        }
    }
    const int32_t flags = UDrawDevice::kAlignLeft;
    if (column == 1) {
        port.setFont(getEntryFont());
        port.drawStringInRect(alias && alias->isOutput() ? aliasText("In") : aliasText("Out"), r, flags, 0);
    } else if (column == 2) {
        if (PPort* target = mapping->getTarget()) {
            FTypes::String name;
            target->getDisplayName(name);
            port.setFont(getEntryFont());
            port.drawStringInRect(name.text(), r, flags, 0);
        } else {
            UFont dimmed = getEntryFont();
            dimmed.setColor(UColor(12));
            port.setFont(dimmed);
            port.drawStringInRect(aliasText("Unmapped"), r, flags, 0);
        }
    } else if (column == 3 && mapping->getTarget()) {
        // The box appears only with a target, as toggleMapAlways refuses without one. The flag
        // itself survives a change to no target: it is then hidden and not applied, and shows
        // again once a port is chosen.
        if (UScheme* scheme = UScheme::getCurrent())
            scheme->drawCheckBox(port, r, mapping->isMapAlways(), UColor(18), r.getHeight() - 3);
    }
    return true;
}

bool PAliasPortInformer::chooseTarget(PPortMapping* mapping, const FTypes::Point& where)
{
    PAliasPort* alias = mapping ? mapping->getAlias() : nullptr;
    if (!alias)
        return false;
    PPortQuery query(alias->isOutput() ? PPortQuery::kOutputs : PPortQuery::kInputs, alias->getType());
    // A device is never offered its own ports for what it feeds or is fed by.
    for (int32_t i = 0; i < alias->getConnectionCount(); ++i) {
        PPort* peer = alias->getConnection(i);
        auto* device = peer ? cmCast<PDevice>(peer->getOwner()) : nullptr;
        if (!device)
            continue;
        // If the alias is connected to an input of a device, that device's outputs go into the
        // query's list, since choosing one would connect the device to itself; for a peer that is
        // an output it is the inputs.
        bool peerIsInput = !peer->isOutput();
        int32_t n = peerIsInput ? device->countOutputs() : device->countInputs();
        for (int32_t k = 0; k < n; ++k)
            if (PPort* own = peerIsInput ? device->getOutput(k) : device->getInput(k))
                query.addPort(own);
    }
    // The value is given the address of the local query, so it is released before the function
    // returns.
    auto* value = new PPortValue(nullptr, &query);
    if (mapping->getTarget())
        value->selectPort(mapping->getTarget());
    value->rebuildMenu();
    bool chosen = UOptionMenu::popupValueMenu(where, value, false, false) >= 0;
    // The value carries a runtime ID. If the lookup gives no port, or there is no registry, the
    // target becomes null and the cell reads "Unmapped"; that still counts as a choice, so the
    // entry is updated.
    if (chosen)
        mapping->setTarget(gPortRegistry ? gPortRegistry->findPortByRuntimeID(value->getValue()) : nullptr);
    value->clearMenu();
    value->release();
    return chosen;
}

bool PAliasPortInformer::toggleMapAlways(PPortMapping* mapping)
{
    if (!mapping || !mapping->getTarget())
        return false;
    mapping->setMapAlways(!mapping->isMapAlways());
    return true;
}

bool PAliasPortInformer::editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject*, int32_t kind)
{
    auto* mapping = entry ? cmCast<PPortMapping>(entry->getObject()) : nullptr;
    // A kind that contains 2 or 4 is refused: 1 goes through, while 2, 3 and 6 do not.
    if (!mapping || (kind & (2 | 4)))
        return false;
    bool changed = false;
    if (column == 2) {
        // The cell's bottom-left corner on the screen comes from the viewer's
        // rectangle, which is in its window; the informer gets it as given.
        changed = chooseTarget(mapping, FTypes::Point(r.left, r.bottom));
    } else if (column == 3) {
        changed = toggleMapAlways(mapping);
    }
    if (changed)
        updateEntry(entry, true, false);
    return changed;
}
