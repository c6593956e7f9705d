#include "import/import_driver.h"

#include "import/export_name.h"
#include "import/macro_runner.h"
#include "import/office/read_document.h"
#include "workspace/row_tags.h"
#include "workspace/text_rules.h"
#include "workspace/undo_history.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

namespace veltrana {

namespace {

// The two "导入" filters as people have always seen them, odd spots included: the doubled
// brackets around the Word descriptions, and the source side's Word 97 entry with one bracket
// too many ("(Word2000-2003文档))"). Only the descriptions differ; the patterns are what count,
// and tidying the texts would change what the dialogs show. WPS and OpenDocument files came
// later and follow at the end.
constexpr std::string_view QueryFilter
        = "*.xls (Excel2000-2003文档)|*.xls|*.xlsx (Excel2007-2010文档)|*.xlsx|"
          "*.doc ((Word2000-2003文档))|*.doc|*.docx ((Word2007-2010文档))|*.docx|"
          "*.mdb (Access2003文档)|*.mdb"
          "|*.csv (CSV文本文档)|*.csv|*.txt (文本文档)|*.txt"
          "|*.et *.ett (WPS表格文档)|*.et *.ett|*.wps *.wpt (WPS文字文档)|*.wps *.wpt"
          "|*.ods *.fods (OpenDocument表格文档)|*.ods *.fods";
constexpr std::string_view SourceFilter
        = "*.xls (Excel2000-2003文档)|*.xls|*.xlsx (Excel2007-2010文档)|*.xlsx|"
          "*.doc (Word2000-2003文档))|*.doc|*.docx ((Word2007-2010文档))|*.docx|"
          "*.mdb (Access2003文档)|*.mdb"
          "|*.csv (CSV文本文档)|*.csv|*.txt (文本文档)|*.txt"
          "|*.et *.ett (WPS表格文档)|*.et *.ett|*.wps *.wpt (WPS文字文档)|*.wps *.wpt"
          "|*.ods *.fods (OpenDocument表格文档)|*.ods *.fods";

enum class Family { Workbook, Database, WordDocument, NotImported };

Family familyOf(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Workbook:
    case DocumentKind::OldWorkbook:
    case DocumentKind::WpsSpreadsheet:
    case DocumentKind::OpenDocumentSpreadsheet:
    case DocumentKind::Text:   // a CSV or text file is one worksheet
        return Family::Workbook;
    case DocumentKind::Database: return Family::Database;
    case DocumentKind::WordDocument:
    case DocumentKind::OldWordDocument:
    case DocumentKind::WpsDocument: return Family::WordDocument;
    case DocumentKind::Unknown: break;
    }
    return Family::NotImported;
}

// The part of the path after its last '/'.
std::string fileNameOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Everything an import changes on one side of the window.
class SideView
{
public:
    SideView(Workspace &workspace, ImportSide side)
        : m_workspace(workspace),
          m_side(side),
          m_bank(workspace.bank(bankOf(side)))
    {
    }

