/*
 * Builds the main window's controls around a Workspace and connects their signals to the command
 * functions. A click, key or drop mostly travels through run(), which calls the command guarded,
 * counts nesting in m_commandDepth and then has refresh() copy the workspace's state back into the
 * controls. Changes the workspace announces itself arrive in workspaceChanged() and are gathered
 * into one later refresh. Geometry takes a separate path: m_layout is computed from the window's
 * size and m_enlarged, and applyLayout() hands it to the controls. The controls must be built
 * before the first refresh() or applyLayout(), as both use them without null checks.
 */
#include "shell/main_window.h"

#include "batch/auto_compare.h"
#include "batch/batch_lists.h"
#include "extraction/extraction_run.h"
#include "output/deep_extraction.h"
#include "output/export_results.h"
#include "reconcile/reconcile_run.h"
#include "setup/setup_commands.h"
#include "shell/additions_editor.h"
#include "shell/bank_headers.h"
#include "shell/bank_tabs.h"
#include "shell/batch_summary_window.h"
#include "shell/file_list_panel.h"
#include "shell/find_bar.h"
#include "shell/grid_view.h"
#include "shell/help_document.h"
#include "shell/key_check_window.h"
#include "shell/macro_strip.h"
#include "shell/progress_panel.h"
#include "shell/qt_text.h"
#include "shell/qt_ui_port.h"
#include "shell/themes.h"
#include "shell/widget_placement.h"
#include "shell/window_settings.h"
#include "workspace/cell_keys.h"
#include "workspace/control_commands.h"
#include "workspace/editing_commands.h"
#include "workspace/long_command.h"
#include "workspace/sorting.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace veltrana {

namespace {

// The desktop's clipboard as the commands see it.
class DesktopClipboard : public Clipboard
{
public:
    std::string text() const override { return QGuiApplication::clipboard()->text().toStdString(); }
    void setText(std::string_view text) override
    {
        QGuiApplication::clipboard()->setText(toQString(text));
    }
};

// Only Source gives the source side. Result falls through to Query along with the query bank, so a
// caller that starts from a result table would address the query side.
ImportSide sideOf(BankId bank)
{
    return bank == BankId::Source ? ImportSide::Source : ImportSide::Query;
}

// In pixels. applyLayout() uses it for the progress panel, whose left edge and width come from the
// command panel above it.
constexpr int ProgressHeight = 26;

}   // namespace

