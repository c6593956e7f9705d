#pragma once

#include "output/temporary_paths.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace veltrana {

// Why a file operation failed, in words for the person (the system's error number).
std::string fileErrorText(int errorNumber);

// A file written in a private folder beside its target and put in the target's place in one step
// once it is whole. The private folder has a name nobody can guess, is made by us and open to us
// alone, and is reached through the folder itself rather than its name, so nothing planted in the
// target's folder (a link at a name we would use, a folder swapped for ours) can redirect the
// writing to another file. Whatever is left of it goes with this object.
class StagedFile
{
public:
    // Null, with the reason in problem, when the private folder cannot be made.
    static std::unique_ptr<StagedFile> create(
            const std::filesystem::path &target, std::string &problem);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // The name to write the file under, and a folder on the same disk for temporary files.
    const std::string &filePath() const { return m_filePath; }
    const std::string &folderPath() const { return m_folderPath; }

    // Puts the written file on the disk for good and renames it over the target. The reason when
    // that failed; the target is then as it was.
    std::optional<std::string> commit();

private:
    StagedFile() = default;

    int m_targetFolder = -1;    // descriptor of the target's folder
    int m_folder = -1;          // descriptor of the private folder
    std::string m_folderName;   // the private folder's name in the target's folder
    std::string m_targetName;
    std::string m_folderPath;
    std::string m_filePath;
    bool m_committed = false;
    std::optional<TemporaryPath> m_folderRegistration;
    std::optional<TemporaryPath> m_fileRegistration;
};

}   // namespace veltrana
