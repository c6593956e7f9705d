#pragma once

#include "workspace/ui_port.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <string_view>

class QWidget;

namespace veltrana {

// The file-dialog filter of a command ("description|pattern|description|pattern") as Qt writes it
// ("description (pattern);;..."). A description without its pattern at the end is left out.
QString qtFileFilter(std::string_view filter);

// How commands talk to the person in the window: real message boxes and dialogs, and a pump that
// lets the event loop run at most every PumpIntervalMs while long work goes on. The progress of
// the outermost long task is announced through signals (a ProgressPanel shows it); its Stop
// button calls requestStop.
class QtUiPort : public QObject, public UiPort
{
    Q_OBJECT

public:
    // What a person feels as a frozen window is this plus the longest step between two calls of
    // the pump: short, so that the steps may take the rest of the 50 ms nobody notices.
    static constexpr int PumpIntervalMs = 8;

    // Dialogs and message boxes are shown over window.
    explicit QtUiPort(QWidget *window, QObject *parent = nullptr);

    Answer message(std::string_view title, std::string_view text, Buttons buttons) override;
    std::optional<std::filesystem::path> chooseOpenFile(const FileDialogRequest &request) override;
    std::vector<std::filesystem::path> chooseOpenFiles(const FileDialogRequest &request) override;
    std::optional<std::filesystem::path> chooseSavePath(const FileDialogRequest &request) override;
    std::optional<std::filesystem::path> chooseFolder(const FileDialogRequest &request) override;
    std::optional<std::string> askText(std::string_view title, std::string_view hint) override;
    std::optional<int> askSimilarity(int percent) override;
    bool pump(const Progress &progress) override;
    void taskStarted(const LongTask &task) override;
    void taskEnded() override;

    // Messages, dialogs and the prompt go to answers instead of the screen (scripted answers for
    // tests of the window); null shows them again. The pump and progress stay the window's.
    void answerDialogsWith(UiPort *answers) { m_answers = answers; }

    // How often the pump lets the event loop run at the most.
    void setPumpInterval(int milliseconds) { m_pumpIntervalMs = milliseconds; }

    // The person asked the running task to stop; heard until the outermost task has ended.
    void requestStop();
    bool stopRequested() const { return m_stopRequested; }

signals:
    // The outermost long task began: what it is, its steps (0 when unknown), and whether a Stop
    // button makes sense.
    void taskShown(const QString &name, qlonglong total, bool stoppable);
    void progressChanged(const QString &text, qlonglong done, qlonglong total);
    void taskHidden();

private:
    QWidget *m_window;
    UiPort *m_answers = nullptr;
    QElapsedTimer m_sinceLastPump;
    int m_pumpIntervalMs = PumpIntervalMs;
    int m_openTasks = 0;
    bool m_stopRequested = false;
};

}   // namespace veltrana
