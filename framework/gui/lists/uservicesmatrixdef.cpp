#include "framework/gui/lists/uservicesmatrixdef.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/core/fservicemanager.h"
#include "framework/core/utranslator.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <cstring>

namespace {

UServicesMatrixDef::AlertFunction servicesAlertFunction = nullptr;
UServicesMatrixDef::OpenFunction servicesOpenFunction = nullptr;
UServicesMatrixDef::MailFunction servicesMailFunction = nullptr;

bool servicesIsWebAddress(const char* text)
{
    return text && (std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0);
}

bool servicesIsMailAddress(const char* text)
{
    return text && std::strncmp(text, "mailto:", 7) == 0 && text[7];
}

bool servicesIsLink(int32_t column, const char* text)
{
    return (column == kServiceColumnWebsite && servicesIsWebAddress(text))
        || (column == kServiceColumnContact && servicesIsMailAddress(text));
}

UScheme* servicesScheme(UMatrixView* view)
{
    UScheme* scheme = view ? view->getScheme() : nullptr;
    if (!scheme)
        scheme = UScheme::getApplicationScheme();
    return scheme ? scheme : UScheme::getCurrent();
}

} // namespace

UServicesMatrixDef::UServicesMatrixDef()
{
    if (gServiceManager)
        gServiceManager->collectServices(rows);
}

UServicesMatrixDef::~UServicesMatrixDef() = default;

FComponentDescription* UServicesMatrixDef::getRow(int32_t row) const
{
    return static_cast<FComponentDescription*>(rows.at(row));
}

const char* UServicesMatrixDef::getCellText(int32_t column, int32_t row) const
{
    FComponentDescription* d = getRow(row);
    return d ? getServicesColumnText(d, column) : nullptr;
}

bool UServicesMatrixDef::isChecked(int32_t row) const
{
    FComponentDescription* d = getRow(row);
    return d && d->active;
}

void UServicesMatrixDef::setAlertFunction(AlertFunction function)
{
    servicesAlertFunction = function;
}

void UServicesMatrixDef::setLinkFunctions(OpenFunction open, MailFunction mail)
{
    servicesOpenFunction = open;
    servicesMailFunction = mail;
}

int32_t UServicesMatrixDef::clickCell(int32_t column, int32_t row)
{
    FComponentDescription* d = getRow(row);
    if (d && (column == kServiceColumnWebsite || column == kServiceColumnContact)) {
        const char* address = getServicesColumnText(d, column);
        if (!servicesIsLink(column, address))
            return 0;
        if (column == kServiceColumnWebsite && servicesOpenFunction)
            servicesOpenFunction(address);
        else if (column == kServiceColumnContact && servicesMailFunction)
            servicesMailFunction(address, d->getName());
        return 0;
    }
    if (!d || column != kServiceColumnActive || !gServiceManager)
        return 0;
    bool wasOn = d->active;
    d->active = !wasOn;
    if (wasOn) {
        if (!gServiceManager->deactivateService(d->classId))
            d->active = true;
    } else if (!gServiceManager->activateService(d->classId)) {
        if (servicesAlertFunction)
            servicesAlertFunction(translateLiteral(kFailedMessage));
        d->active = false;
    }
    gServiceManager->saveAvailability();
    if (view)
        view->redrawRow(row);
    return 0;
}

int32_t UServicesMatrixDef::hoverCursor(int32_t column, int32_t row) const
{
    return servicesIsLink(column, getCellText(column, row)) ? kLinkCursor : -1;
}

void UServicesMatrixDef::setView(UMatrixView* v)
{
    if (v)
        v->setRowCount(getRowCount());
    UMatrixDef::setView(v);
}

bool UServicesMatrixDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    FComponentDescription* d = getRow(row);
    if (!d)
        return false;
    UScheme* scheme = servicesScheme(view);
    if (column == kServiceColumnActive) {
        const int32_t side = std::min(rect.getHeight() - 4, 12);
        const int32_t x = rect.left + (rect.getWidth() - side) / 2, y = rect.top + (rect.getHeight() - side) / 2;
        FTypes::Rect box(x, y, x + side, y + side);
        if (auto* drawPort = dynamic_cast<UDrawPort*>(&port)) {
            scheme->drawCheckBox(*drawPort, box, d->active, port.getFont().getColor(), true);
        } else {
            port.setPen(UPen(port.getFont().getColor()));
            port.frameRect(box);
            if (d->active)
                port.fillRect(FTypes::Rect(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3));
        }
        return true;
    }
    const char* text = getServicesColumnText(d, column);
    if (servicesIsLink(column, text)) {
        UFont link(port.getFont());
        link.setStyle(int16_t(link.getStyle() | 4));
        if (!(view && view->isSelected(row)))
            link.setColor(scheme->getColor(35));
        port.setFont(link);
        text += column == kServiceColumnWebsite && std::strncmp(text, "http://", 7) == 0 ? 7
                : column == kServiceColumnContact                                      ? 7
                                                                                       : 0;
    }
    port.drawStringInRect(text, rect, 1, 2);
    return true;
}

bool UServicesMatrixDef::onCellClick(const FTypes::Rect&, int32_t column, int32_t row, bool)
{
    clickCell(column, row);
    return false;
}

bool UServicesMatrixDef::onMouseOverCell(int32_t column, int32_t row)
{
    if (view && view->getClient())
        view->getClient()->setCursor(hoverCursor(column, row));
    return true;
}

UView* newServicesView(UView* parent)
{
    auto* def = new UServicesMatrixDef;
    if (def->getRowCount() == 0) {
        def->release();
        return nullptr;
    }
    UScheme* scheme = UScheme::getApplicationScheme();
    if (!scheme)
        scheme = UScheme::getCurrent();
    auto* columns = new UColumnList(3);
    for (int32_t c = 0; c < kServiceColumnCount; ++c) {
        const char* title = getServicesColumnTitle(c);
        int32_t width = 0;
        if (c == kServiceColumnActive) {
            width = scheme->getFont(4).getStringWidth(translateLiteral(title)) + 8;
        } else {
            for (int32_t r = 0; r < def->getRowCount(); ++r)
                width = std::max(width, scheme->getFont(9).getStringWidth(def->getCellText(c, r)));
            width += 8;
        }
        columns->addColumn(width, title, -1, 0);
    }
    const FTypes::Rect frame = parent ? FTypes::Rect(0, 0, parent->getWidth(), parent->getHeight())
                                      : FTypes::Rect(0, 0, 400, 200);
    auto* view = new UMatrixView(frame, 0x6001B, def, columns, 16, 0);
    view->setAttachment(UView::kAttachMask);
    if (parent)
        parent->addView(view);
    return view;
}
