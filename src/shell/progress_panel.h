#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace veltrana {

class QtUiPort;

// What a long task is doing, a bar when its total is known, and a "停止" button when it can be
// stopped. Hidden while nothing runs.
class ProgressPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressPanel(QtUiPort &port, QWidget *parent = nullptr);

    QPushButton *stopButton() const { return m_stop; }
    QProgressBar *bar() const { return m_bar; }
    QLabel *label() const { return m_label; }

private:
    void showTask(const QString &name, qlonglong total, bool stoppable);
    void showProgress(const QString &text, qlonglong done, qlonglong total);

    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_stop;
};

}   // namespace veltrana
