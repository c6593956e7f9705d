/*
 * Carries the help page from the embedded resource to a file on disk and on to a viewer. showHelp
 * drives the chain: the page is read, written into the per-user folder and passed on as a local
 * file URL. A read or write that fails ends the chain before a viewer is asked for.
 */
#include "shell/help_document.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

// The resource lives in a static library: it is registered before it is first read.
static void registerHelpResource()
{
    // The macro has to be expanded outside any namespace, hence this helper above veltrana.
    Q_INIT_RESOURCE(help);
}

namespace veltrana {

QString helpFileName()
{
    return QStringLiteral("Pelvar－Veltrana.html");
}

QByteArray helpDocument()
{
    // Initialised once, on the first call, so the registration comes before the read below.
    static const bool registered = (registerHelpResource(), true);
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/help/help.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString helpFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

bool writeHelpDocument(const QString &folder, QString *writtenPath)
{
    // No folder is not the current folder.
    if (folder.isEmpty())
        return false;
    const QByteArray document = helpDocument();
    // An empty page counts as a failed read and does not replace an earlier copy.
    if (document.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString path = QDir(folder).filePath(helpFileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(document) != document.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    if (writtenPath)
        *writtenPath = path;
    return true;
}

bool openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void showHelp(const std::function<bool(const QUrl &)> &open)
{
    QString path;
    if (!open || !writeHelpDocument(helpFolder(), &path))
        return;
    open(QUrl::fromLocalFile(path));
}

}   // namespace veltrana