// The layout starts as designLayout() in the initializer list because the build functions already
// place their controls by it, before the window has its real size.
MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent),
      m_workspace(std::make_unique<Workspace>()),
      m_layout(designLayout())
{
    // The start-up theme (the one the person chose last) comes before any control is made, so
    // nothing is styled twice.
    const WindowSettings remembered = loadWindowSettings();
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        applyTheme(*application, remembered.theme);
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(QStringLiteral("Veltrana    当前版本:2012.0412"));
    // The port comes before the build functions because the condition and progress panels take it
    // by reference and the stop button connects to it.
    m_port = new QtUiPort(this, this);
    m_openUrl = openWithDesktop;
    // The lambda looks up m_openUrl when it is called, not now. Replacing the URL opener therefore
    // also redirects exported workbooks, unless setFileOpener() has replaced this function too.
    m_openFile = [this](const std::filesystem::path &path) {
        m_openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    };
    buildHeaders();
    buildTabs();
    buildLabels();
    buildCommandPanel();
    buildFileListPanel();
    m_progress = new ProgressPanel(*m_port, this);
    // Stop bypasses run(): it has to work while a command is in progress, and it starts no command
    // of its own that would need a refresh.
    connect(m_progress->stopButton(), &QPushButton::clicked, m_port, &QtUiPort::requestStop);

    setMinimumSize(WindowDesign::MinimumSize);
    setGeometry(QRect(WindowDesign::InitialPosition, WindowDesign::InitialSize));
    // Observing starts only once the controls exist, since an announcement leads to refresh(). The
    // direct refresh() that follows fills them for the first time without waiting for the event
    // loop.
    m_workspace->setObserver(this);
    refresh();
    // Qt holds back the resize event of a hidden window until it is shown, so the layout for the
    // size just set is worked out here by hand.
    m_layout = resizedLayout(size(), m_enlarged);
    applyLayout();
    if (remembered.geometry)
        setGeometry(*remembered.geometry);
    // The maximized state comes after the remembered geometry, so that leaving it returns the
    // window to that place. storeSettings() saves the matching normalGeometry().
    if (remembered.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (remembered.resultAreaEnlarged)
        setResultAreaEnlarged(true);
    // The window opens with the keyboard where a comparison starts.
    m_conditionPanel->focusKeyHeader1();
}

MainWindow::~MainWindow()
{
    // Detached first, so that a change made while the controls are being deleted cannot schedule a
    // refresh on a window that is going away.
    m_workspace->setObserver(nullptr);
    // The grids follow the workspace's tables: they go first.
    const QObjectList own = children();
    // The list is a copy because each delete takes the child out of children(). Left to QWidget's
    // destructor, the widgets would go only after the members, when m_workspace is already
    // destroyed. Children that are not widgets, such as the shortcuts, stay for that destructor.
    for (QObject *child : own)
        if (child->isWidgetType())
            delete child;
}

// Participation and additions clicks run their workspace command directly in run(). The macro box
// goes to the member setMacroOption(), which calls run() itself and also manages the strip.
void MainWindow::buildHeaders()
{
    m_headers = new BankHeaders(this);
    m_headers->setLayoutGeometry(m_layout);
    connect(m_headers, &BankHeaders::participationClicked, this,
            [this](BankId bank, int slot, bool checked) {
                run([&] { setParticipation(*m_workspace, *m_port, bank, slot, checked); });
            });
    connect(m_headers, &BankHeaders::additionsBoxClicked, this, [this](bool checked) {
        run([&] { setAdditionsIncluded(*m_workspace, *m_port, checked); });
    });
    connect(m_headers, &BankHeaders::macroBoxClicked, this, &MainWindow::setMacroOption);
    connect(m_headers, &BankHeaders::additionsButtonClicked, this, [this] {
        // Made on the first press and kept afterwards. Until then the pointer is null, which is
        // why refresh() and the resize, move and close handlers test it.
        if (!m_additionsEditor)
            m_additionsEditor = new AdditionsEditor(*m_workspace, *m_port, this);
        m_additionsEditor->toggle();
    });
}

void MainWindow::buildTabs()
{
    struct TabsDesign
    {
        BankId bank;
        const char *name;
        const char *caption;
        const char *gridName;
        const char *gridCaption;
    };
    static constexpr std::array<TabsDesign, 3> designs { {
            { BankId::Query, "选择夹1", "需提取的文档", "高级表格_需提取", "需提取表" },
            { BankId::Source, "选择夹2", "被提取的文档", "高级表格_被提取", "被提取表" },
            { BankId::Result, "选择夹3", "文档提取结果", "高级表格_被提出", "提取结果表" },
    } };
    for (const TabsDesign &design : designs) {
        auto *bankTabs = new BankTabs(m_workspace->bank(design.bank),
                QString::fromUtf8(design.gridName), QString::fromUtf8(design.gridCaption), this);
        bankTabs->setObjectName(QString::fromUtf8(design.name));
        bankTabs->setAccessibleName(QString::fromUtf8(design.caption));
        // tabs() reads the array with the same cast. It has three places, so the values of the
        // three banks must stay within 0 to 2.
        m_tabs[static_cast<std::size_t>(design.bank)] = bankTabs;
    }

    // Only these two banks take dropped files. The side is worked out once per bank and captured
    // by value, because the handler runs long after this loop has ended.
    for (BankId bank : { BankId::Query, BankId::Source }) {
        BankTabs *bankTabs = tabs(bank);
        bankTabs->setAcceptsFiles(true);
        bankTabs->setToolTip(tip("支持文件拖入"));
        const ImportSide side = sideOf(bank);
        // After the drop has ended: the import may take a while.
        connect(
                bankTabs, &BankTabs::filesDropped, this,
                [this, side](const QStringList &files) {
                    // A bank holds one document: the first file dropped is the one imported.
                    importFile(side, std::filesystem::path(files.front().toStdString()));
                },
                Qt::QueuedConnection);
    }
    tabs(BankId::Result)->setToolTip(tip("双击表格头进行排序"));
    for (BankId bank : { BankId::Query, BankId::Source, BankId::Result })
        for (int slot = 0; slot < SlotsPerBank; ++slot)
            connectGrid(grid(bank, slot), bank, slot);
}

// Wires one grid to the commands for its place. Bank, slot and menu are captured by value, so a
// signal acts on the grid it came from, while the menu commands go by bank alone.
void MainWindow::connectGrid(GridView *view, BankId bank, int slotIndex)
{
    const MenuId menu = bank == BankId::Query ? MenuId::Query
            : bank == BankId::Source          ? MenuId::Source
                                              : MenuId::Result;
    connect(view, &GridView::rightButtonPressed, this,
            [this, menu](const QPoint &at) { popUpMenu(menu, at); });
    connect(view, &GridView::editEnded, this,
            [this, bank, slotIndex](int row, int column, const std::string &text) {
                run([&] { editCell(*m_workspace, *m_port, bank, slotIndex, row, column, text); });
            });
    // The keys of a grid run the commands of its menu.
    connect(view, &GridView::copyPressed, this, [this, view, menu] {
        // In a result grid the key does what the menu's Copy does, through copyResult(). In the
        // other grids it copies the selection of this very table. The clipboard may be a local
        // because run() returns only after the command has ended.
        if (menu == MenuId::Result)
            return runMenuCommand(menu, MenuCommand::Copy);
        DesktopClipboard clipboard;
        run([&] { view->table().copySelection(clipboard); });
    });
    // Only query grids get a paste key. Going through runMenuCommand() also makes the grid follow
    // the cursor and selection the paste leaves behind.
    if (menu == MenuId::Query)
        connect(view, &GridView::pastePressed, this,
                [this] { runMenuCommand(MenuId::Query, MenuCommand::Paste); });
    // Delete empties the selected cells of this slot and keeps the rows. Removing rows or columns
    // is left to the menu's commands.
    connect(view, &GridView::deletePressed, this, [this, bank, slotIndex] {
        run([&] { emptySelectedCells(*m_workspace, *m_port, bank, slotIndex); });
    });
    // The connection's context is the grid itself, so it ends with the grid. Opening the find bar
    // is not a workspace command and does not go through run().
    connect(view, &GridView::findPressed, view, [view] { FindBar::openOn(view); });
    // Sorting by header is offered for result grids only. The handler ignores the first number of
    // the signal and passes on the column.
    if (bank == BankId::Result)
        connect(view, &GridView::headerDoubleClicked, this, [this, slotIndex](int, int column) {
            run([&] { resultHeaderDoubleClicked(*m_workspace, *m_port, slotIndex, column); });
        });
}

void MainWindow::buildLabels()
{
    m_queryFileName = place<QLabel>(this, "导入的需文件名", m_layout.queryFileName);
    m_queryFileName->setAccessibleName(QStringLiteral("需提取的文件"));
    m_sourceFileName = place<QLabel>(this, "导入的被文件名", m_layout.sourceFileName);
    m_sourceFileName->setAccessibleName(QStringLiteral("被提取的文件"));
    m_statusLine = place<QLabel>(this, "透明标签3", m_layout.statusLine);
    m_statusLine->setAlignment(Qt::AlignCenter);
    m_enlargedStatus = place<QLabel>(this, "透明标签16", m_layout.enlargedStatus);
    m_enlargedStatus->setAlignment(Qt::AlignCenter);
    // The two status labels take turns: applyLayout() shows this one while the result area is
    // enlarged and m_statusLine otherwise. Hidden here to match m_enlarged, which starts false.
    m_enlargedStatus->hide();
}

void MainWindow::buildCommandPanel()
{
    m_commandPanel = place<QGroupBox>(this, "分组框4", m_layout.commandPanel);
    // The panel receives run() as a callback, so commands it starts by itself are guarded, counted
    // and followed by a refresh like those connected below.
    m_conditionPanel = new ConditionPanel(
            *m_workspace, *m_port, [this](const std::function<void()> &command) { run(command); },
            m_commandPanel);
    m_conditionPanel->setGeometry(m_layout.conditionPanel);

    // The handlers below capture ws by reference. That outlives this function because it refers to
    // the Workspace object the window owns, not to a local copy.
    Workspace &ws = *m_workspace;
    connect(m_conditionPanel, &ConditionPanel::extractClicked, this,
            [this, &ws] { run([&] { startExtraction(ws, *m_port, measurer()); }); });
    connect(m_conditionPanel, &ConditionPanel::reconcileClicked, this,
            [this, &ws] { run([&] { startReconcile(ws, *m_port, measurer()); }); });
    connect(m_conditionPanel, &ConditionPanel::deepClicked, this,
            [this, &ws] { run([&] { deepExtraction(ws, *m_port, measurer()); }); });
    connect(m_conditionPanel, &ConditionPanel::batchModeClicked, this,
            [this, &ws](bool checked) { run([&] { switchBatchMode(ws, checked); }); });
    // run() shows or hides the panel in its closing refresh(). The column widths are not part of
    // refresh(), so they are set here within the same command.
    connect(m_conditionPanel, &ConditionPanel::fileListButtonClicked, this, [this, &ws] {
        run([&] {
            toggleFileListPanel(ws);
            showFileListWidths();
        });
    });
    connect(m_conditionPanel, &ConditionPanel::autoCompareClicked, this, [this, &ws] {
        // Declared outside run() because it is read after the command has ended and the window has
        // been refreshed. If autoCompare() throws, the assignment is never reached and the report
        // stays as constructed.
        BatchReport report;
        run([&] {
            AutoCompareOptions options;
            options.measurer = &measurer();
            options.import = importOptions();
            report = autoCompare(ws, *m_port, options);
        });
        // What became of the pairs, also of a run the person stopped; not when the window is
        // about to close.
        if (report.started && !report.pairs.empty() && !m_closeWanted)
            showBatchSummary(report);
    });
    // "帮助更新": the help page is written afresh and opened; failures are silent.
    connect(m_conditionPanel, &ConditionPanel::helpClicked, this, [this] { showHelp(m_openUrl); });
    connect(m_conditionPanel, &ConditionPanel::resultAreaToggleClicked, this,
            [this] { toggleResultArea(); });
    connect(m_conditionPanel, &ConditionPanel::restoreDefaultsClicked, this,
            &MainWindow::restoreDefaultSettings);
    // The setups' items act after the menu has closed: opening one imports.
    m_conditionPanel->setRecentSetups(&recentSetups);
    connect(m_conditionPanel, &ConditionPanel::saveSetupClicked, this, &MainWindow::saveSetupAs,
            Qt::QueuedConnection);
    connect(
            m_conditionPanel, &ConditionPanel::openSetupClicked, this,
            [this] { openSetupFile(std::nullopt); }, Qt::QueuedConnection);
    connect(
            m_conditionPanel, &ConditionPanel::recentSetupClicked, this,
            [this](const QString &file) {
                openSetupFile(std::filesystem::path(file.toStdString()));
            },
            Qt::QueuedConnection);
    connect(m_conditionPanel, &ConditionPanel::keyCheckClicked, this,
            &MainWindow::checkKeysClicked);
    // Ctrl+Z takes back the last step, wherever the focus is but in an edit box, whose own undo
    // the key stays.
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this,
            [this] { runMenuCommand(MenuId::Query, MenuCommand::Undo); });
    // F5 presses "比对提取".
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, m_conditionPanel,
            &ConditionPanel::pressExtract);
}

