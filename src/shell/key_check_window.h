#pragma once

#include "extraction/key_check_listing.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace veltrana {

class ListingModel;

// "键值检查": what the key check found, a table per problem kind. A click on a line shows its
// cell in the main window; "导出" writes the tables into a workbook. It shows the listing it was
// last given and keeps nothing else. The main window owns it and closes it with itself.
class KeyCheckWindow : public QDialog
{
    Q_OBJECT

public:
    explicit KeyCheckWindow(QWidget *mainWindow);
    ~KeyCheckWindow() override;

    // Shows a new listing in place of the one before.
    void showListing(KeyCheckListing listing);
    const KeyCheckListing &listing() const { return m_listing; }

    QTabWidget *kinds() const { return m_kinds; }
    QTableView *kindTable(int kind) const { return m_tables[static_cast<std::size_t>(kind)]; }
    QLabel *summary() const { return m_summary; }
    QPushButton *exportButton() const { return m_export; }

signals:
    // A line was clicked: its cell is to be shown.
    void cellRequested(const veltrana::KeyCellRef &cell);
    void exportRequested();

private:
    KeyCheckListing m_listing;
    QLabel *m_summary;
    QTabWidget *m_kinds;
    std::array<QTableView *, KeyProblemCount> m_tables {};
    std::array<ListingModel *, KeyProblemCount> m_models {};
    QPushButton *m_export;
    QPushButton *m_close;
};

}   // namespace veltrana
