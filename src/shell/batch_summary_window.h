#pragma once

#include <QDialog>

#include <filesystem>

class QLabel;
class QPushButton;
class QTableWidget;

namespace veltrana {

struct BatchReport;

// "批量比对结果": after "自动比对", every pair of files with what became of it, the totals, and a
// button that opens the folder the workbooks went into. It shows the report it was last given and
// keeps nothing else. The main window owns it, makes it when a batch first has pairs to tell of,
// and closes it with itself.
class BatchSummaryWindow : public QDialog
{
    Q_OBJECT

public:
    explicit BatchSummaryWindow(QWidget *mainWindow);

    // Shows the pairs, totals and folder of a run, in place of what it showed before.
    void showReport(const BatchReport &report);

    QTableWidget *pairs() const { return m_pairs; }
    QLabel *totals() const { return m_totals; }
    QPushButton *openFolderButton() const { return m_openFolder; }

signals:
    // "打开结果文件夹": the folder shown is to be opened with the desktop's default handler.
    void openFolderRequested(const std::filesystem::path &folder);

private:
    // Wide enough for every cell and the folder line, high enough for some rows, within the
    // screen.
    void fitToContents();

    QTableWidget *m_pairs;
    QLabel *m_totals;
    QLabel *m_folderLine;
    QPushButton *m_openFolder;
    QPushButton *m_close;
    std::filesystem::path m_folder;   // the folder the folder line shows
};

}   // namespace veltrana
