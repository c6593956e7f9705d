#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace veltrana {

// The file name the help document is written under.
QString helpFileName();

// The help document as the program carries it: an HTML page in UTF-8.
QByteArray helpDocument();

// The per-user folder the program writes its own files into (never the program's folder); empty
// when the system names none.
QString helpFolder();

// Writes the help document into folder, made when missing, replacing an earlier copy. The text
// goes into a temporary file beside the document that is then renamed over it, so a write that
// fails leaves the earlier copy as it was and no temporary file. On success *writtenPath, when
// given, is the document's path.
bool writeHelpDocument(const QString &folder, QString *writtenPath = nullptr);

// Opens a URL with the desktop's default handler and does not wait for it.
bool openWithDesktop(const QUrl &url);

// "帮助更新": writes the help document into helpFolder() and has open show it. A document that
// cannot be written or opened is not reported; no viewer opens then.
void showHelp(const std::function<bool(const QUrl &)> &open = openWithDesktop);

}   // namespace veltrana