void MainWindow::buildFileListPanel()
{
    // The panel is given the workspace's own two file lists, the same tables the file list menus
    // act on in runMenuCommand().
    m_fileListPanel
            = new FileListPanel(m_workspace->queryFileList, m_workspace->sourceFileList, this);
    m_fileListPanel->setLayoutGeometry(m_layout);
    connect(m_fileListPanel, &FileListPanel::menuRequested, this, &MainWindow::popUpMenu);
    connect(m_fileListPanel, &FileListPanel::checksToggleRequested, this,
            [this](ImportSide side, int firstRow, int lastRow) {
                run([&] {
                    toggleFileChecks(
                            *m_workspace, *m_port, fileList(side)->table(), firstRow, lastRow);
                });
            });
    // After the drop has ended, as for the tabs.
    connect(
            m_fileListPanel, &FileListPanel::filesDropped, this,
            [this](ImportSide side, const QStringList &files) {
                // Here the whole drop is taken, in its order, unlike the bank tabs, which import
                // only the first file.
                std::vector<std::filesystem::path> paths;
                for (const QString &file : files)
                    paths.emplace_back(file.toStdString());
                run([&] {
                    dropFilesOnList(*m_workspace, *m_port, fileList(side)->table(), paths);
                });
                // Done after run(), when the list has its new rows, so that the view takes over
                // the cursor and selection the command left in the table.
                fileList(side)->followTableSelection();
            },
            Qt::QueuedConnection);
}

