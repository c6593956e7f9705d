// veltrana-cli: the Workspace and its commands without a window.

#include "cli/cli_commands.h"
#include "output/temporary_paths.h"

#include <iostream>
#include <new>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr const char *Usage = R"(usage:
  veltrana-cli import FILE [--side query|source] [--json]
  veltrana-cli compare --query FILE --source FILE --key1 HEADER [CONDITION] [--summary] [--out FILE.xlsx] [--json]
                       [--save-setup FILE.json]
  veltrana-cli compare --setup FILE.json [--query FILE] [--source FILE] [CONDITION] [--summary] [--out FILE.xlsx] [--json]
  veltrana-cli batch --query FILE... --source FILE... --key1 HEADER [CONDITION] [--out-dir DIR] [--json]
  veltrana-cli batch --setup FILE.json [--query FILE...] [--source FILE...] [CONDITION] [--out-dir DIR] [--json]
  veltrana-cli diff --old FILE --new FILE --key1 HEADER [--key2 HEADER] [SWITCHES] [--out FILE.xlsx] [--json]
  veltrana-cli check FILE --key1 HEADER [--key2 HEADER] [--json]

CONDITION:  [--key2 HEADER] [--op1 等同|包含|不含|不等] [--op2 等同|包含] [--conj and|or]
            [--all] [--additions TEXTFILE]
            [--ignore-case] [--fold-width] [--ignore-leading-zeros] [--numbers-by-value]
            [--dates-by-value] [--strip-invisible] [--id-numbers] [--phone-numbers]
            [--simplified] [--similar T]
SWITCHES:   the comparison switches of CONDITION (--ignore-case ...), but not --similar

--similar T (0.50 to 0.99, two decimals at most) is 相似匹配: 等同 takes the most similar source
key and 所有等同 every one whose similarity 1 - d / (longer length) is at least T, d the Levenshtein
distance over characters; result rows show it in the column 相似度. Two key headers: as without it.

--setup runs a comparison setup saved by the window's "保存比对方案…" or by --save-setup; the
options given beside it override what the setup holds. The setup file is described in the README.

diff: the old version goes into the query tables, the new one into the source tables, and
"核对差异" lists, slot by slot, the rows whose cells changed, the rows added and the rows removed,
pairing rows by the key columns as 等同 compares them.
)";

bool asksForHelp(const std::string &arg)
{
    return arg == "--help" || arg == "-h";
}

}   // namespace

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
#if defined(__GLIBC__)
    // A workbook's cells are millions of small texts, made on the readers' threads. Each thread's
    // heap is then made writable in steps of 64 MB instead of one page at a time (a system call
    // for every few cells); untouched, the pages cost no memory.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
    // An export cut short by Ctrl+C or a kill leaves no half-written file behind.
    veltrana::removeTemporaryPathsOnSignals();
    if (argc < 2)
        return veltrana::usageError(std::cerr, Usage);
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (asksForHelp(command) || (!args.empty() && asksForHelp(args.front()))) {
        std::cout << Usage;
        return veltrana::ExitOk;
    }
    int status = -1;
    veltrana::processEndsAfterCommand = true;
    try {
        status = veltrana::runCliCommand(command, args, std::cout, std::cerr);
    } catch (const std::bad_alloc &) {
        std::cerr << "veltrana-cli: 内存不足，命令没有完成。\n";
        return veltrana::ExitFileError;
    } catch (const std::exception &error) {
        std::cerr << "veltrana-cli: " << error.what() << '\n';
        return veltrana::ExitFileError;
    }
    if (status < 0)
        return veltrana::usageError(std::cerr, Usage);
    return status;
}
