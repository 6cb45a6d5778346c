/*
 * Follows progress reporting from single stream transfers up to a file copy drawn on a console. A
 * stream with a hook sets or raises its value as the position moves, and asks its cancel flag
 * before a transfer. The console hook turns value, title and text into a bar, a line of text or a
 * turning character. RecordingConsole keeps the drawing calls in order, so the tests compare
 * sequences of events and not just the final output. Tests on FStdConsole write to a temporary
 * file and read it back after the console is gone.
 */
#include "files_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/files/fbufferedstream.h"
#include "framework/files/fconsole.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/tests/stream_test_support.h"
#include "framework/core/iprogresshook.h"
#include "framework/base/upoint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A hook that keeps its progress value, with room for byte positions.
class PositionHook : public IProgressHook
{
public:
    void setValue(int32_t n) override { value = n; }
    int32_t getValue() const override { return value; }

private:
    int32_t value = 0;
};

using StreamProgress = FilesTestFolder;

TEST_F(StreamProgress, FileStreamRaisesTheHookByEachTransfer)
{
    // The same steps run over both kinds of file access: bit 0x20 selects the descriptor,
    // otherwise a stdio handle is used.
    for (int32_t flags : { 3, 0x23 }) {
        writeFile("data.bin", std::string(100, 'x'));
        FFileStream s(flags);
        if (flags & 0x20)
            s.setDescriptor(open(at("data.bin").c_str(), O_RDWR));
        else
            s.setFile(fopen(at("data.bin").c_str(), "r+b"));
        ASSERT_TRUE(s.isOpen());
        PositionHook hook;
        s.setProgressHook(&hook);

        char buffer[1000];
        EXPECT_EQ(s.readRaw(buffer, 20), 20);
        EXPECT_EQ(hook.getValue(), 20) << flags;
        EXPECT_EQ(s.writeRaw("abc", 3), 3);
        EXPECT_EQ(hook.getValue(), 23);
        EXPECT_EQ(s.seek(10, kSeekSet), 10);
        EXPECT_EQ(hook.getValue(), 10) << "a seek from the start sets the position";
        s.seek(5, kSeekCurrent);
        EXPECT_EQ(hook.getValue(), 15) << "a relative seek moves it";
        // The requested count is what is reported, not what arrived.
        EXPECT_EQ(s.readRaw(buffer, 1000), 85);
        // The value was 15 and the request 1000, which makes 1015, though only the 85 bytes from
        // 15 to the end of the file arrived. At the end of a file the value can thus pass the file
        // size.
        EXPECT_EQ(hook.getValue(), 1015);
        s.rewind();
        EXPECT_EQ(hook.getValue(), 0);
        s.seek(0, kSeekEnd);
        EXPECT_EQ(hook.getValue(), 0) << "a seek from the end leaves the value";
    }
}

TEST_F(StreamProgress, CancelledHookStopsFileTransfers)
{
    for (int32_t flags : { 3, 0x23 }) {
        writeFile("data.bin", "0123456789");
        FFileStream s(flags);
        if (flags & 0x20)
            s.setDescriptor(open(at("data.bin").c_str(), O_RDWR));
        else
            s.setFile(fopen(at("data.bin").c_str(), "r+b"));
        PositionHook hook;
        bool cancel = false;
        // The hook gets the address of the flag, so setting the local variable later is enough to
        // cancel. The variable has to outlive its use by the hook.
        hook.setCancelFlag(&cancel);
        s.setProgressHook(&hook);
        char buffer[4];
        EXPECT_EQ(s.readRaw(buffer, 4), 4);
        cancel = true;
        // A cancelled transfer answers -1, which sets it apart from the 0 of a read at the end.
        EXPECT_EQ(s.readRaw(buffer, 4), -1) << flags;
        EXPECT_EQ(s.writeRaw("zz", 2), -1);
        EXPECT_EQ(s.tell(), 4) << "the file position stays";
        EXPECT_EQ(hook.getValue(), 4) << "a refused transfer is not counted";
        cancel = false;
        s.setProgressHook(nullptr);
        EXPECT_EQ(s.readRaw(buffer, 4), 4);
        // With the hook removed, reading goes on at 4, so the refused calls did not move the file
        // position.
        EXPECT_EQ(std::string(buffer, 4), "4567");
        s.flush();
        // After the flush the file is unchanged, which shows that "zz" was not kept in a buffer to
        // be written later.
        EXPECT_EQ(readFile("data.bin"), "0123456789");
    }
}