GridView *MainWindow::grid(BankId bank, int slotIndex) const
{
    return tabs(bank)->grid(slotIndex);
}

GridView *MainWindow::fileList(ImportSide side) const
{
    return m_fileListPanel->list(side);
}

// The first query grid lends its measurer for every bank, so buildTabs() must have run before
// anything calls this.
const TextMeasurer &MainWindow::measurer() const
{
    return tabs(BankId::Query)->grid(0)->measurer();
}

ImportOptions MainWindow::importOptions() const
{
    ImportOptions options;
    options.measurer = &measurer();
    // Null unless setProgramLauncher() has been called. Options are built anew for each import, so
    // a launcher set later still takes effect.
    options.launcher = m_launcher;
    return options;
}

void MainWindow::importFile(ImportSide side, const std::filesystem::path &path)
{
    run([&] { dropFile(*m_workspace, *m_port, side, path, importOptions()); });
}

// The handler captures the menu and command by value and uses the window as its context. It must
// not touch the action or the popup: the popup is a local of popUpMenu() and may be gone when the
// timer fires.
QAction *MainWindow::addMenuAction(
        QMenu &popup, MenuId menu, MenuCommand command, const QString &text, bool enabled)
{
    QAction *action = popup.addAction(text);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, menu, command] {
        // After the menu has closed.
        QTimer::singleShot(0, this, [this, menu, command] { runMenuCommand(menu, command); });
    });
    return action;
}

