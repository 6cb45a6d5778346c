/*
 * Builds the MIDI port table and resets port names and visibility. Both jobs use makeQuery, so a
 * reset reaches exactly the kind of ports the table lists, hidden ones included.
 */
#include "player/app/pmidiportsetupdevice.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/views/uscheme.h"
#include "player/app/pmidisetupview.h"
#include "player/devices/pportregistry.h"

PMidiPortSetupDevice::PMidiPortSetupDevice()
    : PDevice("MidiPort", translateLiteral("MIDI Port Setup"))
{
}

PPortQuery PMidiPortSetupDevice::makeQuery()
{
    PPortQuery query(PPortQuery::kAnyDirection, "midi");
    query.acceptSubtype("system");
    query.visibility = PPortQuery::kAnyVisibility;
    return query;
}

CmObject* PMidiPortSetupDevice::createView(int32_t kind)
{
    if (kind != 100)
        return nullptr;
    UColumnList* columns = PPortSetupDef::makeColumns();
    // Hidden before the widths are added up, so that the column takes no room in the view.
    if (UColumn* deviceColumn = columns->findColumn(0))
        deviceColumn->setFlag(UColumn::kVisible, false);
    columns->addColumn(70, "In 'All Inputs'", 50);
    int32_t width = 0;
    for (int32_t i = 0; i < columns->getCount(); i++)
        if (UColumn* c = columns->getColumnAt(i); c && c->isVisible())
            width += c->width;
    // Adds a scheme metric to the column widths; without a scheme only the fixed 4 is added.
    UScheme* scheme = UScheme::getCurrent();
    width += (scheme ? scheme->getMetric(6) : 0) + 4;
    auto* container = new UView(FTypes::Rect(0, 0, width, 350));
    auto* def = new PMidiPortMatrixDef(makeQuery());
    // Has the container's size and is attached to it, so the table fills the view.
    auto* matrix = new UMatrixView(FTypes::Rect(0, 0, width, 350), 0xE001B, def, columns, 16, 0);
    matrix->setAttachment(int16_t(UView::kAttachMask));
    container->addView(matrix);
    return container;
}

bool PMidiPortSetupDevice::resetPorts()
{
    int32_t answer = UAlert::show(translateLiteral("This will reset all port names and make all ports visible!"),
                                  translateLiteral("Reset"), translateLiteral("Cancel"));
    // Any answer but the first button, "Reset", leaves the ports as they are. True is returned in
    // either case.
    if (answer != 1 || !gPortRegistry)
        return true;
    CmArray ports;
    gPortRegistry->findPorts(makeQuery(), ports);
    for (int32_t i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        // Hidden ports are found too, because the query accepts any visibility.
        port->setVisible(true);
        port->setUserName("");
    }
    return true;
}

UBitmap* PMidiPortSetupDevice::getIcon()
{
    return nullptr;
}
