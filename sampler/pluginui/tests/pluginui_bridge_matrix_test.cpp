// A component's table: a matrix value made by id, filled from the
// component's data source and shown by a "matrix" node of its template.
#include "pluginui_test_component.h"
#include "pluginui_test_support.h"

#include "framework/core/fhostclasses.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/image/png.h"
#include "sampler/pluginui/uplugincontroller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace plugtest;

// The tests lean on these numbers. The name column is index 0 and covers x 0 to 120. The check box
// column is index 1 and covers x 120 to 160. The template is 200 by 100, the size the picture test
// passes to the driver, so a pixel in the picture has the same position as in the template.
const char kMatrixTemplate[] = "<skin><template name=\"t\" size=\"0,0,200,100\">"
                               "<matrix name=\"table\" size=\"0,0,200,100\">"
                               " <columns>"
                               "  <column name=\"name\" title=\"Name\" width=\"120\" style=\"text\"/>"
                               "  <column name=\"on\" title=\"On\" width=\"40\" style=\"checkbox|edit|doubleclick\"/>"
                               " </columns>"
                               "</matrix>"
                               "</template></skin>";

// The component's side: a matrix value made through the host classes, its
// table interface and the rows it fills.
struct MatrixComponent
{
    MatrixComponent()
    {
        ensureHostClasses(UMatrixValue::kHostClassId);
        FUnknown* made = FHostClasses::createInstance(UMatrixValue::kHostClassId);
        void* face = nullptr;
        // A successful query adds a reference of its own, so the one from createInstance is given
        // back and value carries the object from here on.
        if (made && made->queryInterface(IValue::iid, &face) == kResultOk) {
            value = static_cast<IValue*>(face);
            made->release();
        }
        // A second face of the same object with its own reference. It stays null when the first
        // step failed, which is what the scene and the tests check before going on.
        if (value && value->queryInterface(IMatrix::iid, &face) == kResultOk)
            matrix = static_cast<IMatrix*>(face);
        // Rows 0 and 2 are checked and row 1 is not. The picture test compares the boxes of these
        // rows and the click test starts from these states, so a change here changes both.
        source->names = { "Kick", "Snare", "Hat" };
        source->checks = { 1, 0, 1 };
    }
    // Gives back one reference for each face and object held. The wizard is not among them:
    // whoever calls build() releases it, along with the view.
    ~MatrixComponent()
    {
        if (matrix)
            matrix->release();
        if (value)
            value->release();
        source->release();
        controller->release();
    }

    // The controller hands out the matrix value under "table".
    struct Controller : TestController
    {
        // Borrowed from the component, set in build() and not released here.
        IValue* table = nullptr;
        int32_t getValue(const char* name, IValue** out) override
        {
            if (name && std::strcmp(name, "table") == 0) {
                *out = table;
                // Before build() has set the table, the name is known but gives kResultFalse and a
                // null value.
                return table ? kResultOk : kResultFalse;
            }
            return TestController::getValue(name, out);
        }
    };

    // The template built for the component's controller.
    UView* build()
    {
        // Must come before the template is built, as the lookup of "table" hands out this pointer.
        controller->table = value;
        auto* pc = new UPluginController(static_cast<IPlugController*>(controller));
        wizard = new UIWizard;
        wizard->loadDescriptionText(kMatrixTemplate);
        UView* view = wizard->createView("t", pc, nullptr);
        // Gives up only the reference from new. The returned view is used after this point, so it
        // cannot count on this one.
        pc->release();
        return view;
    }

    IValue* value = nullptr;
    IMatrix* matrix = nullptr;
    TestMatrixSource* source = new TestMatrixSource;
    Controller* controller = new Controller;
    // Null until build() runs. Each build() makes a new one, so a second call would drop the
    // pointer to the first.
    UIWizard* wizard = nullptr;
};

// Goes from the value through its definition to the view that shows it. The result is null for
// another kind of value, without a definition, or while no view is attached, so callers check it.
UMatrixView* matrixViewOf(IValue* value)
{
    auto* m = cmCast<UMatrixValue>(value);
    return m && m->getDefinition() ? m->getDefinition()->getView() : nullptr;
}

