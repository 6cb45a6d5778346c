/*
 * Tests the console base class through a console that keeps its output in memory, and the standard
 * console through C file streams. Deferred text is posted as a message to the global messenger and
 * reaches the console's write when posted messages are delivered; without a messenger it is
 * written at once. The deferred tests therefore need that global in place, and the one that
 * removes it has to put it back.
 */
#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/fconsole.h"
#include "framework/base/upoint.h"
#include "framework/files/tests/stream_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A console that keeps what is written to it and reads from a text.
class MemoryConsole : public FConsole
{
    CM_DECLARE_IDENTITY(MemoryConsole, FConsole)
public:
    explicit MemoryConsole(const char* in = "")
        : input(in)
    {
    }
    MemoryConsole* clone() const override { return new MemoryConsole(*this); }
    int32_t write(const char* text) override
    {
        output += text;
        ++writes;
        return 1;
    }
    // Answers 0 once the text is used up, which readLine takes as the end of the line.
    char readChar() override { return next < input.size() ? input[next++] : 0; }

    std::string output;
    std::string input;
    size_t next = 0;
    int writes = 0;
};

TEST(StreamConsole, ReadLineStopsAtACarriageReturn)
{
    MemoryConsole console("ab\nc\rd");
    FTypes::String line;
    // The newline is kept as an ordinary character and counts towards the 4. The carriage return
    // is consumed but not stored, so the next line starts at d and ends with the input.
    EXPECT_EQ(console.readLine(line), 4);
    EXPECT_STREQ(line.text(), "ab\nc");
    EXPECT_EQ(console.readLine(line), 1);
    EXPECT_STREQ(line.text(), "d");
}

TEST(StreamConsole, BaseFormattingIsCutAt4095Characters)
{
    MemoryConsole console;
    std::string longText(5000, 'x');
    console.printf("%s", longText.c_str());
    EXPECT_EQ(console.output.size(), 4095u);
    console.output.clear();
    console.printf("%d-%s", 7, "z");
    EXPECT_EQ(console.output, "7-z");
    console.newLine();
    EXPECT_EQ(console.output, "7-z\n");
}

TEST(StreamConsole, ColoursAreKeptAndSwapped)
{
    MemoryConsole console;
    EXPECT_EQ(console.getForeground(), 7);
    EXPECT_EQ(console.getBackground(), 0);
    // The setters answer the console itself and can be chained. Colours 3 and 4 come out as 4 and
    // 3.
    console.setForeground(3).setBackground(4).swapColors();
    EXPECT_EQ(console.getForeground(), 4);
    EXPECT_EQ(console.getBackground(), 3);
    UPoint p(9, 9);
    EXPECT_EQ(console.getSize(p).x, 9); // the base leaves the point alone
    EXPECT_TRUE(console.isOpen());
    EXPECT_TRUE(console.isKindOf("FConsole"));
    // Unlike isKindOf, this test accepts the object's own class only, not a base.
    EXPECT_FALSE(console.isTypeOf("FConsole"));
}

TEST(StreamConsole, AnswersItsInterface)
{
    auto* console = new MemoryConsole;
    IConsole* face = nullptr;
    // The interface belongs to the same object and shares its count: the query raises it to 2, and
    // the release through the interface brings it back to 1.
    ASSERT_EQ(console->queryInterface(IConsole::iid, reinterpret_cast<void**>(&face)), kResultOk);
    EXPECT_EQ(console->getRefCount(), 2);
    face->release();
    EXPECT_EQ(console->getRefCount(), 1);
    console->release();
}

TEST(StreamConsole, DeferredWriteArrivesWhenMessagesAreDelivered)
{
    ASSERT_NE(gMessenger, nullptr);
    MemoryConsole console;
    // Empty and null texts post no message, so nothing is waiting for this console.
    FConsole::deferWrite(&console, "");
    FConsole::deferWrite(&console, nullptr);
    EXPECT_FALSE(gMessenger->hasPosted(static_cast<CmObject*>(&console)));
    std::string text = "later";
    EXPECT_EQ(console.writeDeferred(text.c_str()), 0);
    text = "changed"; // the queued text is a copy
    EXPECT_EQ(console.output, "");
    gMessenger->deliverPosted();
    EXPECT_EQ(console.output, "later");
}