void MainWindow::popUpMenu(MenuId menu, QPoint globalPosition)
{
    if (!menuOpens(*m_workspace, menu))
        return;
    QMenu popup(this);
    popup.setObjectName(toQString(menuTitle(menu)));
    popup.setAccessibleName(toQString(menuTitle(menu)));
    // The items are asked for at each opening, so their texts and enabled states match the
    // workspace of that moment.
    for (const MenuItem &item : menuItems(*m_workspace, menu)) {
        if (item.isSeparator()) {
            popup.addSeparator();
            continue;
        }
        addMenuAction(popup, menu, item.command, toQString(item.text), item.enabled);
    }
    if (menu == MenuId::Result) {
        // "附汇总表": the next run sums up what it found, and the export adds the summary sheets.
        popup.addSeparator();
        QAction *summary = popup.addAction(toQString(SummaryTexts::MenuItem));
        summary->setObjectName(toQString(SummaryTexts::MenuItem));
        summary->setCheckable(true);
        summary->setChecked(m_workspace->summaryWanted);
        // Connected after setChecked(), so that showing the present state does not itself count as
        // a change and run a command.
        connect(summary, &QAction::toggled, this,
                [this](bool on) { run([&] { m_workspace->summaryWanted = on; }); });
    }
    // The two file list menus get no undo item. Its text and enabled state come from undoItem()
    // and so can differ at each opening.
    if (menu == MenuId::Query || menu == MenuId::Source || menu == MenuId::Result) {
        const UndoItem undo = undoItem(*m_workspace);
        popup.addSeparator();
        QAction *action = addMenuAction(
                popup, menu, MenuCommand::Undo, QString::fromStdString(undo.text), undo.enabled);
        // This action exists only while the menu is open. With the menu closed, the key is served
        // by the QShortcut made in buildCommandPanel().
        action->setShortcut(QKeySequence::Undo);
        action->setShortcutVisibleInContextMenu(true);
    }
    popup.exec(globalPosition);
}

std::unique_ptr<QMenu> MainWindow::comparisonMenu()
{
    return m_conditionPanel->comparisonMenu();
}

void MainWindow::runMenuCommand(MenuId menu, MenuCommand command)
{
    Workspace &ws = *m_workspace;
    UiPort &ui = *m_port;
    // Both file list menus fall through to the query bank here, because their commands use the
    // list chosen below instead. For SourceFiles, bank is Query but list is sourceFileList, so a
    // bank command added to that menu would act on the query table.
    const BankId bank = menu == MenuId::Source ? BankId::Source
            : menu == MenuId::Result           ? BankId::Result
                                               : BankId::Query;
    Table &list = menu == MenuId::SourceFiles ? ws.sourceFileList : ws.queryFileList;
    DesktopClipboard clipboard;
    run([&] {
        switch (command) {
        case MenuCommand::None: break;
        case MenuCommand::ChangeSkin:
            if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
                applyTheme(*application, randomTheme());
                // The theme is saved at once rather than only at closing. A failed save is
                // reported on stderr and the theme stays applied for this session.
                if (!saveTheme(currentTheme()))
                    std::fputs("无法保存所选的皮肤。\n", stderr);
            }
            break;
        case MenuCommand::Import: importCommand(ws, ui, sideOf(bank), importOptions()); break;
        case MenuCommand::Paste: pasteIntoQuery(ws, ui, clipboard); break;
        case MenuCommand::FitColumns: fitCurrentTable(ws, ui, bank, measurer()); break;
        case MenuCommand::InsertRow: insertRow(ws, ui, bank); break;
        case MenuCommand::InsertRows: promptAndInsertRows(ws, ui, bank); break;
        case MenuCommand::InsertColumn: insertColumn(ws, ui, bank); break;
        case MenuCommand::DeleteRows: deleteRows(ws, ui, bank); break;
        case MenuCommand::DeleteColumns: deleteColumns(ws, ui, bank); break;
        case MenuCommand::DeleteSelectedRows: deleteSelectedRows(ws, ui, bank); break;
        case MenuCommand::Copy: copyResult(ws, clipboard); break;
        case MenuCommand::ClearBank: clearBank(ws, ui, bank); break;
        case MenuCommand::Export: exportResults(ws, ui); break;
        case MenuCommand::ExportAndOpen:
            // Only a workbook this export has just written is opened.
            if (const ExportOutcome outcome = exportResults(ws, ui); outcome.written)
                m_openFile(*outcome.written);
            break;
        case MenuCommand::AddFiles: addFilesCommand(list, ui); break;
        case MenuCommand::DeleteSelectedFiles: deleteSelectedFiles(list); break;
        case MenuCommand::ClearList: clearFileList(list); break;
        case MenuCommand::Undo: undoLastStep(ws, ui); break;
        }
    });
    // This comes after run(), so the tables already hold the restored state. Only the page now
    // open in each bank is made to follow.
    if (command == MenuCommand::Undo) {
        // The step may have been taken in any bank.
        for (BankId shown : { BankId::Query, BankId::Source, BankId::Result })
            grid(shown, ws.bank(shown).currentPage)->followTableSelection();
        return;
    }
    // The command may have moved the cursor and selection of the table it acted on.
    if (menu == MenuId::QueryFiles || menu == MenuId::SourceFiles)
        fileList(menu == MenuId::QueryFiles ? ImportSide::Query : ImportSide::Source)
                ->followTableSelection();
    else
        grid(bank, ws.bank(bank).currentPage)->followTableSelection();
}

