/*
 * Checks the built-in help page in two ways: as text, and as the file that lands on disk when it
 * is written or shown. The bytes of helpDocument() are the reference that written files are
 * compared with. The showHelp() tests first point the data folder at a temporary one through
 * DataHome, then pass in a callback that records the URL, so no browser starts. Failure tests
 * compare folder listings taken before and after the call.
 */
#include "shell/help_document.h"
#include "support/data_home.h"
#include "support/temporary_folder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace veltrana;
using veltrana::testing::DataHome;
using veltrana::testing::TemporaryFolder;

namespace {

QString qPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// A file that cannot be opened gives the same empty array as an empty file. Comparisons with
// helpDocument() still fail then, because the first test requires that document to be non-empty.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a leftover temporary file with a dot name would
// show up. Without NoDotAndDotDot the list would also hold "." and "..".
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}   // namespace

TEST(HelpDocument, IsChineseHtmlThatExplainsTheWindow)
{
    const QByteArray document = helpDocument();
    ASSERT_FALSE(document.isEmpty());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(document);
    // The bytes are decoded when the result becomes a QString, so the error state means something
    // only after that line.
    EXPECT_FALSE(decoder.hasError());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("lang=\"zh-CN\"")));

    const char *words[] = { "需提取", "被提取", "提取结果", "表一", "表十", "参与比对", "导入",
        "拖", ".xlsx", ".xls", ".docx", ".doc", ".mdb", "临时序号", "备注序号", "等同", "包含",
        "不等", "不含", "and", "or", "所有等同", "分表提取", "增添", "含增添", "双击", "深入提取",
        "导出", "导出并打开", "开启多文档", "添加比对文档", "自动比对", "停止", "身份证号",
        "比对提取", "换肤", "帮助更新" };
    for (const char *word : words)
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;

    // Every element that holds others is closed, so the tables of the example stay tables.
    for (const char *tag :
            { "table", "tr", "td", "th", "ul", "ol", "li", "p", "h2", "h3", "nav", "style" }) {
        // The character after the tag name must be white space or ">", so "th" counts <th> and <th
        // class=...> but not <thead>. Only the totals are compared, not the nesting.
        const QRegularExpression opening(QStringLiteral("<%1[\\s>]").arg(QString::fromLatin1(tag)));
        const QString closing = QStringLiteral("</%1>").arg(QString::fromLatin1(tag));
        EXPECT_EQ(text.count(opening), text.count(closing)) << tag;
    }
    // Every link of the contents leads to a section.
    std::set<QString> anchors;
    const QRegularExpression anchor(QStringLiteral("id=\"([^\"]+)\""));
    for (const auto &match : anchor.globalMatch(text))
        anchors.insert(match.captured(1));
    int links = 0;
    const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (const auto &match : link.globalMatch(text)) {
        ++links;
        EXPECT_TRUE(anchors.count(match.captured(1))) << match.captured(1).toStdString();
    }
    // The loop above passes when nothing matches, so this count is what fails a page without a
    // contents list.
    EXPECT_GT(links, 10);

    // The worked example: the value that was not found is the red row.
    const QRegularExpression missingRow(
            QStringLiteral("<tr class=\"missing\">.*110101197712123456.*</tr>"));
    // A dot does not match a line break here, so the row's opening tag, the number and a closing
    // </tr> must stand on one line of the page.
    EXPECT_TRUE(text.contains(missingRow));
}

TEST(HelpDocument, WritingReplacesAnEarlierCopy)
{
    const TemporaryFolder folder("help");
    const QString target = QDir(qPath(folder.path())).filePath(helpFileName());
    folder.write(helpFileName().toStdString(), std::string_view("an old copy, longer than this"));

    QString written;
    ASSERT_TRUE(writeHelpDocument(qPath(folder.path()), &written));
    EXPECT_EQ(written, target);
    EXPECT_EQ(contentsOf(target), helpDocument());
    // No temporary file is left beside it.
    EXPECT_EQ(entriesOf(qPath(folder.path())), QStringList { helpFileName() });

    // A folder that does not exist yet is made.
    const QString deeper = qPath(folder / "a" / "b");
    // Both "a" and "b" are missing, so parent folders have to be created as well.
    ASSERT_TRUE(writeHelpDocument(deeper, &written));
    EXPECT_EQ(contentsOf(written), helpDocument());
}

TEST(HelpDocument, AFolderThatCannotBeWrittenGivesFalseAndLeavesNothing)
{
    struct Case
    {
        const char *name;
        // Prepares the folder inside a fresh temporary one and returns the folder to write into.
        QString (*prepare)(const TemporaryFolder &);
    };
    const Case cases[] = {
        { "FolderUnderAFile",
                [](const TemporaryFolder &root) {
                    // A regular file stands where a parent folder is needed, so "help" cannot be
                    // created below it.
                    root.write("plain", std::string_view("a file, not a folder"));
                    return qPath(root / "plain" / "help");
                } },
        { "DocumentNameTakenByAFolder",
                [](const TemporaryFolder &root) {
                    // A folder already holds the document's name, so no file can be put there.
                    QDir(qPath(root.path())).mkdir(helpFileName());
                    return qPath(root.path());
                } },
        { "NoFolderAtAll", [](const TemporaryFolder &) { return QString(); } },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const TemporaryFolder root("help");
        const QString folder = testCase.prepare(root);
        // Taken after prepare has run, so the entries it made belong to the expected state.
        const QStringList before = entriesOf(qPath(root.path()));
        // With no folder given, a bare file name would resolve against the current directory. The
        // state is compared rather than expected to be absent, since a copy may already lie there.
        const bool inCurrentFolder = QFile::exists(helpFileName());
        // The marker shows that a failed write leaves the caller's string alone.
        QString written = QStringLiteral("untouched");
        EXPECT_FALSE(writeHelpDocument(folder, &written));
        EXPECT_EQ(written, QStringLiteral("untouched"));
        EXPECT_EQ(entriesOf(qPath(root.path())), before);
        EXPECT_EQ(QFile::exists(helpFileName()), inCurrentFolder);
    }
}

TEST(HelpDocument, ShowHelpWritesTheDocumentAndOpensIt)
{
    const TemporaryFolder home("help-home");
    const DataHome dataHome(qPath(home.path()));
    // Stops the test before showHelp() could write outside the temporary folder.
    ASSERT_TRUE(helpFolder().startsWith(qPath(home.path())));

    std::vector<QUrl> opened;
    const auto opener = [&opened](const QUrl &url) {
        opened.push_back(url);
        return true;
    };
    showHelp(opener);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(opened[0].isLocalFile());
    const QString path = opened[0].toLocalFile();
    EXPECT_EQ(path, QDir(helpFolder()).filePath(helpFileName()));
    EXPECT_EQ(contentsOf(path), helpDocument());

    // Pressed again, the button writes the document anew and opens it again.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("damaged");
    // Closing flushes the buffered bytes. Left open, the file could receive "damaged" after
    // showHelp() had written the new copy.
    damaged.close();
    showHelp(opener);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(contentsOf(path), helpDocument());
}

TEST(HelpDocument, ShowHelpOpensNothingWhenItCannotWrite)
{
    const TemporaryFolder home("help-home");
    home.write("plain", std::string_view("a file where the data folder should be"));
    // The data folder's path names a regular file, so the help folder cannot be made beneath it.
    const DataHome dataHome(qPath(home / "plain"));

    int calls = 0;
    showHelp([&calls](const QUrl &) {
        ++calls;
        return true;
    });
    // The opener must not run after a failed write, as it would be given a page that was never
    // written.
    EXPECT_EQ(calls, 0);
}
