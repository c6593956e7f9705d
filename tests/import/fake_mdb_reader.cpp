// Stands in for veltrana-mdb-reader in the tests of the Access reader. It takes the same command
// line and behaves as the database's file name says:
//
//   silent.mdb       says hello, then never another word
//   endless.mdb      sends the rows of one table without end, a few every millisecond
//   dies.mdb         says hello, starts a table and is killed
//   descriptors.mdb  sends a table of the descriptors it holds open
//   arguments.mdb    sends a table of its arguments

#include "import/office/mdb_messages.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace veltrana;

void send(MdbMessageEncoder &encoder)
{
    if (!sendToReader(encoder))
        std::_Exit(3);
}

void sendTable(
        MdbMessageEncoder &encoder, const std::string &name, const std::vector<std::string> &values)
{
    const MdbField field { "value", MdbFieldKind::Text };
    encoder.table(name, { &field, 1 });
    for (const std::string &value : values) {
        const std::string_view cell = value;
        encoder.row({ &cell, 1 });
    }
    encoder.tableEnd();
}

std::vector<std::string> openDescriptors()
{
    std::vector<std::string> descriptors;
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return descriptors;
    const std::string own = std::to_string(::dirfd(folder));
    while (const dirent *entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != own)
            descriptors.push_back(name);
    }
    ::closedir(folder);
    return descriptors;
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = std::filesystem::path(argv[argc - 1]).stem().string();
    MdbMessageEncoder encoder;
    encoder.hello();
    if (mode == "silent") {
        send(encoder);
        for (;;)
            ::pause();
    }
    if (mode == "endless") {
        const MdbField field { "n", MdbFieldKind::Number };
        encoder.table("endless", { &field, 1 });
        for (long row = 0;; ++row) {
            const std::string value = std::to_string(row);
            const std::string_view cell = value;
            encoder.row({ &cell, 1 });
            if (row % 16 == 0) {
                send(encoder);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    if (mode == "dies") {
        const MdbField field { "n", MdbFieldKind::Text };
        encoder.table("dying", { &field, 1 });
        send(encoder);
        ::raise(SIGKILL);
    }
    if (mode == "descriptors")
        sendTable(encoder, "descriptors", openDescriptors());
    else if (mode == "arguments")
        sendTable(encoder, "arguments", std::vector<std::string>(argv + 1, argv + argc));
    else
        encoder.failure(veltrana::ImportErrorKind::Damaged, "unknown mode " + mode);
    encoder.done();
    send(encoder);
    return 0;
}
