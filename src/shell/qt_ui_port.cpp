/*
 * Puts a command's questions on the screen as modal Qt dialogs and keeps the window alive while
 * long work runs. A question goes to m_answers first when that is set, and no dialog is built. The
 * file dialogs share one path: a key made from the request finds the last folder, and the choice
 * updates that folder before it is returned. Long work calls pump between taskStarted and
 * taskEnded, and learns of a stop request from what pump returns.
 */
#include "shell/qt_ui_port.h"

#include "shell/qt_text.h"
#include "shell/window_settings.h"

#include "extraction/similarity_index.h"
#include "workspace/comparison_options.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <cmath>

namespace veltrana {

namespace {

std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

QString fromPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// What a dialog gave: nothing when it was cancelled.
std::optional<std::filesystem::path> chosenPath(const QString &chosen)
{
    if (chosen.isEmpty())
        return std::nullopt;
    return toPath(chosen);
}

// Each file dialog remembers its own last folder: the import of either table, the export, the
// lists' files and the batch folder are told apart by their kind, title and filter.
QString dialogKey(const char *kind, const FileDialogRequest &request)
{
    // Title and filter are hashed together, so equal titles with different filters keep separate
    // folders. Twelve hex digits make a short, plain Latin key whatever the language; rewording
    // either text starts a new key without a remembered folder.
    const QByteArray identity = QByteArray::fromStdString(request.title + '|' + request.filter);
    return QString::fromLatin1(kind) + QLatin1Char('-')
            + QString::fromLatin1(
                    QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(12));
}

QString startIn(const QString &dialog, const FileDialogRequest &request)
{
    return fromPath(startingPath(lastFolder(dialog), request.proposedPath));
}

// What a dialog gave, its folder remembered for the next time.
std::optional<std::filesystem::path> remembered(
        const QString &dialog, const QString &chosen, bool isFolder)
{
    // A folder not remembered only costs the next dialog its start there.
    if (!chosen.isEmpty())
        (void)rememberFolder(dialog, isFolder ? chosen : QFileInfo(chosen).absolutePath());
    return chosenPath(chosen);
}

}   // namespace

QString qtFileFilter(std::string_view filter)
{
    const QStringList parts = toQString(filter).split(QLatin1Char('|'));
    QStringList entries;
    // Takes the parts in pairs: "A|*.a|B|*.b" becomes "A (*.a);;B (*.b)". For "A|*.a|B" the loop
    // ends at part 2, because 2 + 1 < 3 is false, and B is dropped.
    for (qsizetype part = 0; part + 1 < parts.size(); part += 2)
        entries.append(parts[part] + QStringLiteral(" (") + parts[part + 1] + QLatin1Char(')'));
    return entries.join(QStringLiteral(";;"));
}

QtUiPort::QtUiPort(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
{
    // pump reads elapsed() on its first call, which needs a timer already started.
    m_sinceLastPump.start();
}

Answer QtUiPort::message(std::string_view title, std::string_view text, Buttons buttons)
{
    if (m_answers)
        return m_answers->message(title, text, buttons);
    // The one question the program asks (Yes and No) has no icon; every other message informs.
    QMessageBox box(buttons == Buttons::YesNo ? QMessageBox::NoIcon : QMessageBox::Information,
            toQString(title), toQString(text),
            buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
            m_window);
    box.setObjectName(QStringLiteral("消息框"));
    const int answer = box.exec();
    // A box with only Ok counts as answered however it was closed. In a Yes/No box, anything other
    // than Yes, such as closing it, is a No.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<std::filesystem::path> QtUiPort::chooseOpenFile(const FileDialogRequest &request)
{
    if (m_answers)
        return m_answers->chooseOpenFile(request);
    const QString dialog = dialogKey("open", request);
    return remembered(dialog,
            QFileDialog::getOpenFileName(m_window, toQString(request.title),
                    startIn(dialog, request), qtFileFilter(request.filter)),
            false);
}

std::vector<std::filesystem::path> QtUiPort::chooseOpenFiles(const FileDialogRequest &request)
{
    if (m_answers)
        return m_answers->chooseOpenFiles(request);
    const QString dialog = dialogKey("openFiles", request);
    const QStringList chosenFiles = QFileDialog::getOpenFileNames(m_window,
            toQString(request.title), startIn(dialog, request), qtFileFilter(request.filter));
    // The first file stands for the folder of the whole selection; front() needs the list not to
    // be empty.
    if (!chosenFiles.isEmpty())
        remembered(dialog, chosenFiles.front(), false);
    std::vector<std::filesystem::path> files;
    for (const QString &chosen : chosenFiles)
        files.push_back(toPath(chosen));
    return files;
}

std::optional<std::filesystem::path> QtUiPort::chooseSavePath(const FileDialogRequest &request)
{
    if (m_answers)
        return m_answers->chooseSavePath(request);
    // The dialog asks before it replaces a file.
    const QString dialog = dialogKey("save", request);
    return remembered(dialog,
            QFileDialog::getSaveFileName(m_window, toQString(request.title),
                    startIn(dialog, request), qtFileFilter(request.filter)),
            false);
}

std::optional<std::filesystem::path> QtUiPort::chooseFolder(const FileDialogRequest &request)
{
    if (m_answers)
        return m_answers->chooseFolder(request);
    const QString dialog = dialogKey("folder", request);
    // The choice is itself the folder to remember; with false the next dialog would start from its
    // parent.
    return remembered(dialog,
            QFileDialog::getExistingDirectory(
                    m_window, toQString(request.title), startIn(dialog, request)),
            true);
}

std::optional<std::string> QtUiPort::askText(std::string_view title, std::string_view hint)
{
    if (m_answers)
        return m_answers->askText(title, hint);
    // A small window of its own: the edit box with the hint as its tip, and "确定"; Enter in the
    // box is the same as the button, closing the window cancels.
    QDialog prompt(m_window);
    prompt.setObjectName(QStringLiteral("插入多行窗口"));
    prompt.setWindowTitle(toQString(title));
    // No layout manages the children, which sit at fixed coordinates, so the window keeps one
    // size: the button ends at 168 + 48 = 216 of 229.
    prompt.setFixedSize(229, 86);
    auto *edit = new QLineEdit(&prompt);
    edit->setObjectName(QStringLiteral("编辑框1"));
    edit->setGeometry(16, 11, 144, 32);
    edit->setToolTip(toQString(hint));
    edit->setAccessibleName(toQString(title));
    auto *button = new QPushButton(QStringLiteral("确定"), &prompt);
    button->setObjectName(QStringLiteral("插入多行按钮"));
    button->setAccessibleName(button->text());
    button->setGeometry(168, 12, 48, 30);
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, &prompt, &QDialog::accept);
    QObject::connect(edit, &QLineEdit::returnPressed, &prompt, &QDialog::accept);
    edit->setFocus();
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    // An empty text that was confirmed comes back as an empty string, distinct from the nullopt of
    // a cancelled prompt.
    return edit->text().toStdString();
}

std::optional<int> QtUiPort::askSimilarity(int percent)
{
    if (m_answers)
        return m_answers->askSimilarity(percent);
    // A small window of its own: the threshold in a spin box of hundredths, "确定" and "取消".
    QDialog prompt(m_window);
    prompt.setObjectName(QStringLiteral("相似匹配窗口"));
    prompt.setWindowTitle(toQString(SimilarMatchName));
    prompt.setAccessibleName(prompt.windowTitle());
    auto *layout = new QFormLayout(&prompt);
    auto *threshold = new QDoubleSpinBox(&prompt);
    threshold->setObjectName(QStringLiteral("相似度阈值"));
    threshold->setAccessibleName(QStringLiteral("相似度阈值"));
    threshold->setDecimals(2);
    threshold->setRange(MinSimilarityPercent / 100.0, MaxSimilarityPercent / 100.0);
    threshold->setSingleStep(0.01);
    // The spin box clamps to the range set above, so a percent outside the limits starts at the
    // nearest one.
    threshold->setValue(percent / 100.0);
    layout->addRow(QStringLiteral("相似度不低于"), threshold);
    auto *buttons = new QDialogButtonBox(&prompt);
    QPushButton *accept = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("相似匹配确定"));
    accept->setAccessibleName(accept->text());
    accept->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &prompt, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &prompt, &QDialog::reject);
    threshold->setFocus();
    threshold->selectAll();
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    // Rounded, not cut off: a product such as 0.57 * 100 comes out just under 57 as a double, and
    // a plain cast would give 56.
    return static_cast<int>(std::lround(threshold->value() * 100));
}

