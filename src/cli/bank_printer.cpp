/*
 * Writes a bank of tables for the command line, as one JSON document or as tab-separated text.
 * printBank picks the form: JSON goes through bankDocument, which calls tableJson for each slot,
 * and text goes through printBankText. CliPort stands in for the window during the command. It
 * either writes messages to the error stream at once or collects them, and bankDocument reads the
 * collected ones, so the document has to be built after the work that may raise messages.
 */
#include "cli/bank_printer.h"
#include "cli/condition_arguments.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace veltrana {

Answer CliPort::message(std::string_view title, std::string_view text, Buttons buttons)
{
    if (m_keepForJson)
        m_messages.push_back({ std::string(title), std::string(text) });
    else
        m_err << '[' << title << "] " << text << '\n';
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

std::string colourName(Rgb colour)
{
    // Exactly large enough for channels up to 255: "#", six digits and the closing null. Red 255,
    // green 128, blue 0 gives "#ff8000".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return buffer;
}

std::string_view bankName(BankId bank)
{
    switch (bank) {
    case BankId::Query: return "query";
    case BankId::Source: return "source";
    // Leaves the switch for the shared return below, so a value outside the enumerators is also
    // named "result".
    case BankId::Result: break;
    }
    return "result";
}

namespace {

// Rows and columns alone do not count: a table whose cells all hold empty text is empty, and so is
// one without rows. A single header text makes it non-empty.
bool tableIsEmpty(const Table &table)
{
    for (int row = 0; row < table.rowCount(); ++row)
        for (const Text &text : table.rowTexts(row))
            if (!text.empty())
                return false;
    return true;
}

}   // namespace

nlohmann::json tableJson(const Workspace &workspace, BankId bankId, int slotIndex)
{
    const Bank &bank = workspace.bank(bankId);
    const Table &table = bank.table(slotIndex);
    nlohmann::json json;
    // Slots are numbered from 1 in the document, while the rows and columns in "colours" below
    // count from 0.
    json["slot"] = slotIndex + 1;
    json["caption"] = bank.captions[static_cast<std::size_t>(slotIndex)];
    if (bankId != BankId::Result) {
        const ParticipationBox &box = bank.boxes[static_cast<std::size_t>(slotIndex)];
        json["box"] = { { "checked", box.checked }, { "enabled", box.enabled } };
    }
    json["rows"] = table.rowCount();
    json["columns"] = table.columnCount();
    json["fixedRows"] = table.fixedRowCount();
    nlohmann::json cells = nlohmann::json::array();
    nlohmann::json colours = nlohmann::json::array();
    // A cell is listed under "colours" only when it differs from these defaults, which keeps the
    // list short for a plain table.
    const Rgb defaultText = table.defaultTextColour();
    const Rgb defaultBack = table.settings().background;
    for (int row = 0; row < table.rowCount(); ++row) {
        nlohmann::json line = nlohmann::json::array();
        for (const Text &text : table.rowTexts(row))
            line.push_back(text.view());
        cells.push_back(std::move(line));
        // Rows without formatting skip the per-cell lookups, which matters for large results.
        if (!table.rowHasFormat(row))
            continue;
        for (int column = 0; column < table.columnCount(); ++column) {
            const Rgb text = table.cellTextColour(row, column).value_or(defaultText);
            const Rgb back = table.cellBackColour(row, column);
            if (text != defaultText || back != defaultBack)
                colours.push_back({ { "row", row }, { "column", column },
                        { "text", colourName(text) }, { "back", colourName(back) } });
        }
    }
    json["cells"] = std::move(cells);
    json["colours"] = std::move(colours);
    return json;
}

nlohmann::json bankDocument(const Workspace &workspace, BankId bankId, const CliPort &port,
        const std::vector<std::string> *written)
{
    nlohmann::json document;
    document["statusLine"] = workspace.statusLine.text;
    nlohmann::json messages = nlohmann::json::array();
    for (const CliPort::Message &message : port.messages())
        messages.push_back({ { "title", message.title }, { "text", message.text } });
    document["messages"] = std::move(messages);
    document["bank"] = bankName(bankId);
    nlohmann::json tables = nlohmann::json::array();
    // Empty tables are included, so the position in "tables" is the slot number minus 1.
    for (int slotIndex = 0; slotIndex < SlotsPerBank; ++slotIndex)
        tables.push_back(tableJson(workspace, bankId, slotIndex));
    document["tables"] = std::move(tables);
    // A null pointer leaves the key out, while an empty list gives an empty array: the command can
    // write files but wrote none.
    if (written)
        document["written"] = *written;
    // The comparison switches that were on, by their command-line names; absent when none was.
    const auto switches = workspace.condition.comparison.values();
    nlohmann::json options = nlohmann::json::array();
    // values() and ComparisonSwitchArguments are matched by position, so both must keep the same
    // order. substr(2) drops the leading dashes, as in "--ignore-case" to "ignore-case".
    for (std::size_t at = 0; at < switches.size(); ++at)
        if (switches[at])
            options.push_back(std::string(ComparisonSwitchArguments[at].substr(2)));
    // 相似匹配 by its name and, beside the list, its threshold.
    const int similar = workspace.condition.comparison.similarPercent;
    if (similar > 0) {
        options.push_back(std::string(SimilarArgument.substr(2)));
        // The threshold is held in whole percent and shown as a fraction: 85 becomes 0.85.
        document["similar"] = similar / 100.0;
    }
    if (!options.empty())
        document["options"] = std::move(options);
    return document;
}

void printBankText(std::ostream &out, const Workspace &workspace, BankId bankId)
{
    const Bank &bank = workspace.bank(bankId);
    for (int slotIndex = 0; slotIndex < SlotsPerBank; ++slotIndex) {
        const Table &table = bank.table(slotIndex);
        if (tableIsEmpty(table))
            continue;
        out << "== " << bank.captions[static_cast<std::size_t>(slotIndex)] << '\n';
        // A row goes out in one write: a result of a million rows is printed at the speed of
        // the stream, not of its per-character checks.
        std::string line;
        // The string is reused for each row, so its storage need not be built anew every time.
        for (int row = 0; row < table.rowCount(); ++row) {
            line.clear();
            // A flag is needed because an empty line does not mean the first cell: the cells ""
            // and "b" must give a tab and then "b".
            bool first = true;
            for (const Text &text : table.rowTexts(row)) {
                if (!first)
                    line += '\t';
                line += text.view();
                first = false;
            }
            line += '\n';
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
        }
    }
    out << workspace.statusLine.text << '\n';
}

void printBank(std::ostream &out, const Workspace &workspace, BankId bankId, const CliPort &port,
        bool json, const std::vector<std::string> *written)
{
    if (json) {
        // Invalid UTF-8 in a cell must not abort the dump: replace it.
        out << bankDocument(workspace, bankId, port, written)
                        .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
            << '\n';
        return;
    }
    printBankText(out, workspace, bankId);
    if (written)
        for (const std::string &file : *written)
            out << file << '\n';
}

}   // namespace veltrana
