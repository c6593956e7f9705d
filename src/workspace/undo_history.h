#pragma once

#include "workspace/table.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace veltrana {

class UiPort;
class Workspace;
enum class BankId;

namespace UndoTexts {
// "撤销" followed by the name of the step it takes back, as the tables' menus show it.
inline constexpr std::string_view Undo = "撤销";
inline constexpr std::string_view OldestDropped = "撤销记录已超出内存限额，最早的一步已不能撤销";
}   // namespace UndoTexts

// What the person's own hand did to the tables (paste, insert, delete, clear, an in-place edit,
// deep extraction, an import that replaced a bank), newest last, so that "撤销" can take it back
// step by step.
//
// A step keeps what its command changed: a band of rows or whole tables, sharing their texts
// with the tables, and the labels, boxes, captions and menu states before and after the command.
// Undoing puts back every kept table, and every such field the command changed unless something
// else changed it since. A step whose tables were changed since by something the history did not
// record (a run, a sort, a batch) can no longer be taken back and is dropped when it is reached.
//
// Past a memory budget, a quarter of what the tables hold but at least LeastBudget, the oldest
// steps are dropped; the newest is always kept. Past MostSteps steps the oldest goes silently.
class UndoHistory
{
public:
    static constexpr std::size_t LeastBudget = std::size_t { 64 } << 20;
    static constexpr std::size_t MostSteps = 100;

    UndoHistory();
    ~UndoHistory();
    // A copy of a workspace starts with no history of its own.
    UndoHistory(const UndoHistory &) : UndoHistory() { }
    UndoHistory &operator=(const UndoHistory &other);
    UndoHistory(UndoHistory &&) noexcept;
    UndoHistory &operator=(UndoHistory &&) noexcept;

    // The name of the step that undoing would take back now; empty when there is none.
    std::optional<std::string> nextStep(const Workspace &workspace) const;
    // Takes back the newest step that can be; false when there was none. The rows that make way
    // for the ones that come back are freed while the window breathes through ui.
    bool undo(Workspace &workspace, UiPort &ui);

    std::size_t stepCount() const { return m_steps.size(); }
    // What the steps held alone when they were made, in bytes.
    std::size_t memoryUsage() const;
    void setLeastBudget(std::size_t bytes) { m_leastBudget = bytes; }

    struct Step;

private:
    friend class UndoRecording;
    // Adds a step and drops the oldest past the budget; true when one was dropped for memory.
    bool add(std::unique_ptr<Step> step, const Workspace &workspace);

    std::deque<std::unique_ptr<Step>> m_steps;
    bool m_recording = false;
    std::size_t m_leastBudget = LeastBudget;
};

// Makes the command that runs while it lives one step of the workspace's undo history. The
// command names what it will change before changing it; when the command ends, the step is
// added unless nothing changed. A recording inside another one keeps nothing of its own: the
// outer step covers the command.
class UndoRecording
{
public:
    UndoRecording(Workspace &workspace, std::string_view name);
    ~UndoRecording();
    UndoRecording(const UndoRecording &) = delete;
    UndoRecording &operator=(const UndoRecording &) = delete;

    // Rows [first, first + count) of a table (a negative count: to its last row): the command
    // changes rows only there, inserting or removing rows there too.
    void keepRows(BankId bank, int slotIndex, int first, int count);
    // A whole table: for commands that change its columns or all of it.
    void keepTable(BankId bank, int slotIndex);
    // Every table of a bank.
    void keepBank(BankId bank);
    // The same for a command that resets every table of the bank next: their rows move into the
    // step, which costs nothing, and the tables are left without rows and columns meanwhile.
    void takeBank(BankId bank);

private:
    enum class Keep { Rows, Copy, Take };
    void keep(BankId bank, int slotIndex, Keep how, int first, int count);
    void keepAll(BankId bank, Keep how);
    void commit() noexcept;

    Workspace &m_workspace;
    std::unique_ptr<UndoHistory::Step> m_step;
};

// "撤销" and Ctrl+Z: refused with the busy message while a long command holds the tables;
// otherwise the newest step is taken back. True when one was.
bool undoLastStep(Workspace &workspace, UiPort &ui);

}   // namespace veltrana
