#pragma once

#include "extraction/condition_model.h"
#include "extraction/extraction_run.h"
#include "extraction/extraction_texts.h"
#include "extraction/key_index.h"
#include "extraction/result_procedures.h"
#include "extraction/similarity_index.h"
#include "workspace/ui_port.h"
#include "workspace/while_breathing.h"
#include "workspace/workspace.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace veltrana {

// A source table as one query table's pass sees it: its key columns, or the header it lacks.
struct SourceVisit
{
    int slotIndex = 0;
    const Table *table = nullptr;
    bool headerFound = false;
    KeyLocation key1;
    KeyLocation key2;
};

// What a run knows while it fills result tables. Source tables do not change during a run (the
// window locks them), so their stripped key columns and indexes are built once and reused by
// every query table.
class RunContext
{
public:
    RunContext(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer);

    Workspace &workspace;
    UiPort &ui;
    const TextMeasurer &measurer;
    std::string key1;                  // stripped KeyHeader1
    std::string key2;                  // stripped KeyHeader2
    const ComparisonOptions options;   // as they stood when the run began
    ExtractionCounts counts;
    int resultColumns = 0;

    // Lets the window breathe every so often inside long loops. Returns false once the person has
    // asked to stop: the run then ends as if a key header were missing, finishing and counting
    // what it has found.
    bool tick(std::string_view what)
    {
        if (++m_ticks % 512 == 0 && !m_stopped && !ui.pump({ std::string(what), 0, 0 }))
            stop();
        return !m_stopped;
    }
    // Lets the window breathe now, for steps that each take a while (a similarity lookup).
    bool breathe(std::string_view what)
    {
        if (!m_stopped && !ui.pump({ std::string(what), 0, 0 }))
            stop();
        return !m_stopped;
    }
    void stop()
    {
        m_stopped = true;
        workspace.abort = true;
    }
    bool stopped() const { return m_stopped; }
    void showHeaderMessage(std::string_view text);
    void setStatus(std::string_view text);

    // The participating source tables in slot order, up to and including the first that lacks a
    // key header (headerFound false); with twoKeys both headers are looked up.
    std::vector<SourceVisit> participatingSources(bool twoKeys);

    // The keys of a source column in the form they are compared in when used so; the index is
    // over whole keys.
    const KeyColumn &keyColumn(int slotIndex, int column, KeyUse use = KeyUse::Whole);
    const KeyIndex &keyIndex(int slotIndex, int column);
    // The whole keys of a source column indexed for 相似匹配.
    const SimilarityIndex &similarityIndex(int slotIndex, int column);

    // Builds something large from the tables (a key column, an index, an automaton) on a thread
    // of its own while the window breathes: the tables do not change during a run, and a million
    // keys take longer than a person should wait for the window. A stop asked for meanwhile is
    // heard once it is built.
    template <typename Build>
    auto buildWhileBreathing(Build build) -> decltype(build())
    {
        bool stopAsked = false;
        auto built = whileBreathing(ui, { std::string(texts::StatusSearching), 0, 0 }, build,
                m_stopped ? nullptr : &stopAsked);
        if (stopAsked)
            stop();
        return built;
    }

private:
    struct Cached
    {
        std::unique_ptr<KeyColumn> keys;
        std::unique_ptr<KeyIndex> index;
        std::unique_ptr<SimilarityIndex> similar;
    };
    Cached &cached(int slotIndex, int column, KeyUse use);

    std::map<std::tuple<int, int, KeyUse>, Cached> m_cache;
    long long m_ticks = 0;
    bool m_stopped = false;
};

// Rows of a group of two or more: blue text on cyan.
inline const Table::RangeFormat HighlightFormat { Colours::Blue, Colours::Cyan, std::nullopt,
    std::nullopt };

// Writes row 0 while it is vacant, visit by visit, as each mode's source visits would.
class HeaderCopier
{
public:
    explicit HeaderCopier(Table &result) : m_result(result), m_settled(!headerRowVacant(result)) { }
    // Returns true when a header row was copied.
    bool visit(const SourceVisit &source, int headerRow)
    {
        if (m_settled)
            return false;
        m_result.copyRowTexts(*source.table, headerRow, 0);
        m_settled = !headerRowVacant(m_result);
        return true;
    }
    bool settled() const { return m_settled; }

private:
    Table &m_result;
    bool m_settled;
};

// The modes; each fills one result table (the negated modes all of them).
void runEqualityMode(RunContext &context, int slotIndex);
void runAllEqualMode(RunContext &context, int slotIndex);
void runContainmentMode(RunContext &context, int slotIndex);
void runTwoConditionMode(RunContext &context, int slotIndex, ExtractionMode mode);
void runNegatedMode(RunContext &context);

}   // namespace veltrana
