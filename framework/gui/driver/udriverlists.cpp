// Scenes of tables: a long table in a window, whose log counts what the
// table asked of its definition, and the services table.
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fservicemanager.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverwindows.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/uservicesmatrixdef.h"
#include "framework/gui/views/uwindow.h"

#include <string>

namespace {

// Paints even rows light and odd rows dark grey, and counts.
class UDriverListsCountingDef : public UMatrixDef
{
public:
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t, int32_t row) override
    {
        if (first < 0)
            first = row;
        last = row;
        ++cells;
        port.setBrush(UBrush(UColor::fromRGB(row % 2 ? 0x606060 : 0xE0E0E0)));
        port.fillRect(rect);
        return true;
    }
    void nextRow() override { ++nexts; }
    int32_t first = -1, last = -1, cells = 0, nexts = 0;
};

// 10,000 rows of 16 pixels in a window as large as the scene, one column,
// no header: the log gives the rows drawn and the steps of the row walk.
const UDriverSceneRegistration driverListsTable("table", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
    UDriverWindowScope scope(d, w, h);
    auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "table", 0);
    window->createPlatformWindow();
    auto* def = new UDriverListsCountingDef;
    def->incRef();
    auto* table = new UMatrixView(FTypes::Rect(0, 0, w, h), UMatrixView::kRowSelection, def, nullptr, -1, 0);
    table->setRowHeight(16);
    window->addView(table);
    table->setRowCount(10000);
    window->show();
    def->first = def->last = -1;
    def->cells = def->nexts = 0;
    window->drawEvent(FTypes::Rect(0, 0, w, h));
    log.line("rows " + std::to_string(table->getRowCount()) + " height " + std::to_string(table->getRowHeight()));
    log.line("drawCell " + std::to_string(def->cells) + " first " + std::to_string(def->first) + " last "
             + std::to_string(def->last));
    log.line("nextRow " + std::to_string(def->nexts));
    scope.capture(window);
    window->close();
    def->release();
});

CmObject* udriverListsService(CmObject*, FComponentDescription*)
{
    return new CmObject;
}

// Two services, the first one on, in a table as large as the scene.
const UDriverSceneRegistration driverListsServices("servicestable",
                                                   [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
    UDriverWindowScope scope(d, w, h);
    FComponentRegistry* before = gComponentRegistry;
    auto* registry = new FComponentRegistry;
    const FUID first { 7, 0, 0, 1 }, second { 7, 0, 0, 2 };
    registry->registerComponent("Service", "Metronome", 1, udriverListsService, &first)->active = true;
    registry->registerComponent("Service", "Recorder", 1, udriverListsService, &second)->active = false;
    createServiceManager();
    auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "services", 0);
    window->createPlatformWindow();
    auto* table = static_cast<UMatrixView*>(newServicesView(window));
    window->show();
    window->drawEvent(FTypes::Rect(0, 0, w, h));
    if (table) {
        log.line("rows " + std::to_string(table->getRowCount()) + " height " + std::to_string(table->getRowHeight()));
        auto* def = static_cast<UServicesMatrixDef*>(table->getDefinition());
        for (int32_t r = 0; r < def->getRowCount(); ++r)
            log.line(std::string("row ") + def->getCellText(kServiceColumnName, r) + " " + (def->isChecked(r) ? "on" : "off"));
        UColumnList* columns = table->getColumnList();
        int32_t x = 0;
        for (int32_t i = 0; i < columns->getVisibleCount(); ++i) {
            UColumn* c = columns->getVisibleColumn(i);
            log.line(std::string("column ") + c->name.text() + " " + std::to_string(x) + " " + std::to_string(c->width));
            x += c->width;
        }
        FTypes::Point origin;
        table->getClient()->localToWindow(origin);
        log.line("cells at " + std::to_string(origin.x) + " " + std::to_string(origin.y));
    }
    scope.capture(window);
    window->close();
    releaseServiceManager();
    delete registry;
    gComponentRegistry = before;
});

} // namespace
