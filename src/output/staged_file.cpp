#include "output/staged_file.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrana {

namespace {

constexpr const char *FolderPattern = ".veltrana-XXXXXX";
constexpr const char *WorkName = "export.xlsx";

// A descriptor that closes itself.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Removes every file left in the private folder (the writer's temporary files are normally gone
// already).
void emptyFolder(int folder)
{
    const int copy = ::dup(folder);
    if (copy < 0)
        return;
    DIR *listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
}

}   // namespace

std::string fileErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC: return "磁盘空间不足";
    case EDQUOT: return "超出了磁盘配额";
    case EFBIG: return "文件超过了允许的大小";
    case EACCES:
    case EPERM: return "没有写入的权限";
    case EROFS: return "磁盘是只读的";
    case EIO: return "磁盘读写出错";
    case ENOENT:
    case ENOTDIR: return "文件夹不存在";
    case EISDIR: return "目标是一个文件夹";
    case ENAMETOOLONG: return "文件名太长";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case ENOMEM: return "内存不足";
    case EBUSY: return "文件正被使用";
    default: break;
    }
    return "系统错误 " + std::to_string(errorNumber) + "（" + std::strerror(errorNumber) + "）";
}

std::unique_ptr<StagedFile> StagedFile::create(
        const std::filesystem::path &target, std::string &problem)
{
    std::unique_ptr<StagedFile> staged(new StagedFile);
    staged->m_targetName = target.filename().string();
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (staged->m_targetName.empty() || staged->m_targetName == "."
            || staged->m_targetName == "..") {
        problem = "没有文件名";
        return nullptr;
    }
    staged->m_targetFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (staged->m_targetFolder < 0) {
        problem = fileErrorText(errno);
        return nullptr;
    }
    // mkdtemp makes the folder only where nothing of that name exists, open to us alone.
    std::string pattern = (folder / FolderPattern).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        problem = fileErrorText(errno);
        return nullptr;
    }
    staged->m_folderRegistration.emplace(pattern);
    staged->m_folderName = std::filesystem::path(pattern).filename().string();
    staged->m_folder = ::openat(staged->m_targetFolder, staged->m_folderName.c_str(),
            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat made
    {
    };
    if (staged->m_folder < 0 || ::fstat(staged->m_folder, &made) != 0 || made.st_uid != ::geteuid()
            || (made.st_mode & 077) != 0) {
        problem = "临时文件夹被人替换了";
        return nullptr;
    }
    // The folder is reached through its descriptor where the system offers that, so the writing
    // stays in it even if its name is taken over meanwhile.
    staged->m_folderPath = pattern;
    const std::string throughDescriptor = "/proc/self/fd/" + std::to_string(staged->m_folder);
    struct stat seen
    {
    };
    if (::stat(throughDescriptor.c_str(), &seen) == 0 && seen.st_dev == made.st_dev
            && seen.st_ino == made.st_ino)
        staged->m_folderPath = throughDescriptor;
    staged->m_filePath = staged->m_folderPath + "/" + WorkName;
    staged->m_fileRegistration.emplace(pattern + "/" + WorkName);
    return staged;
}

StagedFile::~StagedFile()
{
    if (m_folder >= 0) {
        if (!m_committed)
            ::unlinkat(m_folder, WorkName, 0);
        emptyFolder(m_folder);
        ::close(m_folder);
    }
    if (m_targetFolder >= 0) {
        if (!m_folderName.empty())
            ::unlinkat(m_targetFolder, m_folderName.c_str(), AT_REMOVEDIR);
        ::close(m_targetFolder);
    }
}

std::optional<std::string> StagedFile::commit()
{
    Descriptor file { ::openat(m_folder, WorkName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC) };
    struct stat written
    {
    };
    if (file.fd < 0 || ::fstat(file.fd, &written) != 0)
        return fileErrorText(errno);
    if (!S_ISREG(written.st_mode))
        return "写出的不是普通文件";
    if (::fsync(file.fd) != 0)
        return fileErrorText(errno);
    if (::renameat(m_folder, WorkName, m_targetFolder, m_targetName.c_str()) != 0)
        return fileErrorText(errno);
    m_committed = true;
    // The new name is on the disk once its folder is. A failure here cannot be undone any more
    // (the target is already replaced), and some file systems do not sync folders at all.
    ::fsync(m_targetFolder);
    return std::nullopt;
}

}   // namespace veltrana
