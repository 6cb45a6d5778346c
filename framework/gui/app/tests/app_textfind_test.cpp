// The find dialog's controller: its first text, its history and when it
// keeps them.
#include "app_test_support.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utextfindcontroller.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for an editor: it offers a selection of the test's choosing and notes each search as
// text and options, as in "older/1". Every search reports a match, so tests see only what the
// controller asked for.
class FindModel : public UTextFindModel
{
public:
    bool hasView() const override { return true; }
    bool getSelectedText(FTypes::String& out) override
    {
        // Answers true even for an empty selection.
        out = selection.c_str();
        return true;
    }
    bool findNext(const char* text, int32_t options) override
    {
        searches.push_back(std::string(text) + "/" + std::to_string(options));
        return true;
    }
    std::string selection;
    std::vector<std::string> searches;
};

class TextFind : public AppFixture
{
protected:
    void SetUp() override { startApp(1); }
    void TearDown() override
    {
        // Closes windows a test left open before the application is released.
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        AppFixture::TearDown();
    }
    // The section's history: the two searches, most recent first.
    void seedHistory(const char* section)
    {
        auto* list = new CmLinkedList;
        // The list takes over the strings appended below, so nothing here releases them.
        list->ownership = CmContainer::kTakesOver;
        list->append(new CmString("recent"));
        list->append(new CmString("older"));
        gDefaultPool->getDefaults(section, 0, true)->setObject("FindHistory", list);
    }
    static std::string text(UTextFindConroller* c, int32_t tag)
    {
        FTypes::String out;
        c->getValues().findValueByTag(tag)->toString(out);
        return out.text();
    }
    // Reads the history back from the defaults, not from a controller, so it shows what was really
    // stored. No stored list gives an empty result.
    static std::vector<std::string> stored(const char* section)
    {
        std::vector<std::string> out;
        auto* list = cmCast<CmLinkedList>(gDefaultPool->getDefaults(section, 0, true)->getObject("FindHistory"));
        if (list)
            for (CmLinkedListIterator it(*list); !it.isDone();)
                if (auto* s = cmCast<CmString>(it.next()))
                    out.push_back(s->text());
        return out;
    }
};

TEST_F(TextFind, TheFieldStartsWithAShortSelectionElseTheLastSearch)
{
    // A selection of 60 characters is too long and gives way to the latest search, or to nothing
    // without a history; one of 10 is taken as it is.
    struct Case
    {
        size_t selection;
        bool history;
        std::string expected;
    } cases[] = {
        { 60, true, "recent" },
        { 10, true, std::string(10, 's') },
        { 60, false, "" },
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        // Each case has its own section, as the defaults outlive the controller and the last case
        // needs one without history.
        std::string section = "FindFirst" + std::to_string(n++);
        if (c.history)
            seedHistory(section.c_str());
        auto* model = new FindModel;
        model->selection = std::string(c.selection, 's');
        auto* controller = new UTextFindConroller(model, section.c_str());
        EXPECT_EQ(text(controller, UTextFindConroller::kFindText), c.expected) << c.selection;
        // Setting the first text searched nothing.
        EXPECT_TRUE(model->searches.empty());
        controller->release();
        model->release();
    }
}

TEST_F(TextFind, ATextSearchedTwiceIsOneEntryAtTheFront)
{
    seedHistory("FindTwice");
    auto* model = new FindModel;
    auto* controller = new UTextFindConroller(model, "FindTwice");
    UValue* findText = controller->getValues().findValueByTag(UTextFindConroller::kFindText);
    controller->getValues().findValueByTag(UTextFindConroller::kMatchCase)->setValue(1);
    // From recent, older the history becomes older, recent; then other, older, recent; then older,
    // other, recent. A repeated text moves to the front, so three entries remain.
    findText->fromString("older");
    findText->fromString("other");
    findText->fromString("older");
    auto* history = static_cast<UStringListValue*>(controller->getValues().findValueByTag(UTextFindConroller::kHistory));
    ASSERT_EQ(history->getCount(), 3);
    EXPECT_STREQ(history->getString(0), "older");
    EXPECT_STREQ(history->getString(1), "other");
    EXPECT_STREQ(history->getString(2), "recent");
    ASSERT_FALSE(model->searches.empty());
    // The 1 is the match case option switched on before the searches.
    EXPECT_EQ(model->searches.back(), "older/1");
    controller->release();
    model->release();
}

TEST_F(TextFind, OnlyTheCloseButtonStoresTheHistory)
{
    // Both rounds search for "new" and differ only in how the dialog ends, each with a section of
    // its own.
    for (bool byButton : { false, true }) {
        const char* section = byButton ? "FindClose" : "FindOther";
        seedHistory(section);
        auto* model = new FindModel;
        auto* controller = new UTextFindConroller(model, section);
        auto* dialog = new UDocWindow(FTypes::Rect(0, 0, 100, 60), 0, "Find");
        dialog->show();
        dialog->setController(controller);
        controller->getValues().findValueByTag(UTextFindConroller::kFindText)->fromString("new");
        if (byButton)
            controller->getValues().findValueByTag(UTextFindConroller::kClose)->setValueNotify(1);
        // Detached before the controller is released, so the window is not left pointing at it.
        dialog->setController(nullptr);
        if (!byButton)
            dialog->close();
        controller->release();
        model->release();
        // The button stores "new" ahead of the two seeded searches; otherwise the seeded list
        // stays as it was.
        std::vector<std::string> expected =
            byButton ? std::vector<std::string> { "new", "recent", "older" } : std::vector<std::string> { "recent", "older" };
        EXPECT_EQ(stored(section), expected) << section;
    }
}

} // namespace
