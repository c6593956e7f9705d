#pragma once

#include "workspace/comparison_options.h"
#include "workspace/run_summary.h"
#include "workspace/table.h"
#include "workspace/undo_history.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace veltrana {

inline constexpr int SlotsPerBank = 10;
inline constexpr int HeaderRow = 0;

enum class BankId { Query, Source, Result };

// The default tab captions "表一" .. "表十"; index 0..9.
std::string_view defaultCaption(int slotIndex);

// A check box that takes a slot into the next extraction run.
struct ParticipationBox
{
    bool checked = false;
    bool enabled = false;
};

// A label or edit box state as the window shows it.
struct LabelState
{
    std::string text;
    Rgb colour = Colours::Black;
    bool enabled = true;
};

struct CheckBoxState
{
    std::string caption;
    bool checked = false;
    bool enabled = true;
};

struct EditBoxState
{
    std::string text;
    bool enabled = true;
    bool readOnly = false;
};

// Ten tables shown on the ten pages of one tab control.
struct Bank
{
    explicit Bank(BankId id);
    BankId id;
    std::array<Table, SlotsPerBank> tables;
    std::array<std::string, SlotsPerBank> captions;
    std::array<ParticipationBox, SlotsPerBank> boxes;   // unused for the result bank
    int currentPage = 0;                                // the selected tab, 0..9
    bool holdsDocument = false;
    std::string fileNameLabel;   // `导入的需文件名` / `导入的被文件名`
    // The file the bank's last document was read from. A clear keeps it: results made from that
    // document may still be exported, and an export never replaces the file they came from.
    std::filesystem::path documentPath;

    Table &currentTable() { return tables[static_cast<std::size_t>(currentPage)]; }
    Table &table(int slotIndex) { return tables[static_cast<std::size_t>(slotIndex)]; }
    const Table &table(int slotIndex) const { return tables[static_cast<std::size_t>(slotIndex)]; }
};

// The operator of a condition, as the labels `透明标签12` (first condition, all four) and
// `透明标签13` (second condition, Equals and Contains) offer it.
enum class MatchOperator { Equals, Contains, NotEquals, NotContains };

// How the two conditions are joined, as the label `透明标签11` offers it.
enum class Conjunction { And, Or };

// A label that shows a choice: its text follows from the value; colour and enabled state are the
// label's own.
template <typename Value>
struct ChoiceLabel
{
    Value value {};
    Rgb colour = Colours::Black;
    bool enabled = true;
};

// The condition controls of the main window.
struct ConditionControls
{
    EditBoxState keyHeader1;                        // `编辑框_比对列1`
    EditBoxState keyHeader2 { {}, false, false };   // `编辑框_比对列2`, disabled at start-up
    ChoiceLabel<MatchOperator> operator1 { MatchOperator::Equals, Colours::Black,
        true };   // `透明标签12`
    // `透明标签13`: disabled until a key header is typed for the first condition.
    ChoiceLabel<MatchOperator> operator2 { MatchOperator::Equals, Colours::Black, false };
    ChoiceLabel<Conjunction> conjunction { Conjunction::And, Colours::DarkGreen,
        true };                                           // `透明标签11`
    CheckBoxState allEqual { "所有等同", false, true };   // `选择框所有`
    CheckBoxState additions { "含增添", false, true };    // `选择框增添`
    // Text colour of `透明标签1`; the ten query tables take it as their default text colour.
    Rgb cueColour = Colours::Black;
    Rgb keyHeader1CaptionColour = Colours::Black;   // `透明标签4` "提取条件1:列头"
    Rgb keyHeader2CaptionColour = Colours::Black;   // `透明标签5` "提取条件2:列头"
    bool extractButtonEnabled = true;               // `按钮_比对提取`
    bool deepButtonEnabled = true;                  // `按钮_深入提取`
    // The switches of the menu "比对选项" on the condition panel; the batch run uses them too.
    ComparisonOptions comparison;
};

// The batch panel's switch and buttons.
struct BatchControls
{
    bool modeChecked = false;    // `选择框开启多文档`
    bool panelVisible = false;   // `分组框5` shown instead of the result tabs
    std::string panelButtonCaption = "添加比对文档";   // `按钮设置多文档`
    bool panelButtonEnabled = false;
    bool autoCompareEnabled = false;   // `按钮自动比对`
};

// Someone (the window) who wants to hear that non-table state changed.
class WorkspaceObserver
{
public:
    virtual ~WorkspaceObserver() = default;
    virtual void workspaceChanged() = 0;
};

// Measures how wide a text is drawn, in pixels.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    virtual int textWidth(std::string_view text) const = 0;
    // How wide a column must be to show the text whole. Unless a measurer knows its cells: one
    // byte of the text in the legacy code page is 85 % of the width of "A", plus 10.
    virtual long long cellWidth(std::string_view text) const;
};

// Without a window: every character of "A" is 8 pixels wide.
class FixedTextMeasurer : public TextMeasurer
{
public:
    explicit FixedTextMeasurer(int letterWidth = 8) : m_letterWidth(letterWidth) { }
    int textWidth(std::string_view text) const override
    {
        return static_cast<int>(text.size()) * m_letterWidth;
    }

private:
    int m_letterWidth;
};