TEST(StreamProgressBuffered, HookFollowsThePositionAndCancels)
{
    auto* inner = new RecordingStream(patternBytes(25000));
    auto* buffered = new FBufferedStream(inner, 10240, false);
    PositionHook hook;
    bool cancel = false;
    hook.setCancelFlag(&cancel);
    buffered->setProgressHook(&hook);

    std::vector<uint8_t> out(100);
    // The read from 10200 to 10300 passes 10240, the number given to the buffered stream, so the
    // value has to stay right across that boundary.
    buffered->seek(10200, kSeekSet);
    EXPECT_EQ(hook.getValue(), 10200);
    EXPECT_EQ(buffered->readRaw(out.data(), 100), 100);
    EXPECT_EQ(hook.getValue(), 10300) << "reads move the position and so the value";
    buffered->seek(0, kSeekEnd);
    EXPECT_EQ(hook.getValue(), 10300);

    cancel = true;
    // Forgets the transfers made so far, so the empty lists below prove that the cancelled calls
    // did not reach the inner stream.
    inner->clearRecord();
    EXPECT_EQ(buffered->readRaw(out.data(), 100), -1);
    EXPECT_EQ(buffered->writeRaw(out.data(), 20000), -1);
    EXPECT_EQ(buffered->tell(), 10300);
    EXPECT_TRUE(inner->reads.empty());
    EXPECT_TRUE(inner->writes.empty());
    // The buffered stream goes first, since it works on inner. The test holds its own reference to
    // inner and releases that last.
    buffered->release();
    inner->release();
}

