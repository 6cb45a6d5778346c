#include "views_test_support.h"

#include "sampler/editor/controllers/tests/controllers_full_support.h"
#include "sampler/editor/controllers/vslisteditorcontroller.h"
#include "sampler/editor/views/vslistview.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplerpatch.h"

#include <string>

namespace viewstest {

namespace {

// The full editor with the views installed and its window open, as the
// plug-in runs it: the page templates come from our skin.
class ListPage : public controllerstest::FullEditorFixture
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        installEditorViews();
        bind(0, 0);
        sampler->getRootPatch()->getChild(0)->setName("Grand");
        sampler->getRootPatch()->getChild(1)->setName("Strings");
        openEditor();
    }

    VsListEditorController* listPage()
    {
        return static_cast<VsListEditorController*>(full()->findControllerObject("list", "VsListEditorController"));
    }
    VsListView* shownList()
    {
        VsListEditorController* page = listPage();
        return page ? dynamic_cast<VsListView*>(page->getListView()) : nullptr;
    }
    void showPage(int32_t page)
    {
        full()->selectPage(page);
        pluginUIPump();
        if (UWindow* w = full()->getEditorWindow())
            w->redrawWindow(true);
        UWindow::presentAllImmediateDrawing();
    }
};

} // namespace

TEST_F(ListPage, TheKeyZonePageShowsTheProgramListAndItsScrollBarMovesIt)
{
    ASSERT_NE(listPage(), nullptr);
    showPage(BriselEditor::kPageGlobal);
    EXPECT_EQ(shownList(), nullptr) << "only the key-zone page holds the list";

    showPage(BriselEditor::kPageKeyZones);
    VsListView* list = shownList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isAttached());
    UWindow* window = full()->getEditorWindow();
    ASSERT_NE(window, nullptr);
    // The list drew the instrument's programs from the top.
    VstSamplerPatch* root = sampler->getRootPatch();
    EXPECT_EQ(list->countRows(nullptr), 128);
    EXPECT_EQ(list->getFirstVisibleRow(), 0);
    EXPECT_GT(list->getDrawnRows(), 10);
    EXPECT_EQ(list->rowLabel(root->getChild(0)), "01. Grand");
    EXPECT_EQ(list->rowLabel(root->getChild(1)), "02. Strings");

    // The page's scroll bar and zoom buttons are in the window, on the
    // list's navigation.
    VsNavigation* navigation = listPage()->getNavigation();
    UValue* scroll = navigation->findValueByTag(VsNavigation::kTagScrollY);
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(controllerstest::controlShowing(window, scroll), nullptr);
    UControl* zoomIn = controllerstest::controlShowing(window, navigation->findValueByTag(VsNavigation::kTagZoomInY));
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_NE(controllerstest::controlShowing(window, navigation->findValueByTag(VsNavigation::kTagZoomOutY)),
              nullptr);

    // Scrolling the bar moves the list.
    scroll->setNormalized(0.5f);
    scroll->notifyTarget();
    EXPECT_NEAR(list->getListOffset(), 0.5, 0.01);
    window->redrawWindow(true);
    UWindow::presentAllImmediateDrawing();
    EXPECT_NEAR(list->getFirstVisibleRow(), 56, 1);

    // Each press of the zoom button takes the rows a quarter further.
    const double zoom = list->getListZoom();
    for (int32_t press = 1; press <= 2; ++press) {
        zoomIn->getValue()->setValueNotify(zoomIn->getValue()->getMax());
        EXPECT_DOUBLE_EQ(list->getListZoom(), std::min(1.0, zoom + 0.25 * press)) << press;
        // The bar's new range keeps it where the list is.
        EXPECT_NEAR(navigation->getArea().y, list->getListOffset(), 0.003) << press;
    }

    // Away and back: a new list, where the old one was left.
    showPage(BriselEditor::kPageLoop);
    EXPECT_EQ(shownList(), nullptr);
    showPage(BriselEditor::kPageKeyZones);
    VsListView* again = shownList();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isAttached());
    EXPECT_NEAR(again->getListOffset(), 0.5, 0.01);
}

} // namespace viewstest