    bool isSource() const { return m_side == ImportSide::Source; }
    Bank &bank() { return m_bank; }
    Table &table(int slotIndex) { return m_bank.table(slotIndex); }
    ParticipationBox &box(int slotIndex)
    {
        return m_bank.boxes[static_cast<std::size_t>(slotIndex)];
    }
    std::string &caption(int slotIndex)
    {
        return m_bank.captions[static_cast<std::size_t>(slotIndex)];
    }
    void setFitItemEnabled(bool enabled)
    {
        (isSource() ? m_workspace.sourceFitItemEnabled : m_workspace.queryFitItemEnabled) = enabled;
    }
    void clearBank(UiPort &ui)
    {
        if (isSource())
            m_workspace.clearSourceBank(ui);
        else
            m_workspace.clearQueryBank(ui);
    }

private:
    Workspace &m_workspace;
    ImportSide m_side;
    Bank &m_bank;
};

// What a table read with content gets on either side, or the disabled state without content.
void settleTable(SideView &view, int slotIndex, const TextMeasurer &measurer, UiPort &ui,
        bool tagged = false)
{
    Table &table = view.table(slotIndex);
    if (hasContent(table)) {
        if (view.isSource()) {
            if (!tagged)
                addRowTagColumn(table, slotIndex);
            fitColumnWidths(table, measurer, &ui);
        }
        view.setFitItemEnabled(true);
    } else {
        view.setFitItemEnabled(false);
        view.box(slotIndex) = { false, false };
    }
}

bool holdsCells(const Table &table)
{
    return table.rowCount() > 0 && table.columnCount() > 0;
}

// Which sheets of a book read for the source side got their row tags on the reading thread.
using TaggedSheets = std::vector<bool>;

bool taggedSheet(const TaggedSheets &tagged, int slot)
{
    return static_cast<std::size_t>(slot) < tagged.size() && tagged[static_cast<std::size_t>(slot)];
}

void importWorkbook(SideView &view, ImportedBook &book, const TextMeasurer &measurer, UiPort &ui,
        const TaggedSheets &tagged)
{
    const int count = std::min<int>(static_cast<int>(book.sheets.size()), SlotsPerBank);
    for (int slot = 0; slot < count; ++slot) {
        ImportedSheet &sheet = book.sheets[static_cast<std::size_t>(slot)];
        ui.pump({ sheet.name, slot, count });
        Table &table = view.table(slot);
        view.box(slot) = { true, true };
        table.resetTable();
        view.caption(slot) = sheet.name;
        if (holdsCells(sheet.table)) {
            table.replaceCells(std::move(sheet.table));
        } else {
            // A blank sheet's used range is its first cell.
            table.setRowCount(1);
            table.setColumnCount(1);
        }
        if (!view.isSource())
            fitColumnWidths(table, measurer, &ui);
        settleTable(view, slot, measurer, ui, taggedSheet(tagged, slot));
    }
}

void importDatabase(SideView &view, ImportedBook &book, const TextMeasurer &measurer, UiPort &ui,
        const TaggedSheets &tagged)
{
    const int count = std::min<int>(static_cast<int>(book.sheets.size()), SlotsPerBank);
    for (int slot = 0; slot < count; ++slot) {
        ImportedSheet &sheet = book.sheets[static_cast<std::size_t>(slot)];
        ui.pump({ sheet.name, slot, count });
        Table &table = view.table(slot);
        view.caption(slot) = sheet.name;
        view.box(slot) = { true, true };
        if (view.isSource())
            table.resetTable();
        if (holdsCells(sheet.table))
            table.replaceCells(std::move(sheet.table));
        if (view.isSource()) {
            settleTable(view, slot, measurer, ui, taggedSheet(tagged, slot));
        } else {
            // The query side keeps its box checked and its menu item as they were.
            fitColumnWidths(table, measurer, &ui);
        }
    }
}

// Drops the columns at the right that hold nothing but spaces in any row.
void dropEmptyColumnsAtRight(Table &table)
{
    while (table.columnCount() > 0) {
        const int last = table.columnCount() - 1;
        for (int row = 0; row < table.rowCount(); ++row) {
            if (!isBlankAfterStripping(table.cellText(row, last)))
                return;
        }
        table.deleteColumn(last);
    }
}

void importWordDocument(
        SideView &view, ImportedBook &book, const TextMeasurer &measurer, UiPort &ui)
{
    constexpr int Slot = 0;
    Table &table = view.table(Slot);
    // The table is not reset first: it takes the document's rows and columns.
    if (!book.sheets.empty() && holdsCells(book.sheets.front().table))
        table.replaceCells(std::move(book.sheets.front().table));
    dropEmptyColumnsAtRight(table);
    if (view.isSource()) {
        view.box(Slot) = { true, true };
        settleTable(view, Slot, measurer, ui);
    } else if (table.columnCount() > 0) {
        view.box(Slot) = { true, true };
        view.setFitItemEnabled(true);
    }
}

void recomputeExportName(Workspace &workspace, const std::string &path)
{
    workspace.proposedExportName = proposedExportName(
            path, workspace.queryBank().fileNameLabel, workspace.sourceBank().fileNameLabel);
    workspace.notifyChanged();
}

// Reads the file; a reader that runs out of memory or fails in some other unforeseen way gives an
// error naming the file like any other, so that the banks stay as they were.
ImportResult readGuarded(
        const ImportOptions &options, const std::filesystem::path &path, const ReadLimits &limits)
{
    try {
        return options.reader ? options.reader(path, limits) : readDocument(path, limits);
    } catch (const std::bad_alloc &) {
        return ImportError { ImportErrorKind::TooLarge, path.string(),
            std::string(OutOfMemoryDetail) };
    } catch (const std::exception &error) {
        return ImportError { ImportErrorKind::Damaged, path.string(), error.what() };
    }
}

// Reads the file, then gives what was read to prepare, both on a thread of their own while the
// window breathes; a stop asked for meanwhile is passed on to the reader. Reads on this thread
// when no thread can be started.
ImportResult readWhileBreathing(const ImportOptions &options, const std::filesystem::path &path,
        UiPort &ui, const std::string &what, bool &stopped,
        const std::function<void(ImportResult &)> &prepare)
{
    std::atomic<bool> stop { false };
    ReadLimits limits = options.limits;
    limits.stop = &stop;
    const auto readAndPrepare = [&options, &path, &limits, &prepare] {
        ImportResult read = readGuarded(options, path, limits);
        try {
            prepare(read);
        } catch (const std::bad_alloc &) {
            read = ImportError { ImportErrorKind::TooLarge, path.string(),
                std::string(OutOfMemoryDetail) };
        }
        return read;
    };
    std::future<ImportResult> reading;
    try {
        reading = std::async(std::launch::async, readAndPrepare);
    } catch (const std::system_error &) {
        return readAndPrepare();
    }
    // However this ends (the window may throw), the reader is told to stop before it is waited for.
    struct StopOnExit
    {
        std::atomic<bool> &stop;
        ~StopOnExit() { stop = true; }
    } stopOnExit { stop };
    constexpr auto Breath = std::chrono::milliseconds(20);
    while (reading.wait_for(Breath) != std::future_status::ready) {
        if (!stopped && !ui.pump({ what, 0, 0 })) {
            stopped = true;
            stop = true;
        }
    }
    return reading.get();
}

// The row tags a source table gets once it is in its slot, given on the reading thread instead:
// a million rows take a while, and nobody else sees these tables yet. Workbooks and databases
// only, whose sheets go into the slots in their order; a Word document is shaped in its slot
// first and gets its tags there.
void tagSourceSheets(
        ImportSide side, DocumentKind extensionKind, ImportResult &result, TaggedSheets &tagged)
{
    auto *book = std::get_if<ImportedBook>(&result);
    if (side != ImportSide::Source || !book)
        return;
    const Family family
            = familyOf(book->kind == DocumentKind::Unknown ? extensionKind : book->kind);
    if (family != Family::Workbook && family != Family::Database)
        return;
    const int slots = std::min<int>(static_cast<int>(book->sheets.size()), SlotsPerBank);
    tagged.assign(static_cast<std::size_t>(slots), false);
    for (int slot = 0; slot < slots; ++slot) {
        Table &table = book->sheets[static_cast<std::size_t>(slot)].table;
        if (holdsCells(table) && hasContent(table)) {
            addRowTagColumn(table, slot);
            tagged[static_cast<std::size_t>(slot)] = true;
        }
    }
}

bool refusesImport(const Workspace &workspace, const ImportOptions &options)
{
    return workspace.importInProgress || workspace.exportInProgress || workspace.busy
            || (workspace.batchRunning && !options.partOfBatch);
}

}   // namespace

