#include "shell/progress_panel.h"

#include "shell/qt_ui_port.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace veltrana {

namespace {

// The bar counts in per mille, whatever the total.
constexpr int BarSteps = 1000;

}   // namespace

ProgressPanel::ProgressPanel(QtUiPort &port, QWidget *parent)
    : QWidget(parent),
      m_label(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_stop(new QPushButton(QStringLiteral("停止"), this))
{
    setObjectName(QStringLiteral("进度面板"));
    m_label->setObjectName(QStringLiteral("进度说明"));
    m_bar->setObjectName(QStringLiteral("进度条"));
    m_bar->setAccessibleName(QStringLiteral("进度"));
    m_bar->setRange(0, BarSteps);
    m_stop->setObjectName(QStringLiteral("按钮_停止"));
    m_stop->setAccessibleName(QStringLiteral("停止"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_stop);
    setVisible(false);

    connect(&port, &QtUiPort::taskShown, this, &ProgressPanel::showTask);
    connect(&port, &QtUiPort::progressChanged, this, &ProgressPanel::showProgress);
    connect(&port, &QtUiPort::taskHidden, this, &QWidget::hide);
    connect(m_stop, &QPushButton::clicked, &port, [this, &port] {
        port.requestStop();
        m_stop->setEnabled(false);
    });
    // Esc stops as the button does, wherever the focus is in the window: a person at the keyboard
    // need not go looking for the button. It is heard only while the panel shows.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, m_stop, [this] {
        if (m_stop->isEnabled())
            m_stop->click();
    });
}

void ProgressPanel::showTask(const QString &name, qlonglong total, bool stoppable)
{
    m_label->setText(name);
    m_bar->setVisible(total > 0);
    m_bar->setValue(0);
    m_stop->setEnabled(stoppable);
    setVisible(true);
}

void ProgressPanel::showProgress(const QString &text, qlonglong done, qlonglong total)
{
    m_label->setText(text);
    m_bar->setVisible(total > 0);
    if (total > 0)
        m_bar->setValue(
                static_cast<int>(std::clamp<qlonglong>(done * BarSteps / total, 0, BarSteps)));
}

}   // namespace veltrana
