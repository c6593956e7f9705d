#include "extraction/condition_controls.h"
#include "extraction/extraction_run.h"
#include "import/import_driver.h"
#include "output/deep_extraction.h"
#include "shell/table_model.h"
#include "support/xlsx_fixture.h"
#include "workspace/editing_commands.h"
#include "workspace/sorting.h"

#include <QAbstractItemModelTester>
#include <QColor>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace veltrana;
using veltrana::testing::FixtureSheet;
using veltrana::testing::TemporaryFolder;
using veltrana::testing::writeXlsxFixture;

namespace {

// Everything Qt warns about while the models are checked.
QStringList warnings;

void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
}

// Differences between what the model answers and what the table holds.
std::string differences(const TableModel &model)
{
    const Table &table = model.table();
    if (model.rowCount() != table.rowCount() || model.columnCount() != table.columnCount())
        return "counts differ";
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < table.columnCount(); ++column)
            if (model.data(model.index(row, column)).toString().toStdString() != table.cellText(row, column))
                return "cell " + std::to_string(row) + "," + std::to_string(column);
    return {};
}

} // namespace

// Qt's own checker watches the model of every table through a whole session of commands: every
// signal is well formed and in order, and the model answers what the table holds.
TEST(TableModel, FollowsEveryCommandAsQtRequires)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    TemporaryFolder folder("table-model");
    std::vector<std::vector<std::string>> query { { "姓名" } };
    std::vector<std::vector<std::string>> source { { "姓名", "电话" } };
    for (int row = 1; row <= 3000; ++row) {
        query.push_back({ "人" + std::to_string(row * 2) });
        source.push_back({ "人" + std::to_string(row), std::to_string(100000 + row) });
    }
    ASSERT_TRUE(writeXlsxFixture(folder / "查询.xlsx", { FixtureSheet { "人员", query } }));
    ASSERT_TRUE(writeXlsxFixture(folder / "名单.xlsx", { FixtureSheet { "人员", source } }));

    Workspace ws;
    std::vector<std::unique_ptr<TableModel>> models;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (BankId bank : { BankId::Query, BankId::Source, BankId::Result })
        for (Table &table : ws.bank(bank).tables) {
            models.push_back(std::make_unique<TableModel>(table));
            testers.push_back(std::make_unique<QAbstractItemModelTester>(models.back().get(),
                    QAbstractItemModelTester::FailureReportingMode::Warning));
        }
    // A view keeps persistent indexes on the rows it shows; a sort must move them with the rows.
    TableModel &result = *models[20];
    QPersistentModelIndex followed;

    const auto expectConsistent = [&](const char *step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        for (const auto &model : models)
            EXPECT_EQ(differences(*model), "");
    };
    SilentUiPort ui;
    const FixedTextMeasurer measurer;
    ASSERT_EQ(importDocument(ws, ui, ImportSide::Query, folder / "查询.xlsx"), ImportOutcome::Imported);
    ASSERT_EQ(importDocument(ws, ui, ImportSide::Source, folder / "名单.xlsx"), ImportOutcome::Imported);
    expectConsistent("import");
    typeKeyHeader1(ws, "姓名");
    startExtraction(ws, ui, measurer);
    expectConsistent("run");
    followed = result.index(5, 1);
    const std::string followedText = followed.data().toString().toStdString();
    resultHeaderDoubleClicked(ws, ui, 0, 1);
    expectConsistent("sort");
    ASSERT_TRUE(followed.isValid());
    EXPECT_EQ(followed.data().toString().toStdString(), followedText);
    EXPECT_NE(followed.row(), 5);
    int red = 0;
    for (int row = 1; row < result.rowCount(); ++row)
        red += result.index(row, 1).data(Qt::ForegroundRole).value<QColor>() == QColor(255, 0, 0);
    EXPECT_EQ(red, 1500);   // the query values no source row holds
    deepExtraction(ws, ui, measurer);
    expectConsistent("deep extraction");
    MemoryClipboard clipboard;
    clipboard.setText("甲,乙\r\n丙\t丁\r\n");
    ws.queryTable(0).setCursor(2, 0);
    pasteIntoQuery(ws, ui, clipboard);
    insertRows(ws, ui, BankId::Query, "5000");
    ws.sourceTable(0).selectRange(3, 0, 40, 2);
    deleteRows(ws, ui, BankId::Source);
    insertColumn(ws, ui, BankId::Source);
    ws.queryTable(0).setCursor(3, 0);
    insertRow(ws, ui, BankId::Query);
    ws.sourceTable(0).selectRange(2, 0, 2, 1);
    ws.sourceTable(0).setCursor(2, 1);
    deleteSelectedRows(ws, ui, BankId::Source);
    ws.sourceTable(0).setCursor(1, 2);
    deleteColumns(ws, ui, BankId::Source);
    ws.sourceTable(0).setCellText(4, 1, "改");
    expectConsistent("edits");
    clearBank(ws, ui, BankId::Query);
    clearBank(ws, ui, BankId::Result);
    expectConsistent("clear");
    qInstallMessageHandler(previous);
}

TEST(TableModel, ShowsFormatsAndMarks)
{
    Table table;
    TableModel model(table);
    table.setFixedRowCount(1);
    table.setCellText(0, 0, "标题");
    table.setCellText(1, 0, "甲");
    table.setRangeFormat(1, 0, 1, 0, { Colours::Blue, Colours::Cyan, Alignment::Right, true });
    table.setColumnKind(1, ColumnKind::CheckBox);
    table.setCellChecked(2, 1, true);

    const QModelIndex cell = model.index(1, 0);
    EXPECT_EQ(cell.data().toString(), QString("甲"));
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
    EXPECT_EQ(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(model.flags(cell) & Qt::ItemIsEditable);   // read-only
    EXPECT_TRUE(model.flags(model.index(2, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsEnabled);   // a fixed cell
    EXPECT_FALSE(model.index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.index(2, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_TRUE(model.flags(model.index(2, 1)) & Qt::ItemIsUserCheckable);
}