TEST(StreamConsole, DestroyedConsoleReceivesNothingQueued)
{
    ASSERT_NE(gMessenger, nullptr);
    auto* console = new MemoryConsole;
    FConsole::deferWrite(console, "never");
    EXPECT_TRUE(gMessenger->hasPosted(static_cast<CmObject*>(console)));
    // The last release destroys the console while a message for it is still queued. That message
    // must go with it, or the delivery below would call into freed memory.
    console->release();
    gMessenger->deliverPosted(); // nothing left for the console
}

TEST(StreamConsole, WithoutAMessengerWritesAtOnce)
{
    // The messenger is global, so later tests depend on it being restored. The checks in between
    // are of the kind that continue after a failure, so the restoring line is reached.
    FMessenger* saved = gMessenger;
    gMessenger = nullptr;
    MemoryConsole console;
    FConsole::deferWrite(&console, "now");
    EXPECT_EQ(console.output, "now");
    console.output.clear();
    gMessenger = saved;
}

TEST(StreamConsole, DeferWriteMessageNeedsItsText)
{
    MemoryConsole console;
    FMessage bare("DeferWrite");
    // Three answers are kept apart: -1 for the right message without its text, 0 for a message of
    // another name, 1 for text that was written.
    EXPECT_EQ(console.receiveMessage(&bare), -1);
    FMessage other("Other");
    EXPECT_EQ(console.receiveMessage(&other), 0);
    FMessage full("DeferWrite");
    full.setObject("CmString", new CmString("abc"), 1);
    EXPECT_EQ(console.receiveMessage(&full), 1);
    EXPECT_EQ(console.output, "abc");
    EXPECT_EQ(console.writes, 1);
}

TEST(StreamConsole, StandardConsoleWritesToItsOutput)
{
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    char in[] = "xy";
    // The length of 2 leaves out the terminator, so the input ends right after y.
    FILE* input = fmemopen(in, 2, "r");
    {
        FStdConsole console(out, input);
        EXPECT_EQ(console.write("abc"), 1);
        EXPECT_EQ(console.write(""), 0);
        // The answer is the number of characters: "50.00 %" has 7.
        EXPECT_EQ(console.printf("%.2f %%", 50.0), 7);
        // Adds just a line break to the output; the 3 leaves no trace in the text compared at the
        // end.
        console.beginLine(3);
        UPoint size;
        console.getSize(size);
        EXPECT_EQ(size.x, 80);
        EXPECT_EQ(size.y, 25);
        UPoint cursor(4, 4);
        console.getCursor(cursor);
        EXPECT_EQ(cursor.x, 0);
        EXPECT_TRUE(console.isOpen());
        EXPECT_EQ(console.readChar(), 'x');
        EXPECT_EQ(console.readChar(), 'y');
        // The end of the input is reported as 0, not as EOF.
        EXPECT_EQ(console.readChar(), 0);
        CmObject* clone = console.clone();
        auto* copy = static_cast<FStdConsole*>(clone);
        // The clone writes to the same FILE as the console it came from.
        EXPECT_EQ(copy->getOutput(), out);
        EXPECT_TRUE(clone->isKindOf("FStdConsole"));
        clone->release();
    }
    // Both consoles are gone by now and the file is still open: they do not close it, so that is
    // left to the test.
    EXPECT_EQ(contentOf(out), "abc50.00 %\n");
    fclose(out);
    fclose(input);
}

TEST(StreamConsole, StandardConsoleWithoutOutput)
{
    FStdConsole console(nullptr, nullptr);
    EXPECT_EQ(console.write("abc"), 0);
    EXPECT_EQ(console.printf("%d", 5), 0);
    EXPECT_FALSE(console.isOpen());
    UPoint size(1, 1);
    // Without an output the size is set to 0 by 0, replacing the 1 by 1 passed in.
    console.getSize(size);
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    EXPECT_EQ(console.readChar(), 0);
}

} // namespace