// The scene the driver draws: the component's table filled with three rows.
void pluginMatrixScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    // Declared first so that it is destroyed last, after the root view and the wizard below have
    // been released.
    MatrixComponent component;
    if (!component.matrix) {
        log.line("no matrix value");
        return;
    }
    component.matrix->setSource(component.source);
    component.matrix->setRowCount(3);
    UView* built = component.build();
    auto* root = new UDriverRootView(&device, width, height);
    // The root view takes the built view over: the scene releases only the root, while the tests
    // without a root release the built view themselves.
    if (built)
        root->addView(built);
    // The picture test finds this line by its exact start, "rows 3 height ", and reads the number
    // after it. Change the wording in both places or in neither.
    if (UMatrixView* view = matrixViewOf(component.value))
        log.line("rows " + std::to_string(view->getRowCount()) + " height " + std::to_string(view->getRowHeight()));
    root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
    root->release();
    component.wizard->release();
}

// Registered while static objects are set up, so the name can be found by the time a test passes
// it after "--scene".
const UDriverSceneRegistration pluginMatrixRegistration("pluginui.matrix", pluginMatrixScene);

// Answers whether the press is a double click as the test says.
class DoubleClickServices : public UWindowServices
{
public:
    bool isDoubleClick() override { return doubleClick; }
    bool doubleClick = false;
};

class PluginBridgeMatrix : public ::testing::Test
{
protected:
    void SetUp() override { pluginuitest::pluginUIHeadless(); }
};

TEST_F(PluginBridgeMatrix, TheComponentsRowsAndCellsShowInTheDriversPicture)
{
    // Without the font there would be no dependable ink to count, so the test is skipped instead
    // of failing.
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::string folder = std::filesystem::temp_directory_path() / ("pluginui-matrix-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Cleanup
    {
        std::string folder;
        // A destructor also runs when a failed ASSERT leaves the test early. Setting the
        // environment variable keeps the pictures for a look.
        ~Cleanup()
        {
            if (!std::getenv("BRISEL_KEEP_PICTURES"))
                std::filesystem::remove_all(folder);
        }
    } cleanup { folder };
    const std::string png = folder + "/matrix.png", logFile = folder + "/matrix.log";
    const char* argv[] = { "guidriver", "--scene", "pluginui.matrix", "--size", "200x100",
                           "--out",     png.c_str(), "--log", logFile.c_str() };
    std::string errors;
    ASSERT_EQ(UDriver::run(int(std::size(argv)), argv, errors), UDriver::kOk) << errors;
    platform::image::Pixels pixels;
    std::string error;
    ASSERT_TRUE(platform::image::readPngFile(png, pixels, error)) << error;

    // Counts dark pixels, with right and bottom left out of the area. The three low bytes are
    // summed, so their order does not matter: 0+0+0 counts as ink, while a mid grey of 100+100+100
    // = 300 does not.
    auto inkIn = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        int32_t ink = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                const uint32_t p = pixels.at(x, y);
                const int32_t r = int32_t(p & 0xFF), g = int32_t((p >> 8) & 0xFF), b = int32_t((p >> 16) & 0xFF);
                if (r + g + b < 200)
                    ++ink;
            }
        return ink;
    };
    // Compares two blocks in the same columns at different heights, pixel by pixel, and stops at
    // the first difference.
    auto sameBlock = [&](int32_t left, int32_t top1, int32_t top2, int32_t w, int32_t h) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (pixels.at(left + x, top1 + y) != pixels.at(left + x, top2 + y))
                    return false;
        return true;
    };
    // The table has no header: its rows start at the top, as high as the log says.
    int32_t rowHeight = 0;
    std::ifstream log(logFile);
    // A search from the end limited to position 0 is a test for the line's start. That start is 14
    // characters long, so "rows 3 height 16" leaves "16" for atoi.
    for (std::string line; std::getline(log, line);)
        if (line.rfind("rows 3 height ", 0) == 0)
            rowHeight = std::atoi(line.c_str() + 14);
    // Without a matching line the height is still 0 and the test stops here, before the areas
    // below shrink to nothing.
    ASSERT_GT(rowHeight, 8);
    const int32_t rowTop = 0;
    // The text column: ink where the three names are, none below them.
    EXPECT_GT(inkIn(0, rowTop, 120, rowTop + rowHeight), 0) << "Kick";
    EXPECT_GT(inkIn(0, rowTop + rowHeight, 120, rowTop + 2 * rowHeight), 0) << "Snare";
    EXPECT_GT(inkIn(0, rowTop + 2 * rowHeight, 120, rowTop + 3 * rowHeight), 0) << "Hat";
    // Starts two pixels below the third row to leave room for its edge. With rows of 16 that is y
    // 50 to 100.
    EXPECT_EQ(inkIn(0, rowTop + 3 * rowHeight + 2, 120, 100), 0) << "no fourth row";
    // The check boxes: the two checked rows alike, the unchecked one not.
    EXPECT_TRUE(sameBlock(120, rowTop, rowTop + 2 * rowHeight, 40, rowHeight));
    // Also shows that the equality above is not just two empty blocks.
    EXPECT_FALSE(sameBlock(120, rowTop, rowTop + rowHeight, 40, rowHeight));
}

