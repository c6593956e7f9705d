/*
 * Builds small zip archives in memory and checks how ZipArchive hands out their members, either as
 * one string or piece by piece to a sink. Each test passes the archive bytes through bytesOf to
 * open, looks a member up with find, and gives the result to read or readThroughWindow. An archive
 * object carries a running count of inflated bytes from one read to the next, so the order of
 * reads matters and cases that must not influence each other open their own ZipArchive.
 */
#include "test_xlsx_fixtures.h"

#include "import/office/zip_archive.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

// The span only points into the string, so the string has to outlive every use of it; passing a
// temporary would leave it dangling.
std::span<const std::uint8_t> bytesOf(const std::string &text)
{
    return { reinterpret_cast<const std::uint8_t *>(text.data()), text.size() };
}

// The limit given to a read bounds all members read from one archive together.
TEST(ZipArchive, OneInflateBudgetForAllMembers)
{
    const std::string zip = testing::makeZip({ { "a.xml", std::string(600, 'a') },
            { "b.xml", std::string(600, 'b') }, { "c.xml", std::string(600, 'c'), false } });
    const struct
    {
        const char *name;
        std::vector<const char *> reads;   // in order, each with the limit 1,500
        // Matched to reads by index, so it needs at least as many entries as reads.
        std::vector<ZipStatus> expected;
    } cases[] = {
        { "TwoMembersWithinTheBudget", { "a.xml", "b.xml" }, { ZipStatus::Ok, ZipStatus::Ok } },
        { "TheThirdPassesIt", { "a.xml", "b.xml", "c.xml" },
                { ZipStatus::Ok, ZipStatus::Ok, ZipStatus::TooLarge } },
        { "OneMemberReadThreeTimes", { "a.xml", "a.xml", "a.xml" },
                { ZipStatus::Ok, ZipStatus::Ok, ZipStatus::TooLarge } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new archive per case starts with nothing spent; a shared one would carry the 1,200
        // bytes of the first case into the next.
        ZipArchive archive;
        ASSERT_EQ(archive.open(bytesOf(zip), nullptr), ZipStatus::Ok);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            std::string text, detail;
            EXPECT_EQ(archive.read(*archive.find(c.reads[i]), 1500, text, &detail), c.expected[i])
                    << i;
            if (c.expected[i] == ZipStatus::TooLarge) {
                // The message counts the two members of 600 bytes already read, not the refused
                // one, whose 600 would have made 1,800.
                EXPECT_NE(detail.find("已解压的 1200 字节"), std::string::npos) << detail;
            }
        }
    }
    // A refused member spends nothing: a smaller one still fits.
    ZipArchive archive;
    ASSERT_EQ(archive.open(bytesOf(zip), nullptr), ZipStatus::Ok);
    std::string text;
    EXPECT_EQ(archive.read(*archive.find("a.xml"), 1000, text, nullptr), ZipStatus::Ok);
    // 600 bytes are spent and 600 more would make 1,200, over the limit of 1,000.
    EXPECT_EQ(archive.read(*archive.find("b.xml"), 1000, text, nullptr), ZipStatus::TooLarge);
    // Now 600 + 600 meets the limit exactly, which is still allowed. Had the refusal above been
    // charged, the sum would be 1,800 and this read would fail.
    EXPECT_EQ(archive.read(*archive.find("b.xml"), 1200, text, nullptr), ZipStatus::Ok);
}

