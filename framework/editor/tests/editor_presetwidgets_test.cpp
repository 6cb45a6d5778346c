#include "framework/editor/fpresetpool.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/tests/editor_preset_test_support.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetoptionmenu.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/ustringlist.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

std::deque<std::string> organizeNames;

bool typeOrganizeName(const char*, const char*, const char*, std::string& text)
{
    if (organizeNames.empty())
        return false;
    text = organizeNames.front();
    organizeNames.pop_front();
    return true;
}

std::string listNames(FPresetList& list)
{
    std::string out;
    for (int32_t i = 0; i < list.getPresetCount(); ++i)
        out += std::string(i ? "," : "") + list.getPresetName(i);
    return out;
}

std::string rowsOf(UStringList* view)
{
    std::string out;
    for (int32_t i = 0; i < view->getCount(); ++i)
        out += std::string(i ? "," : "") + view->getString(i);
    return out;
}

class PresetWidgetsTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "PresetWidgetsTest");
        organizeNames.clear();
        UPresetListValue::setNameAsker(&typeOrganizeName);
        resetPresetPool();
    }
    void TearDown() override
    {
        UController::setModalLoopRunner(nullptr);
        UPresetListValue::setNameAsker(nullptr);
        resetPresetPool();
        AppFixture::TearDown();
    }
    // Runs the dialog; the step works on it while it is modal.
    static void runDialog(UOrganizePresetsDialog* dialog, std::function<void(UOrganizePresetsDialog*)> step)
    {
        UController::setModalLoopRunner([step](UWindow* w) { step(static_cast<UOrganizePresetsDialog*>(w)); });
        dialog->runModal();
        UController::setModalLoopRunner(nullptr);
    }
    static void press(UModalDialog* d, int32_t tag)
    {
        UControl* c = UModalDialog::findControl(d, tag);
        ASSERT_NE(c, nullptr) << tag;
        c->getValue()->setValueNotify(c->getValue()->getMax());
    }
    // Deletes the second row and renames the first to "Renamed".
    static void deleteAndRename(UOrganizePresetsDialog* d)
    {
        UStringList* rows = d->getListView();
        rows->select(1);
        press(d, UOrganizePresetsDialog::kDeleteTag);
        rows->deselectAll();
        rows->select(0);
        organizeNames = { "Renamed" };
        press(d, UOrganizePresetsDialog::kRenameTag);
    }
};

} // namespace

TEST_F(PresetWidgetsTest, ControllerHandsOutItsValuesAndRunsTheActions)
{
    FPresetList list("L");
    list.addPreset(new GModel("a"), "A", true, -1);
    list.addPreset(new GModel("b"), "B", true, -1);
    auto* value = new UPresetListValue(nullptr, &list, UPresetListValue::kObjectForm);
    auto* controller = new UPresetController(value);
    EXPECT_EQ(controller->findValue("preset list"), value);
    CmObject* store = controller->findValue("store preset");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(controller->findValue("store preset"), store);
    EXPECT_EQ(controller->findValue("Store Preset"), nullptr);
    auto* remove = static_cast<UValue*>(controller->findValue("remove preset"));
    value->setValue(1);
    remove->setValueNotify(0);
    EXPECT_EQ(list.getPresetCount(), 2);
    remove->setValueNotify(1);
    EXPECT_EQ(listNames(list), "A");
    EXPECT_EQ(value->getValue(), -1);
    controller->release();
}

TEST_F(PresetWidgetsTest, SmallAndLargePresetViewsHaveTheirSizes)
{
    FTypes::Rect small = UPresetView::sizeFor(false, 4, 20, 22);
    EXPECT_EQ(small.right, 100);
    EXPECT_EQ(small.bottom, 100);
    FTypes::Rect large = UPresetView::sizeFor(true, 4, 20, 22);
    EXPECT_EQ(large.right, 264);
    EXPECT_EQ(large.bottom, 44);
    auto* target = new GModel("t");
    auto* view = new UPresetView(FTypes::Point(10, 10), target, "Colours", false);
    ASSERT_NE(view->getOptionMenu(), nullptr);
    EXPECT_TRUE(view->getOptionMenu()->getValue()->isKindOf("UPresetListValue"));
    EXPECT_EQ(view->getFrame().left, 10);
    view->release();
    target->release();
}

TEST_F(PresetWidgetsTest, OrganizingAnInMemoryListChangesItOnlyOnOK)
{
    FPresetList list("Mem");
    list.addPreset(new GModel("1"), "One", true, -1);
    list.addPreset(new GModel("2"), "Two", true, -1);
    list.addPreset(new GModel("3"), "Fixed", false, -1);

    auto* dialog = new UOrganizePresetsDialog(&list, nullptr);
    EXPECT_EQ(rowsOf(dialog->getListView()), "One,Two,Fixed");
    runDialog(dialog, [](UOrganizePresetsDialog* d) {
        deleteAndRename(d);
        press(d, UOrganizePresetsDialog::kCancelTag);
    });
    EXPECT_EQ(listNames(list), "One,Two,Fixed");
    dialog->release();

    dialog = new UOrganizePresetsDialog(&list, nullptr);
    runDialog(dialog, [](UOrganizePresetsDialog* d) {
        deleteAndRename(d);
        // A fixed preset's row stays.
        d->getListView()->deselectAll();
        d->getListView()->select(1);
        press(d, UOrganizePresetsDialog::kDeleteTag);
        EXPECT_EQ(rowsOf(d->getListView()), "Renamed,Fixed");
        press(d, UOrganizePresetsDialog::kOKTag);
    });
    EXPECT_EQ(listNames(list), "Renamed,Fixed");
    dialog->release();
}

TEST_F(PresetWidgetsTest, OrganizingAFolderListTouchesTheFilesOnlyOnOK)
{
    FPresetList* list = getPresetPool()->findList("Sounds", FPresetList::kFolderList);
    GModel m("m");
    for (const char* name : { "Alpha", "Beta", "Gamma" })
        ASSERT_GE(list->addPreset(&m, name, true, -1), 0);
    FNPath* pool = FPresetPool::newPoolFolder(false);
    fs::path folder = fs::path(pool->getNativePath().text()) / "Sounds";
    pool->release();

    auto* dialog = new UOrganizePresetsDialog(list, nullptr);
    runDialog(dialog, [](UOrganizePresetsDialog* d) {
        deleteAndRename(d);
        press(d, UOrganizePresetsDialog::kCancelTag);
    });
    dialog->release();
    for (const char* name : { "Alpha.xml", "Beta.xml", "Gamma.xml" })
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_FALSE(fs::exists(folder / "Renamed.xml"));
    EXPECT_EQ(listNames(*list), "Alpha,Beta,Gamma");

    dialog = new UOrganizePresetsDialog(list, nullptr);
    runDialog(dialog, [](UOrganizePresetsDialog* d) {
        deleteAndRename(d);
        press(d, UOrganizePresetsDialog::kOKTag);
    });
    dialog->release();
    EXPECT_FALSE(fs::exists(folder / "Alpha.xml"));
    EXPECT_FALSE(fs::exists(folder / "Beta.xml"));
    EXPECT_TRUE(fs::exists(folder / "Renamed.xml"));
    EXPECT_TRUE(fs::exists(folder / "Gamma.xml"));
    EXPECT_EQ(listNames(*list), "Renamed,Gamma");
    list->releaseList();
}