TEST_F(PluginBridgeMatrix, SelectionAndRowCountReachTheTableAndItsValue)
{
    MatrixComponent component;
    ASSERT_NE(component.matrix, nullptr);
    // Before a view shows it the counts are only stored.
    component.matrix->setRowCount(5);
    // Row -1 stands for all rows, but with no view yet nothing becomes selected, so the first
    // selected row stays -1, meaning none.
    component.matrix->selectRow(-1);
    EXPECT_EQ(component.matrix->getFirstSelectedRow(), -1);
    UView* built = component.build();
    ASSERT_NE(built, nullptr);
    UMatrixView* view = matrixViewOf(component.value);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getRowCount(), 5);
    // The maximum is the last row's index, one less than the count: 5 rows give 4.
    EXPECT_EQ(component.value->getMax(), 4);
    // The same call as before the build, now with a view to act on, so all five rows are selected.
    component.matrix->selectRow(-1);
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_TRUE(component.matrix->isRowSelected(row)) << row;
    component.matrix->deselectRow(-1);
    EXPECT_EQ(component.matrix->getFirstSelectedRow(), -1);
    component.matrix->selectRow(3);
    // Selecting a single row also moves the value to that row's index.
    EXPECT_EQ(component.value->getValue(), 3);
    // The link works the other way too: a maximum of 6 gives the view 7 rows.
    component.value->setMax(6);
    EXPECT_EQ(view->getRowCount(), 7);
    built->release();
    component.wizard->release();
}

TEST_F(PluginBridgeMatrix, ADoubleClickColumnTogglesOnlyOnADoubleClick)
{
    MatrixComponent component;
    ASSERT_NE(component.matrix, nullptr);
    component.matrix->setSource(component.source);
    component.matrix->setRowCount(3);
    UView* built = component.build();
    ASSERT_NE(built, nullptr);
    auto* definition = cmCast<UMatrixValue>(component.value)->getDefinition();
    // Index 1 is passed as the column to onCellClick below; the argument after it is the row.
    ASSERT_EQ(definition->findColumn("on"), 1);
    UWindowServices& before = UWindowServices::get();
    DoubleClickServices services;
    // Nothing but EXPECT checks stands between here and the call that puts the old services back.
    // An ASSERT would leave the test early with the global pointer still on a local object.
    UWindowServices::set(&services);
    const FTypes::Rect cell(120, 0, 160, 16);
    // A single press is reported as not used and does not even reach the source, as the write
    // count shows.
    EXPECT_FALSE(definition->onCellClick(cell, 1, 1, false));
    EXPECT_EQ(component.source->checks[1], 0);
    EXPECT_EQ(component.source->checkWrites, 0);
    services.doubleClick = true;
    // Row 1 starts unchecked, so the toggle writes 1.
    EXPECT_TRUE(definition->onCellClick(cell, 1, 1, false));
    EXPECT_EQ(component.source->checks[1], 1);
    // A refused write still uses the click and leaves the row as it was.
    component.source->refuseWrites = true;
    EXPECT_TRUE(definition->onCellClick(cell, 1, 0, false));
    EXPECT_EQ(component.source->checks[0], 1);
    // The text column has no "edit": clicks are not used.
    EXPECT_FALSE(definition->onCellClick(FTypes::Rect(0, 0, 120, 16), 0, 0, false));
    // Has to happen before the local services object goes out of scope.
    UWindowServices::set(&before);
    built->release();
    component.wizard->release();
}

} // namespace
