#include "extraction/extraction_run.h"
#include "import/office/zip_archive.h"
#include "output/export_results.h"
#include "reconcile/reconcile_run.h"
#include "support/temporary_folder.h"
#include "workspace_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace veltrana {
namespace {

using testing::putTable;

// The parts of a workbook package by name.
std::map<std::string, std::string> partsOf(const std::filesystem::path &path)
{
    std::map<std::string, std::string> parts;
    MappedFile file;
    EXPECT_TRUE(file.open(path)) << path;
    ZipArchive archive;
    EXPECT_EQ(archive.open(file.bytes(), nullptr), ZipStatus::Ok) << path;
    for (const ZipEntry &entry : archive.entries())
        EXPECT_EQ(archive.read(entry, 1u << 30, parts[entry.name], nullptr), ZipStatus::Ok);
    return parts;
}

std::vector<std::string> elements(
        const std::string &xml, const std::string &list, const std::string &element)
{
    std::smatch found;
    std::vector<std::string> items;
    if (!std::regex_search(
                xml, found, std::regex("<" + list + "[^>]*>([\\s\\S]*?)</" + list + ">")))
        return items;
    const std::string inside = found[1];
    const std::regex item("<" + element + "(?:\\s[^>]*)?/>|<" + element
            + "(?:\\s[^>]*)?>[\\s\\S]*?</" + element + ">");
    for (auto it = std::sregex_iterator(inside.begin(), inside.end(), item);
            it != std::sregex_iterator(); ++it)
        items.push_back(it->str());
    return items;
}

int attribute(const std::string &element, const std::string &name)
{
    std::smatch found;
    return std::regex_search(element, found, std::regex(name + "=\"(\\d+)\"")) ? std::stoi(found[1])
                                                                               : 0;
}

// libxlsxwriter writes black as the theme's text colour.
std::string rgbIn(const std::string &element, const std::string &tag)
{
    if (element.find("<" + tag + " theme=\"1\"") != std::string::npos)
        return "000000";
    std::smatch found;
    return std::regex_search(element, found, std::regex("<" + tag + " rgb=\"FF([0-9A-F]{6})\""))
            ? std::string(found[1])
            : std::string();
}

// The text colour and fill of a cell of the first sheet, as RRGGBB ("" for none), read from the
// package itself.
struct CellLook
{
    std::string text;
    std::string fill;
};

CellLook lookOf(const std::map<std::string, std::string> &parts, const std::string &cell)
{
    const std::string &sheet = parts.at("xl/worksheets/sheet1.xml");
    const std::string &styles = parts.at("xl/styles.xml");
    std::smatch found;
    int style = 0;
    if (std::regex_search(sheet, found, std::regex("<c r=\"" + cell + "\"[^>]*?s=\"(\\d+)\"")))
        style = std::stoi(found[1]);
    const auto formats = elements(styles, "cellXfs", "xf");
    const auto fonts = elements(styles, "fonts", "font");
    const auto fills = elements(styles, "fills", "fill");
    const std::string &format = formats.at(static_cast<std::size_t>(style));
    return { rgbIn(fonts.at(static_cast<std::size_t>(attribute(format, "fontId"))), "color"),
        rgbIn(fills.at(static_cast<std::size_t>(attribute(format, "fillId"))), "fgColor") };
}

Workspace monthPair()
{
    Workspace workspace;
    putTable(workspace, BankId::Query, 0,
            { { "身份证号", "姓名", "地址" }, { "110", "张三", "北京" }, { "120", "李四", "上海" },
                    { "130", "赵六", "" } });
    putTable(workspace, BankId::Source, 0,
            { { "临时序号", "姓名", "身份证号", "地址" }, { "A2", "张三", "110", "天津" },
                    { "A3", "王五", "140", "深圳" }, { "A4", "赵六", "130", "广州" } });
    workspace.condition.keyHeader1.text = "身份证号";
    return workspace;
}

// The workbook keeps what the window shows: changed cells on yellow (an emptied or filled cell
// too), added rows green, removed rows red; the other cells plain.
TEST(DiffExport, WorkbookKeepsTheColours)
{
    const testing::TemporaryFolder folder("diff-export");
    Workspace workspace = monthPair();
    ScriptedUiPort ui;
    startReconcile(workspace, ui, FixedTextMeasurer());
    // Columns A.. are 核对, 姓名, 身份证号, 地址, 原值.
    const auto target = folder.path() / "核对.xlsx";
    ui.savePaths.push_back(target);
    ASSERT_TRUE(exportResults(workspace, ui).written);
    const auto parts = partsOf(target);
    const struct
    {
        const char *cell;
        const char *text;
        const char *fill;
    } cases[] = {
        { "D2", "000000", "FFFF00" },   // 张三's address changed
        { "B2", "000000", "" },
        { "D3", "000000", "FFFF00" },   // 赵六's address was empty
        { "A4", "008000", "" },         // 王五 joined
        { "C4", "008000", "" },
        { "A5", "FF0000", "" },   // 李四 left
        { "D5", "FF0000", "" },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.cell);
        const CellLook look = lookOf(parts, each.cell);
        EXPECT_EQ(look.text, each.text);
        EXPECT_EQ(look.fill, each.fill);
    }
}

// After a normal run the export writes one plain format as before, whatever colours the rows
// show: the red rows of values not found stay black in the workbook.
TEST(DiffExport, NormalRunExportsNoCellColours)
{
    const testing::TemporaryFolder folder("diff-export-plain");
    Workspace workspace = monthPair();
    ScriptedUiPort ui;
    startReconcile(workspace, ui, FixedTextMeasurer());
    putTable(workspace, BankId::Query, 0, { { "身份证号" }, { "110" }, { "999" } });
    startExtraction(workspace, ui, FixedTextMeasurer());
    ASSERT_EQ(workspace.resultTable(0).cellTextColour(2, 1), Colours::Red);
    const auto target = folder.path() / "结果.xlsx";
    ui.savePaths.push_back(target);
    ASSERT_TRUE(exportResults(workspace, ui).written);
    const auto parts = partsOf(target);
    EXPECT_EQ(elements(parts.at("xl/styles.xml"), "cellXfs", "xf").size(), 2u);
    EXPECT_EQ(lookOf(parts, "A3").text, "000000");
}

}   // namespace
}   // namespace veltrana
