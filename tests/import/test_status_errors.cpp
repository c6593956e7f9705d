/*
 * Checks how reader statuses become import errors. The first test runs three tables, for zip
 * members, compound-file streams and whole files, through toImportErrorKind; the second checks
 * that toImportError adds the path and the detail to that kind. A mismatch prints the status as
 * its integer, which picks out the table row.
 */
#include "import/office/reader_support.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

// Every reader turns a failed file read, zip member or compound-file stream into the same kind
// of error: an encrypted part is password-protected wherever it sits, a stop is a stop.
TEST(StatusErrors, EveryStatusReadsAsOneKindWhereverItComesFrom)
{
    // Unsupported shares a kind with Damaged, so a caller that sees only the kind cannot tell the
    // two apart.
    const std::pair<ZipStatus, ImportErrorKind> zipCases[] = {
        { ZipStatus::Damaged, ImportErrorKind::Damaged },
        { ZipStatus::TooLarge, ImportErrorKind::TooLarge },
        { ZipStatus::Encrypted, ImportErrorKind::PasswordProtected },
        { ZipStatus::Unsupported, ImportErrorKind::Damaged },
        { ZipStatus::Stopped, ImportErrorKind::Stopped },
    };
    for (const auto &[status, kind] : zipCases)
        EXPECT_EQ(toImportErrorKind(status), kind) << int(status);

    using StreamStatus = Ole2Storage::StreamStatus;
    // A stream missing inside a compound file makes the file Damaged, whereas a missing file in
    // the table below stays Missing.
    const std::pair<StreamStatus, ImportErrorKind> streamCases[] = {
        { StreamStatus::Missing, ImportErrorKind::Damaged },
        { StreamStatus::TooLarge, ImportErrorKind::TooLarge },
        { StreamStatus::ReadError, ImportErrorKind::Damaged },
        { StreamStatus::Stopped, ImportErrorKind::Stopped },
    };
    for (const auto &[status, kind] : streamCases)
        EXPECT_EQ(toImportErrorKind(status), kind) << int(status);

    const std::pair<FileReadStatus, ImportErrorKind> fileCases[] = {
        { FileReadStatus::Missing, ImportErrorKind::Missing },
        { FileReadStatus::NoPermission, ImportErrorKind::NoPermission },
        { FileReadStatus::TooLarge, ImportErrorKind::TooLarge },
        { FileReadStatus::Stopped, ImportErrorKind::Stopped },
    };
    for (const auto &[status, kind] : fileCases)
        EXPECT_EQ(toImportErrorKind(status), kind) << int(status);
}

TEST(StatusErrors, TheErrorNamesTheFileAndAStopCarriesNoDetail)
{
    const ImportError encrypted
            = toImportError(ZipStatus::Encrypted, "/data/表.xlsx", "a is encrypted");
    EXPECT_EQ(encrypted.kind, ImportErrorKind::PasswordProtected);
    EXPECT_EQ(encrypted.path, "/data/表.xlsx");
    EXPECT_EQ(encrypted.detail, "a is encrypted");
    // A stop drops the detail it is given: "piece 3" goes in and an empty string comes out.
    const ImportError stopped = toImportError(FileReadStatus::Stopped, "/data/表.xlsx", "piece 3");
    EXPECT_EQ(stopped.kind, ImportErrorKind::Stopped);
    EXPECT_EQ(stopped.detail, "");
}

}   // namespace
}   // namespace veltrana