// Commands nest when a long one lets the event loop run. Say a long command is at depth 1 and a
// click starts another at depth 2. When that one ends the depth is 1 again, so its refresh is only
// scheduled and no close happens. When the long one ends the depth is 0, and both the refresh and
// a waiting close are due.
void MainWindow::run(const std::function<void()> &command)
{
    ++m_commandDepth;
    // The count goes down by a plain statement, so runGuarded() must not let an exception out. A
    // depth stuck above 0 would make closeEvent() refuse each close.
    runGuarded(*m_port, command);
    --m_commandDepth;
    // What the command announced on its way is shown once, now that it has ended; a command
    // started while a long one let the event loop run is shown in the loop's next turn.
    if (m_commandDepth == 0)
        refresh();
    else
        scheduleRefresh();
    // Posted rather than called, so that the caller's stack unwinds before closeEvent() starts
    // closing windows.
    if (m_commandDepth == 0 && m_closeWanted)
        QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::workspaceChanged()
{
    scheduleRefresh();
}

// Two flags keep the work small. If a command announces three changes, the first starts the timer
// and the others return early. When run() then refreshes directly, m_refreshWanted is cleared, and
// the timer's turn only resets m_refreshScheduled: one refresh for three announcements.
void MainWindow::scheduleRefresh()
{
    m_refreshWanted = true;
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    // Long work lets the loop run while it goes on: what it announced is shown then.
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh(), so that a change announced during it can start a new timer
        // instead of being taken for one already waiting.
        m_refreshScheduled = false;
        if (m_refreshWanted)
            refresh();
    });
}

void MainWindow::refresh()
{
    // Cleared before the controls are updated. A change announced while they are being shown sets
    // it again and is not lost.
    m_refreshWanted = false;
    ++m_refreshCount;
    const Workspace &ws = *m_workspace;
    for (BankTabs *bankTabs : m_tabs)
        bankTabs->refresh();
    m_headers->showWorkspace(ws);
    m_conditionPanel->showWorkspace();

    // The file list panel and the result tabs exclude each other: exactly one of them is set
    // visible. applyLayout() leaves this pair alone, so refresh() is what decides it.
    const bool panelVisible = ws.batchControls.panelVisible;
    m_fileListPanel->setVisible(panelVisible);
    tabs(BankId::Result)->setVisible(!panelVisible);

    setTextIfChanged(m_queryFileName, QString::fromStdString(ws.bank(BankId::Query).fileNameLabel));
    setTextIfChanged(
            m_sourceFileName, QString::fromStdString(ws.bank(BankId::Source).fileNameLabel));
    setTextIfChanged(m_statusLine, QString::fromStdString(ws.statusLine.text));
    setTextColour(m_statusLine, ws.statusLine.colour);
    setTextIfChanged(m_enlargedStatus, QString::fromStdString(ws.enlargedStatusText));
    // The editor appears only when its button is first pressed, so there may be nothing to update
    // yet.
    if (m_additionsEditor)
        m_additionsEditor->showWorkspace();
}

