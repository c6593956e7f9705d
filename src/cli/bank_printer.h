#pragma once

#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrana {

// The person at the command line: messages go to standard error as "[title] text" lines, or are
// kept for the JSON document; questions are answered No; dialogs are cancelled unless a path was
// given beforehand.
class CliPort : public SilentUiPort
{
public:
    struct Message
    {
        std::string title;
        std::string text;
    };

    CliPort(std::ostream &err, bool keepForJson) : m_err(err), m_keepForJson(keepForJson) { }

    Answer message(std::string_view title, std::string_view text, Buttons buttons) override;
    std::optional<std::filesystem::path> chooseSavePath(const FileDialogRequest &) override
    {
        return savePath;
    }
    std::optional<std::filesystem::path> chooseFolder(const FileDialogRequest &) override
    {
        return folder;
    }

    const std::vector<Message> &messages() const { return m_messages; }

    // Answers for the save and folder dialogs, set from the command line.
    std::optional<std::filesystem::path> savePath;
    std::optional<std::filesystem::path> folder;

private:
    std::ostream &m_err;
    bool m_keepForJson;
    std::vector<Message> m_messages;
};

std::string colourName(Rgb colour);   // "#rrggbb"

// One table as JSON: slot, caption, box (not for the result bank), sizes, cells, colours.
nlohmann::json tableJson(const Workspace &workspace, BankId bank, int slotIndex);

// The whole JSON document of a command: statusLine, messages, bank, tables, and written files
// when given.
nlohmann::json bankDocument(const Workspace &workspace, BankId bank, const CliPort &port,
        const std::vector<std::string> *written = nullptr);

// Each non-empty table as tab-separated lines under "== <caption>", then the StatusLine.
void printBankText(std::ostream &out, const Workspace &workspace, BankId bank);

// Prints the bank in the chosen form; with JSON, also the messages and written files.
void printBank(std::ostream &out, const Workspace &workspace, BankId bank, const CliPort &port,
        bool json, const std::vector<std::string> *written = nullptr);

// The name the JSON gives a bank: "query", "source", "result".
std::string_view bankName(BankId bank);

}   // namespace veltrana
