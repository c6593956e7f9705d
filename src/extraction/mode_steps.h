// The steps the extraction modes open and close their result tables with.

#pragma once

#include "extraction/result_procedures.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

class RunContext;

// Who is told that a key header is missing: the person outside batch runs only, or always.
enum class HeaderMessage { OutsideBatch, Always };

// A key header is missing: the message says which, and the run stops once this table is done.
void stopForMissingHeader(RunContext &context, std::string_view text,
        HeaderMessage shown = HeaderMessage::OutsideBatch);

// The query table holds the key header; otherwise the message (outside batch runs) and the
// run stops.
bool queryKeyFound(RunContext &context, KeyLocation location);

// Opens the search of one query table: gives its result table as many rows as the query, reads
// the query's values of the first key and shows that the search is on. Nothing when the query
// lacks the key header (the run then stops).
std::optional<std::vector<std::string>> beginSearch(RunContext &context, int slotIndex);

// Whether a result table keeps the rows that repeat the column-0 text of a row above them.
enum class RepeatedRows { Keep, Remove };

// Finishes a filled result table: trims it, removes repeated rows when asked (the run's count of
// found rows drops by as many) and fits its columns to their texts.
void tidyResult(RunContext &context, Table &result, RepeatedRows repeated);

}   // namespace veltrana