bool QtUiPort::pump(const Progress &progress)
{
    // Within the interval a call costs little more than a clock reading, so work may call at small
    // steps. Its progress is not announced, but a stop already requested is still reported.
    if (m_sinceLastPump.elapsed() < m_pumpIntervalMs)
        return !m_stopRequested;
    // Sent before the events run, so that the repaint it causes can happen in the same turn.
    emit progressChanged(toQString(progress.text), progress.done, progress.total);
    // May run a command of the person's; the commands refuse what would disturb this work.
    QCoreApplication::processEvents(QEventLoop::AllEvents, m_pumpIntervalMs);
    // Restarted after the events, so the time they took is not charged to the work, which gets a
    // full interval before the next turn.
    m_sinceLastPump.restart();
    // Read again after the events, since a stop may have been requested while they ran.
    return !m_stopRequested;
}

void QtUiPort::taskStarted(const LongTask &task)
{
    // Tasks may nest, and only the step from 0 to 1 open tasks announces one. An inner task
    // therefore neither replaces the shown name nor clears a stop meant for the outer one.
    if (m_openTasks++ == 0) {
        m_stopRequested = false;
        emit taskShown(QString::fromStdString(task.name), task.total, task.stoppable);
    }
}

void QtUiPort::taskEnded()
{
    // An end without a start is ignored before the count is touched, so it cannot fall below zero.
    // With two tasks open, the first end leaves 1 and returns; the second reaches 0 and hides the
    // progress.
    if (m_openTasks == 0 || --m_openTasks > 0)
        return;
    m_stopRequested = false;
    emit taskHidden();
}

void QtUiPort::requestStop()
{
    // Dropped when no task is open; a flag left set would make pump return false to work that runs
    // outside a task.
    if (m_openTasks > 0)
        m_stopRequested = true;
}

}   // namespace veltrana
