#pragma once

#include "extraction/extraction_run.h"
#include "workspace/ui_port.h"
#include "workspace/workspace.h"

namespace veltrana::oracle {

// The extraction run written as plainly as it is described: every value is compared with every
// source row through the table operations, with no index of any kind. Slow, and the reference the
// engine is checked against.
ExtractionCounts runExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer);

}   // namespace veltrana::oracle
