/*
 * Checks the message stream that carries database tables from a helper to the reader, and the text
 * that stored dates and numbers turn into. Well-formed streams come from MdbMessageEncoder: a
 * hello, then tables with their rows, then done. MdbMessageDecoder takes them in pieces of any
 * size and ends as Done, Broken or still Reading, and takeResult() then gives the book or the
 * error. Malformed streams are put together by hand from frame() and u32(), since the encoder is
 * there to write proper ones.
 */
#include "import/office/mdb_messages.h"

#include "test_doc_fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using Rows = std::vector<std::vector<std::string>>;

// One frame written by hand: type, payload length, payload.
std::string frame(char type, const std::string &payload)
{
    // The length follows the type as four bytes, lowest first. A payload of 258 bytes gives 02 01
    // 00 00; the cast to char keeps the low eight bits of each shift.
    std::string out(1, type);
    for (int i = 0; i < 4; ++i)
        out.push_back(char(payload.size() >> (8 * i)));
    return out + payload;
}

// The same byte order as the length in a frame. It writes counts and lengths inside payloads,
// including ones that do not match what follows.
std::string u32(std::uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(char(value >> (8 * i)));
    return out;
}

// An accepted stream begins with this greeting, so the malformed cases put it first to make sure
// that it is the later part that gets refused.
std::string hello()
{
    MdbMessageEncoder encoder;
    encoder.hello();
    return encoder.buffer();
}

// A table of one text field, opened.
std::string oneFieldTable()
{
    MdbMessageEncoder encoder;
    const MdbField field { "name", MdbFieldKind::Text };
    // The encoder takes a range of fields; a pointer and a count of 1 make one from a single
    // object. The table is left open, so a case can add rows, an end or something wrong.
    encoder.table("t", { &field, 1 });
    return encoder.buffer();
}

std::string oneCellRow(std::string_view cell)
{
    MdbMessageEncoder encoder;
    encoder.row({ &cell, 1 });
    return encoder.buffer();
}

TEST(MdbMessages, TablesArriveWhateverPiecesTheStreamComesIn)
{
    MdbMessageEncoder encoder;
    encoder.hello();
    // The blanks around the first field name are deliberate: the header row is expected to show it
    // trimmed.
    const std::vector<MdbField> fields = { { " 编号 ", MdbFieldKind::Number },
        { "日期", MdbFieldKind::DateTime }, { "备注", MdbFieldKind::Text } };
    encoder.table("人员", fields);
    // The records mix plain values with awkward ones: a trailing zero, a comma as decimal sign,
    // padded text, an empty date, and text in a number field, which is shown as it stands.
    const std::vector<std::vector<std::string_view>> records = {
        { "3.50", "41039", "  a  " },
        { "1,5", "41039.5729166667", "" },
        { "not a number", "", "甲乙" },
    };
    for (const auto &record : records)
        encoder.row(record);
    encoder.tableEnd();
    encoder.table("空", fields);
    encoder.tableEnd();
    encoder.skipped("多余");
    encoder.done();
    const std::string stream = encoder.buffer();

    // Pieces of one byte split each length and each multi-byte character, pieces of seven fall
    // across frame borders, and the last round feeds the whole stream at once.
    for (const std::size_t piece : { std::size_t(1), std::size_t(7), stream.size() }) {
        SCOPED_TRACE(piece);
        const std::filesystem::path path = "a.mdb";
        const ReadLimits limits;
        MdbMessageDecoder decoder(path, limits);
        for (std::size_t at = 0; at < stream.size(); at += piece)
            decoder.feed(std::string_view(stream).substr(at, piece));
        ASSERT_EQ(decoder.state(), MdbMessageDecoder::State::Done) << decoder.problem();
        const ImportResult result = decoder.takeResult();
        ASSERT_EQ(book(result).sheets.size(), 2u);
        EXPECT_EQ(book(result).sheets[0].name, "人员");
        EXPECT_EQ(cells(book(result).sheets[0].table),
                (Rows { { "编号", "日期", "备注" }, { "3.5", "2012/5/10", "a" },
                        { "1.5", "2012/5/10 13:45:00", "" }, { "not a number", "", "甲乙" } }));
        // A table that ends without rows still yields its header row, so it counts as a sheet with
        // one row.
        EXPECT_EQ(cells(book(result).sheets[1].table), (Rows { { "编号", "日期", "备注" } }));
        EXPECT_EQ(book(result).skippedSheets, std::vector<std::string> { "多余" });
    }
}

