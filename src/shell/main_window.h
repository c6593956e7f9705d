#pragma once

#include "import/import_driver.h"
#include "shell/condition_panel.h"
#include "shell/window_layout.h"
#include "workspace/menus.h"
#include "workspace/workspace.h"

#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QUrl;

namespace veltrana {

class AdditionsEditor;
class BankHeaders;
class BankTabs;
class BatchSummaryWindow;
class FileListPanel;
class GridView;
class KeyCheckWindow;
class MacroStrip;
class ProgressPanel;
class QtUiPort;
struct BatchReport;
struct KeyCellRef;

// The main window: a view over the Workspace it owns. Every control stands at its design place
// under its design name; the layout follows the window's size; what the person does goes to the
// workspace's commands, and what they change is shown again from the workspace: once at the end
// of the command the person started, and once in the next turn of the event loop for changes
// announced outside a command or while a long command lets the loop run.
class MainWindow : public QWidget, private WorkspaceObserver
{
    Q_OBJECT

public:
    static constexpr std::string_view EnlargeText = ConditionPanel::EnlargeText;
    static constexpr std::string_view RestoreText = ConditionPanel::RestoreText;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Workspace &workspace() { return *m_workspace; }
    QtUiPort &port() { return *m_port; }
    const WindowLayout &currentLayout() const { return m_layout; }
    bool resultAreaEnlarged() const { return m_enlarged; }

    GridView *grid(BankId bank, int slotIndex) const;
    GridView *fileList(ImportSide side) const;
    MacroStrip *macroStrip() const { return m_macroStrip; }
    AdditionsEditor *additionsEditor() const { return m_additionsEditor; }
    BatchSummaryWindow *batchSummary() const { return m_batchSummary; }
    KeyCheckWindow *keyCheckWindow() const { return m_keyCheck; }

    // Imports a file as a drop or the command line does.
    void importFile(ImportSide side, const std::filesystem::path &path);
    // Opens the context menu of a table or list at a place on the screen, unless it stays closed.
    void popUpMenu(MenuId menu, QPoint globalPosition);
    // What an item of a context menu does.
    void runMenuCommand(MenuId menu, MenuCommand command);
    // The context menu "比对选项" of the condition panel, as it would open now.
    std::unique_ptr<QMenu> comparisonMenu();
    // Forgets the remembered settings and gives the window its design size, place, layout and
    // theme again ("恢复默认设置").
    void restoreDefaultSettings();
    // How often the window has shown the workspace since it was made.
    int refreshCount() const { return m_refreshCount; }

    // How "导出并打开" opens the workbook it has written; the desktop's default application unless
    // replaced.
    void setFileOpener(std::function<void(const std::filesystem::path &)> opener)
    {
        m_openFile = std::move(opener);
    }
    // How "帮助更新" opens the help page and "打开结果文件夹" the batch's result folder; the
    // desktop's default handler unless replaced.
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_openUrl = std::move(opener); }
    // The options every import of the window uses (the measurer is the grids' own).
    ImportOptions importOptions() const;
    void setProgramLauncher(ProgramLauncher *launcher) { m_launcher = launcher; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void workspaceChanged() override;

    void buildHeaders();
    void buildTabs();
    void buildLabels();
    void buildCommandPanel();
    void buildFileListPanel();
    void connectGrid(GridView *grid, BankId bank, int slotIndex);
    QAction *addMenuAction(
            QMenu &popup, MenuId menu, MenuCommand command, const QString &text, bool enabled);
    BankTabs *tabs(BankId bank) const { return m_tabs[static_cast<std::size_t>(bank)]; }

    // Runs a command of the person's: an unexpected failure becomes a message, the window shows
    // the workspace afterwards, and a close asked for meanwhile happens when the last command ends.
    void run(const std::function<void()> &command);
    // Shows the workspace in the next turn of the event loop, once however often it is asked.
    void scheduleRefresh();
    void refresh();
    void applyLayout();
    void toggleResultArea();
    void setResultAreaEnlarged(bool enlarged);
    void storeSettings();
    void setMacroOption(bool checked);
    // "保存比对方案…", and "打开比对方案…" (no file: the person chooses one) or a recent setup.
    void saveSetupAs();
    void openSetupFile(const std::optional<std::filesystem::path> &file);
    void keepRoomForMacroStrip();
    void dockMacroStrip();
    void showFileListWidths();
    void showBatchSummary(const BatchReport &report);
    // "键值检查": checks the keys of the participating tables and shows what it found.
    void checkKeysClicked();
    // Shows a cell of a query or source table the key check points at, if it is still there.
    void showKeyCell(const KeyCellRef &cell);
    void exportKeyCheck();
    const TextMeasurer &measurer() const;

    std::unique_ptr<Workspace> m_workspace;
    QtUiPort *m_port = nullptr;
    ProgramLauncher *m_launcher = nullptr;
    std::function<void(const std::filesystem::path &)> m_openFile;
    std::function<bool(const QUrl &)> m_openUrl;
    WindowLayout m_layout;
    bool m_enlarged = false;
    int m_commandDepth = 0;
    bool m_closeWanted = false;
    bool m_refreshWanted = false;      // the workspace changed since the window last showed it
    bool m_refreshScheduled = false;   // a refresh waits for the next turn of the event loop
    int m_refreshCount = 0;

    BankHeaders *m_headers = nullptr;      // `分组框2`, `分组框3`
    std::array<BankTabs *, 3> m_tabs {};   // `选择夹1`, `选择夹2`, `选择夹3`, by bank
    QLabel *m_queryFileName = nullptr;
    QLabel *m_sourceFileName = nullptr;
    QLabel *m_statusLine = nullptr;
    QLabel *m_enlargedStatus = nullptr;
    QGroupBox *m_commandPanel = nullptr;          // `分组框4`
    ConditionPanel *m_conditionPanel = nullptr;   // `分组框1`
    FileListPanel *m_fileListPanel = nullptr;     // `分组框5`
    ProgressPanel *m_progress = nullptr;
    MacroStrip *m_macroStrip = nullptr;
    AdditionsEditor *m_additionsEditor = nullptr;   // made the first time "增添" is pressed
    BatchSummaryWindow *m_batchSummary = nullptr;   // made when a batch first has pairs to tell of
    KeyCheckWindow *m_keyCheck = nullptr;           // made by the first key check that finds tables
};

}   // namespace veltrana
