#include "controllers_test_support.h"

#include "framework/gui/views/uscheme.h"
#include "sampler/editor/controllers/briselschemes.h"
#include "sampler/pluginshell/pluginmodule.h"

// The editor's part of the module's set-up: its schemes are made before the
// application object, which keeps them as its own.

namespace controllerstest {

namespace {

class ModuleSchemes : public EditorFixture
{
};

} // namespace

TEST_F(ModuleSchemes, TheSetUpMakesTheEditorsSchemesTheApplications)
{
    ASSERT_TRUE(isPluginModuleSetUp());
    EXPECT_NE(pluginModuleHooks().createSchemes, nullptr);
    UScheme* application = UScheme::getApplicationScheme();
    ASSERT_NE(application, nullptr);
    EXPECT_TRUE(application->isKindOf("BriselScheme"));
    ASSERT_NE(UScheme::getDialogScheme(), nullptr);
    EXPECT_TRUE(UScheme::getDialogScheme()->isKindOf("BriselDialogScheme"));
    EXPECT_EQ(BriselScheme::getInstance(), application) << "one editor scheme per process";
}

} // namespace controllerstest