// A member read through a small window arrives whole, however the sink takes it: up to its last
// line end, with lines longer than the window among them.
TEST(ZipArchive, AMemberReadThroughAWindowArrivesWhole)
{
    std::string text;
    for (int line = 0; line < 20'000; ++line)
        text += "第" + std::to_string(line) + "行"
                + (line % 5000 == 7 ? std::string(9000, 'x') : "") + "\n";
    const std::string zip = testing::makeZip({ { "a.xml", text }, { "b.xml", text, false } });
    ZipArchive archive;
    ASSERT_EQ(archive.open(bytesOf(zip), nullptr), ZipStatus::Ok);
    for (const char *name : { "a.xml", "b.xml" }) {
        SCOPED_TRACE(name);
        std::string arrived;
        bool ended = false;
        const ZipStatus status = archive.readThroughWindow(
                *archive.find(name), 1u << 30, 1024,
                [&](std::string_view window, bool complete) -> std::optional<std::size_t> {
                    // Once a window has been marked complete, the sink must not be called again.
                    EXPECT_FALSE(ended);
                    const std::size_t lineEnd = window.rfind('\n');
                    // Taking 0 when no line end is in sight leaves the bytes with the reader,
                    // which has to offer them again with more behind them. The last window is
                    // taken whole, since nothing follows it.
                    const std::size_t taken = complete || lineEnd == std::string_view::npos
                            ? (complete ? window.size() : 0)
                            : lineEnd + 1;
                    arrived.append(window.substr(0, taken));
                    ended = complete;
                    return taken;
                },
                nullptr);
        EXPECT_EQ(status, ZipStatus::Ok);
        EXPECT_TRUE(ended);
        EXPECT_EQ(arrived, text);
    }
}

// A damaged member read through a window is refused as a whole read refuses it, with the same
// words, also when the sink gave up on it early; an intact one is read to its end all the same.
TEST(ZipArchive, ADamagedMemberReadThroughAWindowIsRefusedAsAWholeRead)
{
    std::string text;
    // The multiplier scatters the numbers (0, 7919, 5831, ...), so neighbouring items differ in
    // more than their last digit.
    for (int line = 0; line < 5'000; ++line)
        text += "<si><t>名" + std::to_string(line * 7919 % 10007) + "</t></si>";
    const std::string intact = testing::makeZip({ { "a.xml", text } });
    const std::size_t central = intact.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Patches a copy of the intact archive, writing four little-endian bytes into the central
    // directory header. In that header the compressed size is at offset 20 and the uncompressed
    // size at 24; the member's data stays untouched.
    const auto withSize = [&](std::size_t field, std::uint32_t value) {
        std::string zip = intact;
        for (int i = 0; i < 4; ++i)
            zip[central + field + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return zip;
    };
    // Three of the four size bytes are enough, as the text itself stays under 120,000 bytes. The
    // casts to unsigned char keep bytes from 0x80 up from turning negative before the shift.
    const auto compressed
            = static_cast<std::uint32_t>(static_cast<unsigned char>(intact[central + 20])
                    | static_cast<unsigned char>(intact[central + 21]) << 8
                    | static_cast<unsigned char>(intact[central + 22]) << 16);
    std::string garbled = intact;
    // 30 bytes of fixed local header and 5 of the name "a.xml" come first; the 60 overwritten
    // bytes start 200 after them.
    for (std::size_t at = 30 + 5 + 200; at < 30 + 5 + 260; ++at)
        garbled[at] = '\xFF';
    const struct
    {
        const char *name;
        std::string zip;
    } cases[] = {
        { "intact", intact },
        { "longer than declared", withSize(24, static_cast<std::uint32_t>(text.size() - 10)) },
        { "shorter than declared", withSize(24, static_cast<std::uint32_t>(text.size() + 10)) },
        { "truncated", withSize(20, compressed / 2) },
        { "garbled", garbled },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZipArchive whole;
        // Opening succeeds for the damaged archives too; the damage is reported only when the
        // member is read.
        ASSERT_EQ(whole.open(bytesOf(c.zip), nullptr), ZipStatus::Ok);
        std::string read, readDetail;
        const ZipStatus readStatus = whole.read(*whole.find("a.xml"), 1u << 30, read, &readDetail);
        EXPECT_EQ(readStatus, c.zip == intact ? ZipStatus::Ok : ZipStatus::Damaged);
        for (const bool givesUp : { false, true }) {
            SCOPED_TRACE(givesUp);
            ZipArchive windowed;
            ASSERT_EQ(windowed.open(bytesOf(c.zip), nullptr), ZipStatus::Ok);
            std::string detail;
            const ZipStatus status = windowed.readThroughWindow(
                    *windowed.find("a.xml"), 1u << 30, 4096,
                    [&](std::string_view window, bool) -> std::optional<std::size_t> {
                        // Giving up on the first window must not change the outcome: the status is
                        // still Ok for the intact member and Damaged for the others.
                        if (givesUp)
                            return std::nullopt;
                        return window.size();
                    },
                    &detail);
            EXPECT_EQ(status, readStatus);
            EXPECT_EQ(detail, readStatus == ZipStatus::Ok ? "" : readDetail);
        }
    }
    // A stop asked for ends the read.
    const std::atomic<bool> stop { true };
    ZipArchive archive;
    ASSERT_EQ(archive.open(bytesOf(intact), nullptr), ZipStatus::Ok);
    EXPECT_EQ(archive.readThroughWindow(
                      *archive.find("a.xml"), 1u << 30, 1024,
                      [](std::string_view window, bool) { return std::optional(window.size()); },
                      nullptr, &stop),
            ZipStatus::Stopped);
}

}   // namespace
}   // namespace veltrana
