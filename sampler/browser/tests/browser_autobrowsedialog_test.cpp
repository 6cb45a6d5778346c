// The "Auto Browse" dialog built from the editor's skin.
#include "sampler/browser/autobrowsecontroller.h"

#include "browser_test_support.h"
#include "sampler/editor/controllers/tests/controllers_test_support.h"

#include "framework/core/fdefaults.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/upathcontroller.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using controllerstest::controlShowing;

class AutoBrowseDialog : public controllerstest::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        previousLoop = AutoBrowseController::setModalLoop(nullptr);
        if (gDefaultPool)
            gDefaultPool->setString("autobrowse", "pathString", "");
    }
    void TearDown() override
    {
        UController::setModalLoopRunner(nullptr);
        AutoBrowseController::setModalLoop(previousLoop);
        if (gDefaultPool)
            gDefaultPool->setString("autobrowse", "pathString", "");
        EditorFixture::TearDown();
    }

    AutoBrowseController::ModalLoop previousLoop = nullptr;
};

TEST_F(AutoBrowseDialog, TheUserTemplateShowsEveryValueAndCancelClosesItAtOnce)
{
    openEditor();
    auto* c = new AutoBrowseController();
    EXPECT_STREQ(c->dialogTemplate(), "autoBrowseUser");
    bool ran = false;
    UController::setModalLoopRunner([&](UWindow* window) {
        ran = true;
        EXPECT_STREQ(window->getWindowTitle(), "Auto Browse");
        EXPECT_STREQ(c->getTemplateName(), "autoBrowseUser");
        for (const char* name : { "drives", "start", "cancel", "titleString", "folderInfo", "fileInfo", "progress",
                 "pathString" })
            EXPECT_NE(controlShowing(window, c->getValue(name)), nullptr) << name;
        EXPECT_NE(controlShowing(window, cmCast<UValue>(c->getStartFolder()->findValue("browse"))), nullptr);
        auto* bar = cmCast<UProgressBar>(controlShowing(window, c->getValue("progress")));
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(c->getValue("progress")->isEnabled()) << "no scan runs";

        // A drive taken from the list becomes the start folder.
        auto* drives = cmCast<UStringListValue>(c->getValue("drives"));
        ASSERT_NE(drives, nullptr);
        if (drives->getCount() > 1) {
            drives->setValueNotify(1);
            FTypes::String chosen, start;
            drives->toString(chosen);
            c->getValue("pathString")->toString(start);
            EXPECT_STREQ(start.text(), chosen.text());
            drives->setValueNotify(0);
            c->getValue("pathString")->toString(start);
            EXPECT_STREQ(start.text(), "All Drives");
        }

        // Cancel without a scan closes the dialog.
        c->getValue("cancel")->setValueNotify(1);
        EXPECT_TRUE(c->isCloseRequested());
    });
    EXPECT_TRUE(c->runDialog()) << "nothing was cancelled";
    EXPECT_TRUE(ran);
    EXPECT_EQ(c->getDialog(), nullptr);
    c->decRef();
}

TEST_F(AutoBrowseDialog, GivenFoldersTheScanTemplateNamesTheFolderAndClosesOnRequest)
{
    openEditor();
    browsertest::TempTree tree;
    auto* c = new AutoBrowseController();
    FNPath folder(tree.folder("lib").c_str(), FPath::kFolder);
    c->addFolder(&folder);
    EXPECT_STREQ(c->dialogTemplate(), "autoBrowseScan");
    bool ran = false;
    UController::setModalLoopRunner([&](UWindow* window) {
        ran = true;
        EXPECT_STREQ(c->getTemplateName(), "autoBrowseScan");
        UControl* title = controlShowing(window, c->getValue("titleString"));
        ASSERT_NE(title, nullptr);
        FTypes::String text;
        c->getValue("titleString")->toString(text);
        EXPECT_EQ(std::string(text.text()), "Scanning folder: " + tree.path("lib"));
        EXPECT_EQ(controlShowing(window, c->getValue("start")), nullptr) << "the scan starts by itself";
        EXPECT_NE(controlShowing(window, c->getValue("cancel")), nullptr);
        // The scan has not been delivered yet: the window may close.
        EXPECT_TRUE(window->requestClose());
        EXPECT_TRUE(c->isCloseRequested());
    });
    EXPECT_TRUE(c->runDialog());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(c->isScanning());
    c->decRef();
}

} // namespace
