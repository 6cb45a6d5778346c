/*
 * Checks the table definition that lists the registered services, one to a row, and acts on clicks
 * in its cells. The tests create the service manager first, since the table gets its rows through
 * it. A click in the active column starts or stops a service, while the website and contact cells
 * call installed functions. Those functions are static and shared by the tables, so a test that
 * installs them sets them back to null before it ends.
 */
#include "framework/core/tests/modules_service_support.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/uservicesmatrixdef.h"

#include <string>
#include <vector>

namespace {

using ServicesTable = ServiceRegistryTest;

TEST_F(ServicesTable, TheTableListsServicesAndSwitchesThemWithTheCheckBox)
{
    std::vector<std::string> alerts;
    // The function passed below captures nothing, so it reaches the local vector through a static
    // pointer.
    static std::vector<std::string>* alertSink = &alerts;
    UServicesMatrixDef::setAlertFunction([](const char* m) { alertSink->push_back(m); });
    FServiceManager* manager = createServiceManager();
    UServicesMatrixDef table;
    ASSERT_EQ(table.getRowCount(), 4);
    EXPECT_STREQ(table.getCellText(kServiceColumnName, 0), "Alpha");
    EXPECT_STREQ(table.getCellText(kServiceColumnVendor, 0), "Korvelund");
    EXPECT_STREQ(table.getCellText(kServiceColumnFile, 0), "");
    EXPECT_EQ(std::string(table.getCellText(kServiceColumnPath, 0)), contents);
    EXPECT_STREQ(table.getCellText(kServiceColumnActive, 0), "");
    // An unknown column gives an empty text, while a row past the end gives null: with 4 rows, 4
    // is the first such row.
    EXPECT_STREQ(table.getCellText(42, 0), "");
    EXPECT_EQ(table.getCellText(kServiceColumnName, 4), nullptr);
    EXPECT_STREQ(getServicesColumnTitle(kServiceColumnContact), "Contact");
    EXPECT_STREQ(getServicesColumnTitle(8), "");

    // Off: the service stops and the choice is remembered.
    ASSERT_TRUE(manager->activateService(alpha));
    EXPECT_TRUE(table.isChecked(0));
    // The click turns the present state around, so the same call stops the service here and starts
    // it further down.
    table.clickCell(kServiceColumnActive, 0);
    EXPECT_FALSE(table.isChecked(0));
    EXPECT_EQ(manager->getService(alpha), nullptr);
    // Starts at -1, so the 0 checked below can only have been read from the pool.
    int32_t value = -1;
    EXPECT_TRUE(gDefaultPool->getInt("Components\\Category Service\\Available", "Alpha", value));
    EXPECT_EQ(value, 0);
    // On again.
    table.clickCell(kServiceColumnActive, 0);
    EXPECT_TRUE(table.isChecked(0));
    EXPECT_NE(manager->getService(alpha), nullptr);
    // A service that cannot start: the user is told and the box stays empty.
    registry->findDescription(failing)->active = false;
    int32_t failingRow = 1;
    ASSERT_STREQ(table.getCellText(kServiceColumnName, failingRow), "Failing One");
    table.clickCell(kServiceColumnActive, failingRow);
    EXPECT_FALSE(table.isChecked(failingRow));
    EXPECT_EQ(alerts, (std::vector<std::string> { "The Component failed to initialize!" }));
    // Other columns do nothing.
    EXPECT_EQ(table.clickCell(kServiceColumnName, 0), 0);
    EXPECT_TRUE(table.isChecked(0));
    // The function writes to a local vector and must not stay installed beyond this test.
    UServicesMatrixDef::setAlertFunction(nullptr);
}


TEST_F(ServicesTable, TheWebsiteCellOpensItsAddressAndTheContactCellStartsAMailAboutTheComponent)
{
    static std::vector<std::string> opened;
    // The vector is static and would keep its entries if the test ran again in the same process.
    opened.clear();
    UServicesMatrixDef::setLinkFunctions([](const char* address) { opened.push_back(std::string("open ") + address); },
                                         [](const char* address, const char* subject) {
                                             opened.push_back(std::string("mail ") + address + " " + subject);
                                         });
    createServiceManager();
    UServicesMatrixDef table;
    ASSERT_STREQ(table.getCellText(kServiceColumnName, 0), "Alpha");
    // The expected addresses are read from the cells, so the functions have to receive just what
    // the table shows.
    const std::string web = table.getCellText(kServiceColumnWebsite, 0);
    const std::string mail = table.getCellText(kServiceColumnContact, 0);
    ASSERT_EQ(table.hoverCursor(kServiceColumnWebsite, 0), UServicesMatrixDef::kLinkCursor);
    ASSERT_EQ(table.hoverCursor(kServiceColumnContact, 0), UServicesMatrixDef::kLinkCursor);
    EXPECT_EQ(table.clickCell(kServiceColumnWebsite, 0), 0);
    EXPECT_EQ(table.clickCell(kServiceColumnContact, 0), 0);
    // Neither another column nor a row outside the list opens anything.
    table.clickCell(kServiceColumnVendor, 0);
    table.clickCell(kServiceColumnWebsite, 9);
    // Two entries in click order and none from the clicks after them. The mail also carries the
    // service's name as its subject.
    EXPECT_EQ(opened, (std::vector<std::string> { "open " + web, "mail " + mail + " Alpha" }));
    EXPECT_TRUE(table.isChecked(0)) << "a link leaves the service as it was";
    UServicesMatrixDef::setLinkFunctions(nullptr, nullptr);
    table.clickCell(kServiceColumnWebsite, 0);
    EXPECT_EQ(opened.size(), 2u) << "nothing installed, nothing opened";
}

TEST_F(ServicesTable, TheTableSetsItsViewsRowsAndShowsLinks)
{
    createServiceManager();
    // Created with new because the view takes over this reference; releasing the view is enough,
    // and the test must not release def.
    auto* def = new UServicesMatrixDef;
    ASSERT_EQ(def->getRowCount(), 4);
    auto* view = new UMatrixView(FTypes::Rect(0, 0, 400, 200), 0x6001B, def, nullptr, 16, 0);
    EXPECT_EQ(view->getRowCount(), 4) << "attaching tells the view its rows";
    // -1 means no special cursor, for a column without links as well as for a row outside the
    // list.
    EXPECT_EQ(def->hoverCursor(kServiceColumnName, 0), -1);
    EXPECT_EQ(def->hoverCursor(kServiceColumnWebsite, 9), -1);
    view->release();
}

TEST_F(ServicesTable, WithoutServicesThereIsNoTable)
{
    // No service manager was created in this test, so there is nothing to list and no view is
    // built.
    EXPECT_EQ(newServicesView(nullptr), nullptr);
}

} // namespace
