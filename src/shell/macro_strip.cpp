/*
 * Builds a narrow tool window with one edit field, and the framed tips that point at it. dockBelow
 * fits the strip and its field to a given window rectangle; showTips places both tips from the
 * strip's position at that moment, so the strip should be docked first.
 */
#include "shell/macro_strip.h"

#include <QLineEdit>
#include <QTimer>

namespace veltrana {

namespace {

constexpr int TipShownMs = 8000;
constexpr int EditLeft = 10;

}   // namespace

BalloonTip::BalloonTip(QWidget *parent) : QLabel(parent, Qt::ToolTip)
{
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(6);
}

void BalloonTip::showAt(const QString &text, QPoint globalPosition)
{
    setText(text);
    // Sized to the new text before it is placed and shown.
    adjustSize();
    move(globalPosition);
    show();
    raise();
    QTimer::singleShot(TipShownMs, this, &QWidget::hide);
}

MacroStrip::MacroStrip(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool),
      m_edit(new QLineEdit(this)),
      m_stripTip(new BalloonTip(this)),
      m_editTip(new BalloonTip(this))
{
    setObjectName(QStringLiteral("宏名称条"));
    setAccessibleName(QStringLiteral("宏名称"));
    resize(DesignSize);
    m_edit->setObjectName(QStringLiteral("编辑框1"));
    m_edit->setAccessibleName(QStringLiteral("宏名称"));
    m_edit->setGeometry(EditLeft, 9, DesignSize.width() - 25, 22);
    // textEdited is sent for the person's typing, not when code sets the text.
    connect(m_edit, &QLineEdit::textEdited, this, &MacroStrip::namesEdited);
}

void MacroStrip::dockBelow(const QRect &window)
{
    // Top plus height is the first row below the rectangle; QRect::bottom() would be one less and
    // overlap it.
    setGeometry(window.left(), window.top() + window.height(), window.width(), height());
    m_edit->setGeometry(EditLeft, m_edit->y(), width() - 25, m_edit->height());
}

void MacroStrip::showTips()
{
    m_stripTip->showAt(QStringLiteral("如果不能看到填入框请切换软件皮肤！"),
            mapToGlobal(QPoint(width() / 2, 0)));
    m_editTip->showAt(QStringLiteral("请在此框中填入Excel文档包含的宏名，并以“逗号”间隔！"),
            m_edit->mapToGlobal(QPoint(20, m_edit->height())));
}

}   // namespace veltrana
