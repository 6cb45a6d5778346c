// A sample dragged from the import page's folder list over the on-screen
// keyboard, as a user drags it: the press and the moves of an event script,
// the drag loop the list's own. While the drag is over the keyboard the key
// the drop would map is outlined; the outline goes when the drag leaves the
// keyboard or drops.
#include "editorpages_support.h"
#include "importfolder_support.h"

#include "framework/editor/gfolderviewer.h"
#include "sampler/editor/views/keyboardview.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

namespace editorpagestest {

namespace {

std::string pointLine(const char* verb, const FTypes::Point& p)
{
    return std::string(verb) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

} // namespace

class EditorDrag : public EditorPages
{
protected:
    void SetUp() override
    {
        EditorPages::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(folder.file("lib"));
        filesWriteBytes(folder.file("lib/hit.wav"), audioWave(1, 1, 44100, 16, importfoldertest::sawFrames(2000)));
        showPage(BriselEditor::kPageImport);
        settle(500);
        ImportController* page = pageOf<ImportController>("import");
        ASSERT_NE(page, nullptr);
        GTreeEntry* lib = importfoldertest::showFolder(page, folder.file("lib"));
        ASSERT_NE(lib, nullptr);
        settle(200);
        list = page->getFolderViewer();
        GTreeEntry* hit = lib->firstChild();
        ASSERT_NE(hit, nullptr);
        GTreePosition position;
        position.entry = hit;
        FTypes::Rect r;
        ASSERT_TRUE(list->getPositionRect(position, r));
        row = FTypes::Point(r.left + 30, r.top + 8);
        list->localToWindow(row);
        keyboard = dynamic_cast<KeyboardView*>(full()->getKeyboard());
        ASSERT_NE(keyboard, nullptr);
        program = sampler->getFocusPatch();
        ASSERT_NE(program, nullptr);
        settle(500);
    }

    // A point of the keyboard in window coordinates.
    FTypes::Point onKeyboard(int32_t x, int32_t y) const
    {
        FTypes::Point p(x, y);
        keyboard->localToWindow(p);
        return p;
    }

    // The press on the list's row and a move beyond the drag distance start
    // the list's drag.
    std::string pickUp() const
    {
        return pointLine("down", row) + pointLine("move", FTypes::Point(row.x + 12, row.y)) + "advance 10\n";
    }

    std::vector<uint32_t> shownKeyboard()
    {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> all = shownPixelsOf(window, width, height);
        return pixelsIn(all, width, keyboardRect());
    }

    FTypes::Rect keyboardRect() const { return shownRect(keyboard); }

    GFolderViewer* list = nullptr;
    KeyboardView* keyboard = nullptr;
    VstSamplerPatch* program = nullptr;
    FTypes::Point row;
};

TEST_F(EditorDrag, TheKeyUnderADraggedSampleIsOutlinedWhileTheDragIsOverIt)
{
    const int32_t zonesBefore = program->getSampleCount();
    const std::vector<uint32_t> before = shownKeyboard();
    // Low on the keys: one key a sample, the key under the pointer.
    const FTypes::Point over = onKeyboard(300, 60);
    const int32_t key = keyboard->keyAtPoint(UPoint(300, 60));
    std::vector<uint32_t> whileOver, afterLeaving, all;
    int32_t width = 0, height = 0;
    onCall = [&] {
        if (whileOver.empty()) {
            all = shownPixelsOf(window, width, height);
            whileOver = pixelsIn(all, width, keyboardRect());
        } else {
            afterLeaving = shownKeyboard();
        }
    };
    // Onto the keyboard in three moves, the last two over the same key; back
    // over the list; onto the key again and let go there.
    run(pickUp() + pointLine("move", FTypes::Point(over.x, over.y - 120)) + "advance 10\n"
        + pointLine("move", FTypes::Point(over.x - 2, over.y - 1)) + "advance 10\n" + pointLine("move", over)
        + "advance 10\nadvance 10\ncall\n" + pointLine("move", row) + "advance 10\nadvance 10\ncall\n"
        + pointLine("move", over) + "advance 10\nadvance 10\n" + pointLine("up", over));
    ASSERT_FALSE(whileOver.empty()) << "the drag ran";
    ASSERT_FALSE(afterLeaving.empty());
    EXPECT_GT(countDiffering(before, whileOver), 40) << "the key under the pointer is outlined";
    EXPECT_EQ(countDiffering(before, afterLeaving), 0) << "the outline went when the drag left the keyboard";
    expectPixels("drag_key", all, width, height);
    for (int32_t pass = 0; pass < 10 && program->getSampleCount() == zonesBefore; ++pass)
        settle(40);
    ASSERT_EQ(program->getSampleCount(), zonesBefore + 1) << "the drop made a zone";
    const VstSample* zone = program->getSample(program->getSampleCount() - 1);
    EXPECT_EQ(zone->keyLow, key);
    EXPECT_EQ(zone->keyHigh, key);
    EXPECT_EQ(countDiffering(before, shownKeyboard()), 0) << "the outline went with the drop";
}

} // namespace editorpagestest
