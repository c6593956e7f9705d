#include "import/import_driver.h"
#include "reconcile/diff_result_table.h"
#include "shell/table_model.h"
#include "support/command_session.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace veltrana;
using veltrana::testing::ComparisonWorkbooks;
using veltrana::testing::runCommandSession;
using veltrana::testing::TemporaryFolder;
using veltrana::testing::writeComparisonWorkbooks;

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
            if (model.data(model.index(row, column)).toString().toStdString()
                    != table.cellText(row, column))
                return "cell " + std::to_string(row) + "," + std::to_string(column);
    return {};
}

}   // namespace

// Qt's own checker watches the model of every table through a whole session of commands: every
// signal is well formed and in order, and the model answers what the table holds.
TEST(TableModel, FollowsEveryCommandAsQtRequires)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    TemporaryFolder folder("table-model");
    const ComparisonWorkbooks books = writeComparisonWorkbooks(folder, 3000);

    Workspace ws;
    std::vector<std::unique_ptr<TableModel>> models;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (BankId bank : { BankId::Query, BankId::Source, BankId::Result })
        for (Table &table : ws.bank(bank).tables) {
            models.push_back(std::make_unique<TableModel>(table));
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                    models.back().get(), QAbstractItemModelTester::FailureReportingMode::Warning));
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
    ASSERT_EQ(importDocument(ws, ui, ImportSide::Query, books.query), ImportOutcome::Imported);
    ASSERT_EQ(importDocument(ws, ui, ImportSide::Source, books.source), ImportOutcome::Imported);
    expectConsistent("import");
    std::string followedText;
    runCommandSession(ws, ui, measurer, [&](std::string_view step) {
        expectConsistent(std::string(step).c_str());
        if (step == "run") {
            followed = result.index(5, 1);
            followedText = followed.data().toString().toStdString();
        } else if (step == "sort") {
            ASSERT_TRUE(followed.isValid());
            EXPECT_EQ(followed.data().toString().toStdString(), followedText);
            EXPECT_NE(followed.row(), 5);
            int red = 0;
            for (int row = 1; row < result.rowCount(); ++row)
                red += result.index(row, 1).data(Qt::ForegroundRole).value<QColor>()
                        == QColor(255, 0, 0);
            EXPECT_EQ(red, 1500);   // the query values no source row holds
        }
    });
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
    EXPECT_EQ(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(model.flags(cell) & Qt::ItemIsEditable);   // read-only
    EXPECT_TRUE(model.flags(model.index(2, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsEnabled);   // a fixed cell
    EXPECT_FALSE(model.index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.index(2, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_TRUE(model.flags(model.index(2, 1)) & Qt::ItemIsUserCheckable);

    // A view learns the widths a reset gives back, without asking for them.
    QSignalSpy widths(&model, &TableModel::columnWidthsChanged);
    table.setColumnWidth(2, 33);
    table.resetTable();
    ASSERT_EQ(widths.count(), 2);
    EXPECT_EQ(widths[1], (QList<QVariant> { 0, table.columnCount() - 1 }));
}

// The model writes only check marks, and only where the person may change them; texts go
// through the window's commands.
TEST(TableModel, WritesCheckMarksOnly)
{
    Table table;
    TableModel model(table);
    table.setColumnKind(1, ColumnKind::CheckBox);
    table.setRangeReadOnly(3, 1, 3, 1, true);
    table.setCellText(2, 0, "甲");

    EXPECT_TRUE(model.setData(model.index(2, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(table.cellChecked(2, 1));
    EXPECT_TRUE(model.setData(model.index(2, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(table.cellChecked(2, 1));
    EXPECT_FALSE(model.setData(model.index(3, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(table.cellChecked(3, 1));
    EXPECT_FALSE(model.setData(model.index(2, 0), QString("乙"), Qt::EditRole));
    EXPECT_EQ(table.cellText(2, 0), "甲");
    table.setEditable(false);
    EXPECT_FALSE(model.setData(model.index(2, 1), Qt::Checked, Qt::CheckStateRole));

    // What a grid asks beyond Qt's roles; a header cell keeps the header's text colour unless
    // it has its own.
    table.setFixedRowCount(1);
    EXPECT_TRUE(model.index(0, 2).data(TableModel::FixedCellRole).toBool());
    EXPECT_FALSE(model.index(1, 2).data(TableModel::FixedCellRole).toBool());
    EXPECT_EQ(model.index(1, 1).data(TableModel::ColumnKindRole).toInt(),
            static_cast<int>(ColumnKind::CheckBox));
    EXPECT_FALSE(model.index(0, 2).data(Qt::ForegroundRole).isValid());
    table.setRangeTextColour(0, 2, 0, 2, Colours::Red);
    EXPECT_EQ(model.index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
}

// A cell that 核对差异 found changed shows its old text as its tip; the others show none.
TEST(TableModel, ChangedCellTellsItsOldTextAsTip)
{
    Table oldTable;
    Table newTable;
    const auto fill = [](Table &table, const std::vector<std::vector<std::string>> &rows) {
        table.setColumnCount(3);
        table.deleteRows(0, table.rowCount());
        for (const auto &row : rows)
            table.appendRow(std::vector<Text>(row.begin(), row.end()));
    };
    fill(oldTable, { { "号", "名", "址" }, { "1", "甲", "北京" } });
    fill(newTable, { { "号", "名", "址" }, { "1", "甲", "天津" } });
    const DiffSide oldSide { &oldTable, false };
    const DiffSide newSide { &newTable, false };
    const TableDiff diff = diffTables(oldSide, newSide, { "号", "" }, {});
    Table result(TableRole::Result);
    fillDiffResult(result, oldSide, newSide, diff, FixedTextMeasurer());
    const TableModel model(result);
    EXPECT_EQ(model.data(model.index(1, 4), Qt::ToolTipRole).toString(), QString("原值: 北京"));
    EXPECT_FALSE(model.data(model.index(1, 3), Qt::ToolTipRole).isValid());
    EXPECT_EQ(
            model.data(model.index(1, 4), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
}