TEST(MdbMessages, NumbersShowAtMostFifteenSignificantDigits)
{
    MdbMessageEncoder encoder;
    encoder.hello();
    const std::vector<MdbField> fields = { { "证号", MdbFieldKind::Number } };
    encoder.table("人员", fields);
    // Both values have eighteen digits, more than the fifteen that are kept, and are shown in
    // exponent form with six: 1.234567... times ten to the 14th is rounded to 1.23457E+14.
    for (const std::vector<std::string_view> &record :
            { std::vector<std::string_view> { "440305197505032128" }, { "123456789012345.678" } })
        encoder.row(record);
    encoder.tableEnd();
    encoder.done();
    const std::filesystem::path path = "a.mdb";
    const ReadLimits limits;   // the decoder keeps both by reference
    MdbMessageDecoder decoder(path, limits);
    decoder.feed(encoder.buffer());
    ASSERT_EQ(decoder.state(), MdbMessageDecoder::State::Done) << decoder.problem();
    EXPECT_EQ(cells(book(decoder.takeResult()).sheets.at(0).table),
            (Rows { { "证号" }, { "4.40305E+17" }, { "1.23457E+14" } }));
}

TEST(MdbMessages, DatesShowForEveryDayAccessHolds)
{
    struct Case
    {
        double stored;
        std::string shown;
    };
    // The whole part counts days from 1899/12/30 and the fraction is the time of day: .5729166667
    // of 24 hours is 13.75 hours, or 13:45. For -1.25 the whole part goes back one day to 12/29,
    // and .25 goes forward to 6:00. The two values just outside the range, -657435 and 2958466,
    // come back as numbers.
    const Case cases[] = {
        { 41039, "2012/5/10" },
        { 41039.5729166667, "2012/5/10 13:45:00" },
        { 41039.99999999, "2012/5/11" },   // the time rounds to the next midnight
        { 0, "1899/12/30" },
        { 2, "1900/1/1" },
        // Before 1899-12-30 the day counts back and the time of day forward.
        { -0.5, "1899/12/30 12:00:00" },
        { -1.25, "1899/12/29 6:00:00" },
        { -728.25, "1898/1/1 6:00:00" },
        { -463126, "0632/1/1" },
        { -657434, "0100/1/1" },
        { 2958465.99998843, "9999/12/31 23:59:59" },
        { 2958465.99999999, "9999/12/31 23:59:59" },   // no next midnight to round to
        { 73051, "2100/1/1" },
        // No day Access holds: the number as it is.
        { -657435, "-657435" },
        { 2958466, "2958466" },
        { std::numeric_limits<double>::quiet_NaN(), "" },
        { std::numeric_limits<double>::infinity(), "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(mdbDateText(c.stored), c.shown);
    }
    // Cell text reaches the same conversion with blanks around the number allowed, and an empty
    // cell stays empty instead of becoming day 0.
    EXPECT_EQ(mdbCellText(MdbFieldKind::DateTime, " -463126 "), "0632/1/1");
    EXPECT_EQ(mdbCellText(MdbFieldKind::DateTime, ""), "");
}

TEST(MdbMessages, AFailureTheHelperReportsBecomesTheError)
{
    MdbMessageEncoder encoder;
    encoder.hello();
    const MdbField field { "n", MdbFieldKind::Text };
    // The table is still open when the failure arrives. That is allowed: after a failure, done may
    // follow without a table end.
    encoder.table("t", { &field, 1 });
    encoder.failure(ImportErrorKind::TooLarge, "table \"t\" has more rows than a sheet can hold");
    encoder.done();
    const std::filesystem::path path = "big.mdb";
    const ReadLimits limits;
    MdbMessageDecoder decoder(path, limits);
    ASSERT_EQ(decoder.feed(encoder.buffer()), MdbMessageDecoder::State::Done);
    const ImportError failure = error(decoder.takeResult());
    EXPECT_EQ(failure.kind, ImportErrorKind::TooLarge);
    // The stream carries the kind and the detail. The path is the one given to the decoder.
    EXPECT_EQ(failure.path, "big.mdb");
    EXPECT_EQ(failure.detail, "table \"t\" has more rows than a sheet can hold");
}

TEST(MdbMessages, StreamsThatBreakTheProtocolOrTheLimitsAreRefused)
{
    ReadLimits limits;
    limits.maxSheets = 1;
    // The header row counts as well. With one field, the header and three records make four cells,
    // one more than allowed.
    limits.maxCellsPerSheet = 3;
    const std::string done = frame('D', "");
    const std::string end = frame('E', "");
    // Each case breaks one rule after a start that is otherwise correct. A row holds a cell count
    // and then a length and bytes for each cell, so "cut short" promises five bytes and brings
    // two. The oversized frame has no payload at all: its length alone must be enough to refuse
    // it. In the unknown failure kind the literal is split because "b" and "a" would otherwise be
    // read as further hex digits of the escape.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "no hello", oneFieldTable() + end + done },
        { "another protocol", frame('H', u32(MdbProtocolVersion + 1)) + done },
        { "a frame beyond the largest", hello() + "R" + u32(MdbMaxFrameBytes + 1) },
        { "an unknown message", hello() + frame('Q', "") + done },
        { "a row outside a table", hello() + oneCellRow("a") + done },
        { "a row of the wrong width",
                hello() + oneFieldTable() + frame('R', u32(2) + u32(0) + u32(0)) },
        { "a row cut short", hello() + oneFieldTable() + frame('R', u32(1) + u32(5) + "ab") },
        { "a field of no known kind",
                hello() + frame('T', u32(1) + "t" + u32(1) + "\x07" + u32(1) + "n") },
        { "more tables than the limit", hello() + oneFieldTable() + end + oneFieldTable() },
        { "more rows than the limit",
                hello() + oneFieldTable() + oneCellRow("a") + oneCellRow("b") + oneCellRow("c") },
        { "a table inside a table", hello() + oneFieldTable() + oneFieldTable() },
        { "the end inside a table", hello() + oneFieldTable() + done },
        { "a failure of no known kind",
                hello()
                        + frame('X',
                                "\x09"
                                "bad")
                        + done },
        { "a message after a failure",
                hello() + frame('X', std::string(1, '\x02') + "bad") + oneFieldTable() },
        { "bytes after the end", hello() + done + "x" },
    };
    for (const auto &[name, stream] : cases) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = "a.mdb";
        MdbMessageDecoder decoder(path, limits);
        // Several streams still contain a proper done after the bad message. The state must stay
        // Broken and not be turned into Done by it.
        EXPECT_EQ(decoder.feed(stream), MdbMessageDecoder::State::Broken);
        EXPECT_FALSE(decoder.problem().empty());
    }

    // A stream that simply ends is still waiting for the rest; the reader takes that as damage.
    const std::filesystem::path path = "a.mdb";
    MdbMessageDecoder decoder(path, limits);
    // Not an error for the decoder, which cannot know whether more bytes will come.
    EXPECT_EQ(decoder.feed(hello() + oneFieldTable()), MdbMessageDecoder::State::Reading);
}

}   // namespace
}   // namespace veltrana