BankId bankOf(ImportSide side)
{
    return side == ImportSide::Source ? BankId::Source : BankId::Query;
}

std::string withSupportedFilesEntry(std::string_view filter)
{
    std::string combined(SupportedFilesFilterEntry);
    combined += '|';
    combined += filter;
    return combined;
}

std::string importFilter(ImportSide side)
{
    return withSupportedFilesEntry(side == ImportSide::Source ? SourceFilter : QueryFilter);
}

std::string_view importErrorReason(ImportErrorKind kind)
{
    switch (kind) {
    case ImportErrorKind::Missing: return "文件不存在或无法打开";
    case ImportErrorKind::UnknownKind:
        return "不是能导入的文档类型（能导入 Excel、WPS 和 OpenDocument 表格，Word 和 WPS "
               "文档，Access 数据库和 CSV 文本文档）";
    case ImportErrorKind::Damaged: return "文件已损坏，或内容与文档类型不符";
    case ImportErrorKind::PasswordProtected: return "文件已加密或设有密码";
    case ImportErrorKind::TooLarge: return "文件太大，超出了能读取的范围";
    case ImportErrorKind::Stopped: return "导入已停止";
    case ImportErrorKind::NoPermission: return "没有读取这个文件的权限";
    }
    return "文件无法读取";
}

