#include "cli/cli_commands.h"

#include <ostream>

namespace veltrana {

int runCliCommand(const std::string &command, const std::vector<std::string> &args,
        std::ostream &out, std::ostream &err)
{
#ifdef VELTRANA_HAVE_IMPORT_COMMAND
    if (command == "import")
        return runImportCommand(args, out, err);
#endif
#ifdef VELTRANA_HAVE_COMPARE_COMMAND
    if (command == "compare")
        return runCompareCommand(args, out, err);
#endif
#ifdef VELTRANA_HAVE_BATCH_COMMAND
    if (command == "batch")
        return runBatchCommand(args, out, err);
#endif
    (void)args;
    (void)out;
    (void)err;
    (void)command;
    return -1;
}

} // namespace veltrana