class UiPort;

// Everything the main window shows: three banks of ten tables, the two batch file lists, the
// participation boxes, labels, condition controls and flags. Commands work on it; the window
// shows it.
class Workspace
{
public:
    static constexpr std::string_view StartStatus = "文档提取结果";
    static constexpr std::string_view ClearedStatus = "文档比对提取结果";

    Workspace();

    Bank &bank(BankId id) { return m_banks[static_cast<std::size_t>(id)]; }
    const Bank &bank(BankId id) const { return m_banks[static_cast<std::size_t>(id)]; }
    Bank &queryBank() { return bank(BankId::Query); }
    Bank &sourceBank() { return bank(BankId::Source); }
    Bank &resultBank() { return bank(BankId::Result); }
    Table &queryTable(int slotIndex) { return queryBank().table(slotIndex); }
    Table &sourceTable(int slotIndex) { return sourceBank().table(slotIndex); }
    Table &resultTable(int slotIndex) { return resultBank().table(slotIndex); }
    Table &currentTable(BankId id) { return bank(id).currentTable(); }

    Table queryFileList { TableRole::FileList };    // `高级表格多文档需提取`
    Table sourceFileList { TableRole::FileList };   // `高级表格多文档被提取`

    // Labels and staged texts.
    LabelState statusLine { std::string(StartStatus), Colours::Black, true };   // `透明标签3`
    // `透明标签16`: the status line's copy, shown above the enlarged result area.
    std::string enlargedStatusText;
    // `编辑框_暂存`: the text a paste or a list of lookup values is cut from.
    std::string stagedText;
    // `编辑框_暂存2`: the same for the second lookup values of two conditions.
    std::string stagedSecondValues;
    std::string additionsList;   // `编辑框辖区内容`: values separated by CR LF
    std::string proposedExportName;
    std::string conditionText;
    std::string macroNames;     // the MacroStrip's edit box
    bool macroOption = false;   // `选择框_宏`

    ConditionControls condition;
    BatchControls batchControls;

    // Flags and run state.
    bool busy = false;    // an extraction run is in progress
    bool batch = false;   // batch mode drives the run
    bool abort = false;   // a key header was missing: the slot loop ends
    bool importInProgress = false;
    bool exportInProgress = false;
    int querySlotLimit = 0;
    int sourceSlotLimit = 0;
    // The folder the batch run writes its workbooks to; empty for the dated default folder.
    std::string resultFolder;

    // Menu items whose state changes: "调整列宽" of the query and source menus.
    bool queryFitItemEnabled = false;
    bool sourceFitItemEnabled = true;

    // Shared by all result tables: the last sorted column and direction.
    int lastSortColumn = 0;
    bool lastSortDescending = false;

    bool batchRunning = false;
    // The result tables hold what 核对差异 found: their cells' own colours say what changed, so the
    // export writes them too. Every clear of the result bank drops it.
    bool resultCellColours = false;
    // "附汇总表" of the result menu: a run then sums up what it found, and the export adds the
    // sheets "汇总" and "未匹配源行". Every clear of the result bank drops the summary.
    bool summaryWanted = false;
    std::shared_ptr<const RunSummary> runSummary;

    // What the person's hand did to the tables, for "撤销".
    UndoHistory undoHistory;

    // A long command (import, extraction, export, batch) is under way: commands that would change
    // the banks must be refused.
    bool longCommandRunning() const
    {
        return busy || importInProgress || exportInProgress || batchRunning;
    }

    // The clear commands. The port lets the window breathe between slots; a clear is not stopped
    // half-way, since a bank partly cleared would be neither what it held nor empty. Each table
    // tells its views once.
    void clearBank(BankId id, UiPort &ui);
    void clearQueryBank(UiPort &ui) { clearBank(BankId::Query, ui); }
    void clearSourceBank(UiPort &ui) { clearBank(BankId::Source, ui); }
    void clearResultBank(UiPort &ui) { clearBank(BankId::Result, ui); }

    // Runs after an in-place edit of query table slotIndex has ended.
    void contentWatcher(int slotIndex);

    void setObserver(WorkspaceObserver *observer) { m_observer = observer; }
    // Tells the window that labels, boxes or flags changed.
    void notifyChanged() const;

private:
    std::array<Bank, 3> m_banks;
    WorkspaceObserver *m_observer = nullptr;
};

// The narrowest and widest a column gets from fitting or from a person's drag: an empty column is
// 10 pixels wide, and no text makes one wider than a few screens.
inline constexpr int NarrowestColumnWidth = 10;
inline constexpr int WidestColumnWidth = 2000;

// Sets the column widths of a table from the texts of its first ten rows.
void fitColumnWidths(Table &table, const TextMeasurer &measurer, UiPort *ui = nullptr);
// The same for one column.
void fitColumnWidth(Table &table, int column, const TextMeasurer &measurer);
// The width a person dragged a column to, kept between the narrowest and widest width.
void setColumnWidthByHand(Table &table, int column, int pixels);

}   // namespace veltrana