// Only hands out what m_layout already holds, so a caller must bring m_layout up to date first.
// Since it also sets visibility from m_enlarged, that flag and the layout have to change together.
void MainWindow::applyLayout()
{
    const WindowLayout &layout = m_layout;
    m_headers->setLayoutGeometry(layout);
    m_queryFileName->setGeometry(layout.queryFileName);
    m_sourceFileName->setGeometry(layout.sourceFileName);
    m_enlargedStatus->setGeometry(layout.enlargedStatus);
    tabs(BankId::Query)->setGeometry(layout.queryTabs);
    tabs(BankId::Source)->setGeometry(layout.sourceTabs);
    tabs(BankId::Result)->setGeometry(layout.resultTabs);
    m_statusLine->setGeometry(layout.statusLine);
    m_commandPanel->setGeometry(layout.commandPanel);
    m_conditionPanel->setGeometry(layout.conditionPanel);
    m_fileListPanel->setLayoutGeometry(layout);
    tabs(BankId::Query)->setGridGeometry({}, layout.queryTable);
    tabs(BankId::Source)->setGridGeometry({}, layout.sourceTable);
    tabs(BankId::Result)->setGridGeometry({}, layout.resultTable);
    showFileListWidths();
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. A command panel with
    // top 100 and height 50 has bottom 149, so the progress panel starts at 153 and three rows
    // stay free between them.
    m_progress->setGeometry(layout.commandPanel.left(), layout.commandPanel.bottom() + 4,
            layout.commandPanel.width(), ProgressHeight);

    // The enlarged result area covers the query and source tabs and the labels above them.
    m_statusLine->setVisible(!m_enlarged);
    m_queryFileName->setVisible(!m_enlarged);
    m_sourceFileName->setVisible(!m_enlarged);
    tabs(BankId::Query)->setVisible(!m_enlarged);
    tabs(BankId::Source)->setVisible(!m_enlarged);
    m_enlargedStatus->setVisible(m_enlarged);
}

void MainWindow::showFileListWidths()
{
    m_fileListPanel->showWidths(m_layout.fileListPathWidth);
}

void MainWindow::showBatchSummary(const BatchReport &report)
{
    // One window serves all batches: later reports replace the earlier one in it. The folder
    // handler reads m_openUrl when clicked, so an opener set afterwards is honoured.
    if (!m_batchSummary) {
        m_batchSummary = new BatchSummaryWindow(this);
        connect(m_batchSummary, &BatchSummaryWindow::openFolderRequested, this,
                [this](const std::filesystem::path &folder) {
                    m_openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
                });
    }
    m_batchSummary->showReport(report);
    m_batchSummary->show();
    m_batchSummary->raise();
    m_batchSummary->activateWindow();
}

// The direction is taken from the button's present text, not from m_enlarged. With any other text
// nothing happens, so the button must carry exactly one of these two constants.
void MainWindow::toggleResultArea()
{
    const QString text = m_conditionPanel->resultAreaToggleText();
    if (text == toQString(EnlargeText))
        setResultAreaEnlarged(true);
    else if (text == toQString(RestoreText))
        setResultAreaEnlarged(false);
}

// The one place that changes m_enlarged, keeping the flag, the layout and the button in step. The
// button names the next action: once enlarged it shows RestoreText.
void MainWindow::setResultAreaEnlarged(bool enlarged)
{
    m_enlarged = enlarged;
    // The qualification is needed because the member function of the same name hides the free one.
    veltrana::toggleResultArea(m_layout, size(), m_enlarged);
    m_conditionPanel->setResultAreaToggleText(toQString(m_enlarged ? RestoreText : EnlargeText));
    applyLayout();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout is computed afresh from the new size, with the enlarged state carried over,
    // before anything is placed by it.
    m_layout = resizedLayout(size(), m_enlarged);
    applyLayout();
    if (m_additionsEditor)
        m_additionsEditor->dockOnResize();
    // keepRoomForMacroStrip() may resize the window and so enter this handler again. That ends
    // because the second pass finds the height already at the limit.
    if (m_macroStrip && m_macroStrip->isVisible()) {
        keepRoomForMacroStrip();
        dockMacroStrip();
    }
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_additionsEditor)
        m_additionsEditor->dockOnMove();
    // A move leaves the height as it was, so the strip is only docked again, with no check for
    // room.
    if (m_macroStrip && m_macroStrip->isVisible())
        dockMacroStrip();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A command still running would lose its workspace: it is asked to stop, and the window
    // closes once it has.
    if (m_commandDepth > 0 || m_workspace->longCommandRunning()) {
        // run() reads this when the outermost command ends and closes the window then. It also
        // keeps the summary of a stopped batch from opening.
        m_closeWanted = true;
        m_port->requestStop();
        event->ignore();
        return;
    }
    // The companion windows go with the main window (hidden: the editor refuses a close of its
    // own while it holds values).
    if (m_additionsEditor)
        m_additionsEditor->hide();
    if (m_macroStrip)
        m_macroStrip->close();
    if (m_batchSummary)
        m_batchSummary->close();
    if (m_keyCheck)
        m_keyCheck->close();
    // Reached only when the close goes ahead, so a close put off by a running command stores
    // nothing.
    storeSettings();
    event->accept();
}