std::string importErrorMessage(const ImportError &error, std::string_view unchanged)
{
    std::string text
            = "无法导入“" + error.path + "”：" + std::string(importErrorReason(error.kind));
    if (!error.detail.empty())
        text += "（" + error.detail + "）";
    return text + "。" + std::string(unchanged);
}

std::string skippedSheetsMessage(std::string_view fileName, bool database, int readCount,
        const std::vector<std::string> &skipped)
{
    const std::string_view unit = database ? "数据表" : "工作表";
    std::string text = "“" + std::string(fileName) + "”共有 "
            + std::to_string(readCount + static_cast<int>(skipped.size())) + " 个"
            + std::string(unit) + "，只导入了前 " + std::to_string(readCount) + " 个。未导入的"
            + std::string(unit) + "：";
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        if (i > 0)
            text += "、";
        text += skipped[i];
    }
    return text;
}

ImportOutcome importDocument(Workspace &workspace, UiPort &ui, ImportSide side,
        const std::filesystem::path &path, const ImportOptions &options)
{
    const std::string pathText = path.string();
    if (refusesImport(workspace, options)) {
        ui.message(ImportMessageTitle, BusyMessage, Buttons::Ok);
        recomputeExportName(workspace, pathText);
        return ImportOutcome::Refused;
    }

    const FixedTextMeasurer fixedMeasurer;
    const TextMeasurer &measurer = options.measurer ? *options.measurer : fixedMeasurer;
    const std::string fileName = fileNameOf(pathText);
    const DocumentKind kind = documentKindFromExtension(path);
    const bool macrosApply = kind == DocumentKind::Workbook || kind == DocumentKind::OldWorkbook;

    // Read the whole file first; the bank changes only when that succeeded.
    // Held while the file is read and the bank filled; let go before any message is shown.
    std::optional<FlagScope> importing;
    importing.emplace(workspace, &Workspace::importInProgress);
    ImportResult read = ImportError { ImportErrorKind::UnknownKind, pathText, {} };
    TaggedSheets tagged;
    bool stopped = false;
    {
        const TaskScope reading(ui, { "导入 " + fileName, 0, true });
        stopped = !ui.pump({ fileName, 0, 0 });
        if (familyOf(kind) != Family::NotImported && !stopped) {
            PreparedWorkbook workbook(path);
            if (macrosApply && workspace.macroOption && !workspace.macroNames.empty()) {
                SystemProgramLauncher systemLauncher;
                MacroRunner runner(options.launcher ? *options.launcher : systemLauncher);
                workbook = runner.prepare(path, workspace.macroNames, ui);
            }
            read = readWhileBreathing(options, workbook.path(), ui, fileName, stopped,
                    [&](ImportResult &result) { tagSourceSheets(side, kind, result, tagged); });
        }
    }
    if (stopped) {
        recomputeExportName(workspace, pathText);
        return ImportOutcome::Stopped;
    }
    if (auto *error = std::get_if<ImportError>(&read)) {
        error->path = pathText;   // not the copy the macros ran on
        importing.reset();
        ui.message(ImportMessageTitle, importErrorMessage(*error), Buttons::Ok);
        recomputeExportName(workspace, pathText);
        return ImportOutcome::Unreadable;
    }
    ImportedBook &book = std::get<ImportedBook>(read);
    // The book is applied as what it was read as: a .doc that holds a workbook is a workbook.
    const Family family = familyOf(book.kind == DocumentKind::Unknown ? kind : book.kind);

    // A person's import can be taken back whole; the imports of a batch cannot.
    std::optional<UndoRecording> undo;
    if (!options.partOfBatch && !workspace.batchRunning) {
        undo.emplace(workspace, "导入");
        // A bank that holds a document is cleared before it is filled: its rows move into the
        // step instead of being copied.
        if (workspace.bank(bankOf(side)).holdsDocument)
            undo->takeBank(bankOf(side));
        else
            undo->keepBank(bankOf(side));
    }

    // The file is read: from here on the bank is replaced whole, and a stop is no longer heard.
    // The bank's views hear of it once, before any message is shown.
    const int slots = std::min<int>(static_cast<int>(book.sheets.size()), SlotsPerBank);
    SideView view(workspace, side);
    {
        const TaskScope applying(ui, { "导入 " + fileName, slots, false });
        std::vector<Table::BulkChange> bulk;
        bulk.reserve(SlotsPerBank);
        for (Table &table : view.bank().tables)
            bulk.push_back(table.bulkChange());
        for (ParticipationBox &box : view.bank().boxes)
            box = { false, false };
        workspace.condition.deepButtonEnabled = false;
        if (view.bank().holdsDocument)
            view.clearBank(ui);
        view.bank().holdsDocument = true;

        switch (family) {
        case Family::Workbook:
            importWorkbook(view, book, measurer, ui, tagged);
            workspace.condition.deepButtonEnabled = true;
            break;
        case Family::Database: importDatabase(view, book, measurer, ui, tagged); break;
        case Family::WordDocument: importWordDocument(view, book, measurer, ui); break;
        case Family::NotImported: break;
        }
    }

    // Closing steps.
    view.bank().fileNameLabel = fileName;
    view.bank().documentPath = path;
    if (side == ImportSide::Query)
        workspace.condition.deepButtonEnabled = true;
    importing.reset();
    recomputeExportName(workspace, pathText);

    const int readCount = slots;
    std::vector<std::string> skipped;
    for (std::size_t index = static_cast<std::size_t>(readCount); index < book.sheets.size();
            ++index)
        skipped.push_back(book.sheets[index].name);
    skipped.insert(skipped.end(), book.skippedSheets.begin(), book.skippedSheets.end());
    const bool quiet = options.partOfBatch || workspace.batchRunning;
    if (!skipped.empty() && !quiet && family != Family::WordDocument) {
        ui.message(ImportMessageTitle,
                skippedSheetsMessage(fileName, family == Family::Database, readCount, skipped),
                Buttons::Ok);
    }
    return ImportOutcome::Imported;
}

void importCommand(Workspace &workspace, UiPort &ui, ImportSide side, const ImportOptions &options)
{
    FileDialogRequest request;
    request.title = "导入";
    request.filter = importFilter(side);
    const auto chosen = ui.chooseOpenFile(request);
    if (chosen && !workspace.importInProgress)
        importDocument(workspace, ui, side, *chosen, options);
}

void dropFile(Workspace &workspace, UiPort &ui, ImportSide side, const std::filesystem::path &path,
        const ImportOptions &options)
{
    if (!workspace.importInProgress)
        importDocument(workspace, ui, side, path, options);
}

}   // namespace veltrana