// Records what a console hook asks of its console.
class RecordingConsole : public FConsole
{
    CM_DECLARE_IDENTITY(RecordingConsole, FConsole)
public:
    RecordingConsole* clone() const override { return new RecordingConsole(*this); }
    int32_t write(const char* text) override
    {
        events.push_back(std::string("write:") + text);
        return 1;
    }
    char readChar() override { return 0; }
    UPoint& getSize(UPoint& size) override
    {
        // A fixed size of 80 by 25 and a fixed cursor at 3,7 make the output predictable: they are
        // the source of "line:7" and "cursor:3,7" in the expected events.
        size.x = 80;
        size.y = 25;
        return size;
    }
    void beginLine(int32_t line) override { events.push_back("line:" + std::to_string(line)); }
    UPoint& getCursor(UPoint& cursor) override
    {
        cursor.x = 3;
        cursor.y = 7;
        return cursor;
    }
    void setCursor(const UPoint& p) override
    {
        events.push_back("cursor:" + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    FConsole& swapColors() override
    {
        events.push_back("swap");
        // The base class still does the swap after it is recorded, so the foreground colour
        // checked at the end of the bar test is the real state.
        return FConsole::swapColors();
    }

    std::vector<std::string> events;
};

TEST(StreamProgressConsole, BarIsDrawnWithThePercentage)
{
    // The bar takes its share of the 80 columns: 50 gives 40 blocks, 100 gives 80 and 0 gives
    // none. The percentage follows with two decimals.
    struct Case
    {
        int32_t value;
        std::string expected;
    };
    const Case cases[] = {
        { 50, "\n" + std::string(40, char(0xDB)) + "50.00 %" },
        { 0, "\n0.00 %" },
        { 100, "\n" + std::string(80, char(0xDB)) + "100.00 %" },
    };
    for (const Case& c : cases) {
        FILE* out = tmpfile();
        ASSERT_NE(out, nullptr);
        {
            FStdConsole console(out, nullptr);
            FConsoleHook hook(&console, FConsoleHook::kBar, "Copy");
            hook.setValue(c.value);
        }
        EXPECT_EQ(contentOf(out), c.expected) << c.value;
        fclose(out);
    }

    RecordingConsole console;
    FConsoleHook hook(&console, FConsoleHook::kBar, "Copy");
    EXPECT_EQ(hook.getPosition().y, 7) << "drawn where the cursor was";
    hook.setValue(50);
    // Column 36 centres the seven characters of "50.00 %" in 80 columns, with 36 free before and
    // 37 after. The bar of 40 blocks runs below them, so the colours are swapped for the text and
    // swapped back.
    const std::vector<std::string> half = {
        "line:7", "write:" + std::string(40, char(0xDB)), "cursor:36,7", "swap", "write:50.00 %", "swap",
    };
    EXPECT_EQ(console.events, half) << "the colours are swapped around the percentage";
    console.events.clear();
    hook.setValue(40);
    // At 40 the bar has 32 blocks and ends before column 36, so no swap is needed.
    const std::vector<std::string> under = {
        "line:7", "write:" + std::string(32, char(0xDB)), "cursor:36,7", "write:40.00 %",
    };
    EXPECT_EQ(console.events, under);
    EXPECT_EQ(console.getForeground(), 7);
}

TEST(StreamProgressConsole, TextModeShowsTitleAndText)
{
    RecordingConsole console;
    FConsoleHook hook(&console, FConsoleHook::kText, "Extract");
    hook.setValue(25);
    hook.setText("a.wav");
    // The line is made of percentage, title, a space, the text and three dots. An empty text
    // therefore leaves "Extract ...", and with no title either there are two spaces before the
    // dots.
    const std::vector<std::string> expected = {
        "line:7", "write:(25.00 %) Extract ...", "line:7", "write:(25.00 %) Extract a.wav...",
    };
    EXPECT_EQ(console.events, expected);

    RecordingConsole untitled;
    FConsoleHook plain(&untitled, FConsoleHook::kText, nullptr);
    plain.addValue(10);
    plain.addValue(5);
    const std::vector<std::string> added = {
        "line:7", "write:(10.00 %)  ...", "line:7", "write:(15.00 %)  ...",
    };
    EXPECT_EQ(untitled.events, added) << "one draw for each addition";
}

TEST(StreamProgressConsole, TurningCharacterGoesRound)
{
    RecordingConsole console;
    FConsoleHook hook(&console, FConsoleHook::kTurning, "");
    std::string turns;
    for (int i = 0; i < 9; ++i)
        hook.setValue(i);
    // A draw records two events, the cursor and then the write, so the loop goes in steps of two.
    // substr(6) cuts off the "write:" prefix. Nine draws go twice through the four characters and
    // return to the first.
    for (size_t i = 0; i < console.events.size(); i += 2) {
        EXPECT_EQ(console.events[i], "cursor:3,7");
        turns += console.events[i + 1].substr(6);
    }
    EXPECT_EQ(turns, "|/-\\|/-\\|");

    RecordingConsole quiet;
    FConsoleHook none(&quiet, 7, "");
    none.setValue(3);
    EXPECT_TRUE(quiet.events.empty()) << "an unknown mode draws nothing";
}

TEST(StreamProgressConsole, DrawsAtTheOutermostBeginAndTheLastEnd)
{
    RecordingConsole console;
    FConsoleHook hook(&console, FConsoleHook::kText, "T");
    hook.begin();
    hook.begin();
    hook.setValue(30);
    hook.setText("x");
    hook.end();
    EXPECT_TRUE(hook.isActive());
    // A draw in text mode is a line event and a write event, so half the events is the number of
    // draws.
    const size_t drawsBeforeLastEnd = console.events.size() / 2;
    // The last end moves the value from 30 to 100 and clears the text "x" before it draws, so the
    // closing line shows the bare title.
    hook.end();
    EXPECT_FALSE(hook.isActive());
    const std::vector<std::string> expected = {
        "line:7", "write:(0.00 %) T ...",  // outermost begin
        "line:7", "write:(30.00 %) T ...", // setValue
        "line:7", "write:(30.00 %) T x...", // setText
        "line:7", "write:(100.00 %) T ...", // last end: full range, empty text
    };
    EXPECT_EQ(drawsBeforeLastEnd, 3u) << "the inner begin and end draw nothing";
    EXPECT_EQ(console.events, expected);
    EXPECT_EQ(hook.getValue(), 100);
}

TEST_F(StreamProgress, CopyShowsItsProgressOnAConsole)
{
    writeFile("big.bin", std::string(200000, 'q'));
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    {
        FStdConsole console(out, nullptr);
        FConsoleHook hook(&console, FConsoleHook::kText, "Backup");
        FNPath source = path("big.bin");
        FNPath destination = path("copy.bin");
        // On success copyFile answers the destination pointer it was given.
        EXPECT_EQ(gFileSystem->copyFile(&source, &destination, &hook), &destination);
        EXPECT_EQ(hook.getCancelFlag(), nullptr) << "the copy's own flag is removed again";
        EXPECT_FALSE(hook.isActive());
    }
    const std::string shown = contentOf(out);
    fclose(out);
    EXPECT_EQ(readFile("copy.bin"), std::string(200000, 'q'));
    EXPECT_NE(shown.find("(0.00 %) Backup Copying File: big.bin..."), std::string::npos) << shown;
    // 65536 of 200000 bytes are 32.768 percent, shown as 32.77. The check therefore depends on the
    // copy reporting after its first 65536 bytes, and a different block size would need another
    // number here.
    EXPECT_NE(shown.find("(32.77 %) Backup Copying File: big.bin..."), std::string::npos) << shown;
    // The text is empty again in this line, as it is after the last end of a hook, and nothing may
    // be drawn after it.
    const std::string last = "\n(100.00 %) Backup ...";
    ASSERT_GE(shown.size(), last.size());
    EXPECT_EQ(shown.substr(shown.size() - last.size()), last);
}

} // namespace