void MainWindow::storeSettings()
{
    WindowSettings values;
    // A maximized window keeps the place and size it returns to.
    values.maximized = isMaximized();
    values.geometry = values.maximized ? normalGeometry() : geometry();
    values.resultAreaEnlarged = m_enlarged;
    // A current theme of 0 is not stored. StartUpTheme is written in its place.
    values.theme = currentTheme() != 0 ? currentTheme() : StartUpTheme;
    if (!saveWindowSettings(values))
        std::fputs("无法保存窗口的设置。\n", stderr);
}

// The stored settings are cleared first, then the running window is reset. Closing it later stores
// whatever state it has by then, through storeSettings().
void MainWindow::restoreDefaultSettings()
{
    if (!clearWindowSettings())
        std::fputs("无法清除保存的设置。\n", stderr);
    // Leaves the maximized state before the geometry is set, so that the design size applies to
    // the normal window.
    showNormal();
    setResultAreaEnlarged(false);
    setGeometry(QRect(WindowDesign::InitialPosition, WindowDesign::InitialSize));
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        applyTheme(*application, StartUpTheme);
}

void MainWindow::saveSetupAs()
{
    // Stays empty if the command throws or returns no path, and then nothing is added to the
    // recent setups.
    std::optional<std::filesystem::path> saved;
    run([&] { saved = saveSetupCommand(*m_workspace, *m_port); });
    if (saved && !rememberSetup(QString::fromStdString(saved->string())))
        std::fputs("无法记住最近的比对方案。\n", stderr);
}

void MainWindow::openSetupFile(const std::optional<std::filesystem::path> &file)
{
    std::optional<SetupOpened> opened;
    run([&] {
        if (!file)
            opened = openSetupCommand(*m_workspace, *m_port, importOptions());
        else
            opened = SetupOpened { *file,
                openSetup(*m_workspace, *m_port, *file, importOptions()) };
    });
    // An empty result means that the command returned nothing or threw. In that case, and for
    // Refused, the strip, the widths and the recent list stay as they were.
    if (!opened || opened->outcome == SetupOutcome::Refused)
        return;
    // What the setup set that the window shows beside the workspace: the macro strip and the
    // widths of the file lists.
    if (m_workspace->macroOption || m_macroStrip)
        setMacroOption(m_workspace->macroOption);
    // setMacroOption() fills the strip's text only when it makes the strip, so one that already
    // existed still shows the names from before the setup. Equal text is not set again.
    if (m_macroStrip
            && m_macroStrip->edit()->text() != QString::fromStdString(m_workspace->macroNames))
        m_macroStrip->edit()->setText(QString::fromStdString(m_workspace->macroNames));
    showFileListWidths();
    // The path is made absolute and normalized before it is remembered. With /data as the working
    // directory, "x/../s.cfg" is stored as "/data/s.cfg" and still leads there from another
    // directory.
    if (opened->outcome != SetupOutcome::NotOpened
            && !rememberSetup(QString::fromStdString(
                    std::filesystem::absolute(opened->file).lexically_normal().string())))
        std::fputs("无法记住最近的比对方案。\n", stderr);
}

void MainWindow::setMacroOption(bool checked)
{
    bool taken = false;
    run([&] { taken = veltrana::setMacroOption(*m_workspace, *m_port, checked); });
    // False when the workspace command declined the change or threw. The strip then stays as it
    // is, and the refresh in run() has already shown the headers the workspace's state.
    if (!taken)
        return;
    if (!checked) {
        if (m_macroStrip)
            m_macroStrip->hide();
        return;
    }
    if (!m_macroStrip) {
        m_macroStrip = new MacroStrip(this);
        // The text is set before namesEdited is connected, so filling the strip does not write the
        // names back to the workspace.
        m_macroStrip->edit()->setText(QString::fromStdString(m_workspace->macroNames));
        connect(m_macroStrip, &MacroStrip::namesEdited, this,
                [this](const QString &names) { setMacroNames(*m_workspace, names.toStdString()); });
    }
    m_macroStrip->show();
    // Room is made before docking, because docking goes by the window's geometry and a resize
    // would change it.
    keepRoomForMacroStrip();
    dockMacroStrip();
    m_macroStrip->showTips();
}

void MainWindow::keepRoomForMacroStrip()
{
    // The window leaves room below itself for the strip on the screen it is on (never below its
    // smallest size).
    if (const QScreen *screen = this->screen()) {
        // On a screen 1080 high with a strip 60 high the limit is 1080 - 60 - 25 = 995, so a
        // window 1000 high shrinks to 995. If the minimum height were above 995 the window would
        // keep its size. The width never changes.
        const int limit = screen->geometry().height() - m_macroStrip->height() - 25;
        if (height() > limit && limit >= minimumHeight())
            resize(width(), limit);
    }
}

void MainWindow::dockMacroStrip()
{
    m_macroStrip->dockBelow(geometry());
}

}   // namespace veltrana
