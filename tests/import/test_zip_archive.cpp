#include "test_xlsx_fixtures.h"

#include "import/office/zip_archive.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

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
        ZipArchive archive;
        ASSERT_EQ(archive.open(bytesOf(zip), nullptr), ZipStatus::Ok);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            std::string text, detail;
            EXPECT_EQ(archive.read(*archive.find(c.reads[i]), 1500, text, &detail), c.expected[i])
                    << i;
            if (c.expected[i] == ZipStatus::TooLarge) {
                EXPECT_NE(detail.find("已解压的 1200 字节"), std::string::npos) << detail;
            }
        }
    }
    // A refused member spends nothing: a smaller one still fits.
    ZipArchive archive;
    ASSERT_EQ(archive.open(bytesOf(zip), nullptr), ZipStatus::Ok);
    std::string text;
    EXPECT_EQ(archive.read(*archive.find("a.xml"), 1000, text, nullptr), ZipStatus::Ok);
    EXPECT_EQ(archive.read(*archive.find("b.xml"), 1000, text, nullptr), ZipStatus::TooLarge);
    EXPECT_EQ(archive.read(*archive.find("b.xml"), 1200, text, nullptr), ZipStatus::Ok);
}

}   // namespace
}   // namespace veltrana
