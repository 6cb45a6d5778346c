/*
 * Drives FParser over short texts held in memory and checks what it reads and where it stops. The
 * parser keeps one character read ahead, which getCurrent shows, and 0 there means the end of the
 * input. Calls within a test build on each other, because each one leaves the position where the
 * next begins.
 */
#include "framework/xml/fparser.h"
#include "framework/xml/tests/xmltestitem.h"

#include <gtest/gtest.h>

namespace {

// Keeps a stream and the parser reading it together for one test. stream has to stay declared
// before parser: members are initialised in declaration order, and the parser is built from the
// stream.
struct ParserOver
{
    explicit ParserOver(const std::string& text)
        : stream(streamOf(text))
        , parser(stream)
    {
    }
    ~ParserOver() { stream->decRef(); }
    FMemoryStream* stream;
    FParser parser;
};

} // namespace

TEST(FParser, ConstructionReadsTheFirstCharacter)
{
    ParserOver p("xy");
    EXPECT_EQ(p.parser.getCurrent(), 'x');
    FParser empty;
    EXPECT_EQ(empty.getCurrent(), 0);
}

TEST(FParser, ReadTokenSplitsAtSeparatorsAndSkipsThem)
{
    ParserOver p("ab c");
    FTypes::String t;
    EXPECT_TRUE(p.parser.readToken(t, true));
    EXPECT_STREQ(t.text(), "ab");
    // The space that ended "ab" is gone already, so the next token starts at once.
    EXPECT_EQ(p.parser.getCurrent(), 'c');
    EXPECT_TRUE(p.parser.readToken(t, true));
    EXPECT_STREQ(t.text(), "c");
    EXPECT_FALSE(p.parser.readToken(t, true));
}

TEST(FParser, AcceptTakesOnlyTheCurrentCharacter)
{
    ParserOver p("ab");
    EXPECT_FALSE(p.parser.accept('b'));
    EXPECT_EQ(p.parser.getCurrent(), 'a');
    EXPECT_TRUE(p.parser.accept('a'));
    EXPECT_EQ(p.parser.getCurrent(), 'b');
    EXPECT_TRUE(p.parser.accept('b'));
    EXPECT_EQ(p.parser.getCurrent(), 0);
}

TEST(FParser, ReadWordAppendsWordCharacters)
{
    ParserOver p(" x");
    FTypes::String w("pre");
    // A word cannot start at a space: the call fails and leaves both the string and the position
    // alone.
    EXPECT_FALSE(p.parser.readWord(w));
    EXPECT_STREQ(w.text(), "pre");
    EXPECT_EQ(p.parser.getCurrent(), ' ');

    ParserOver q("ab1.c_d!");
    q.parser.setWordChars("._");
    // Letters and the digit are taken though setWordChars named only '.' and '_': the set adds to
    // them.
    EXPECT_TRUE(q.parser.readWord(w));
    EXPECT_STREQ(w.text(), "preab1.c_d");
    EXPECT_EQ(q.parser.getCurrent(), '!');
}

TEST(FParser, LinesAndLineEnds)
{
    ParserOver p("one\r\ntwo\nlast");
    FTypes::String line;
    EXPECT_TRUE(p.parser.readLine(line));
    EXPECT_STREQ(line.text(), "one");
    // CR LF: only the CR is taken, the LF stays current.
    EXPECT_EQ(p.parser.getCurrent(), '\n');
    // The LF left over ends a line of its own, so CR LF yields "one" and then an empty line.
    EXPECT_TRUE(p.parser.readLine(line));
    EXPECT_STREQ(line.text(), "");
    EXPECT_TRUE(p.parser.skipLine());
    EXPECT_TRUE(p.parser.readLine(line));
    EXPECT_STREQ(line.text(), "last");
    EXPECT_FALSE(p.parser.readLine(line));
    EXPECT_FALSE(p.parser.skipLine());
}

TEST(FParser, ReadCharsStopsAtTheEnd)
{
    ParserOver p("abc");
    FTypes::String t;
    EXPECT_EQ(p.parser.readChars(t, 2), 2);
    // Five are asked for and one is left: the result counts what was read, and "c" is appended to
    // "ab".
    EXPECT_EQ(p.parser.readChars(t, 5), 1);
    EXPECT_STREQ(t.text(), "abc");
}

TEST(FParser, ReadUntilRemovesTheTerminator)
{
    ParserOver p("key-->rest");
    FTypes::String t;
    EXPECT_TRUE(p.parser.readUntil("-->", t));
    EXPECT_STREQ(t.text(), "key");
    EXPECT_EQ(p.parser.getCurrent(), 'r');
    // The end of the input first: false, the string holds what was read.
    EXPECT_FALSE(p.parser.readUntil(";", t));
    // Not "keyrest": readUntil starts the string afresh, where readChars appends.
    EXPECT_STREQ(t.text(), "rest");
}

TEST(FParser, RewindAndSetStreamStartOver)
{
    ParserOver p("ab");
    p.parser.accept('a');
    EXPECT_TRUE(p.parser.rewind());
    EXPECT_EQ(p.parser.getCurrent(), 'a');
    FMemoryStream* other = streamOf("z");
    // Puts the stream at its end, so 'z' can only be seen if setStream goes back to the start.
    other->seek(1, kSeekSet);
    EXPECT_TRUE(p.parser.setStream(other));
    EXPECT_EQ(p.parser.getCurrent(), 'z');
    other->decRef();
}

TEST(FParser, SplitKeyValueAtTheFirstEqualsSign)
{
    FTypes::String k, v;
    EXPECT_TRUE(FParser::splitKeyValue("a=b=c", k, v));
    EXPECT_STREQ(k.text(), "a");
    EXPECT_STREQ(v.text(), "b=c");
    EXPECT_FALSE(FParser::splitKeyValue("abc", k, v));
    EXPECT_FALSE(FParser::splitKeyValue(nullptr, k, v));
}

TEST(FParser, SeparatorsAreConfigurable)
{
    ParserOver p("a,b;c");
    p.parser.setSeparators(",;");
    FTypes::String t;
    EXPECT_TRUE(p.parser.readToken(t, true));
    EXPECT_STREQ(t.text(), "a");
    EXPECT_TRUE(p.parser.isSeparator(';'));
    EXPECT_FALSE(p.parser.isSeparator(0));
    // The comma went with the token and 'b' is current, so there is nothing to skip here.
    p.parser.skipSeparators();
    // With false the separator that ends the token stays current.
    EXPECT_TRUE(p.parser.readToken(t, false));
    EXPECT_STREQ(t.text(), "b");
    EXPECT_EQ(p.parser.getCurrent(), ';');
}
