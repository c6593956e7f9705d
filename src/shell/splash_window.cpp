/*
 * Shows the start window and turns clicks and keys into two signals, to quit or to enter, without
 * acting on them itself. The constructor lays the labels at fixed coordinates, and paintEvent
 * draws the background to the same coordinates, so the two must be changed together. enterProgram
 * then hides this window while the main one is created, and either closes it or brings it back.
 */
#include "shell/splash_window.h"

#include "shell/app_icon.h"
#include "shell/click_label.h"
#include "shell/qt_text.h"
#include "shell/widget_placement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <exception>

namespace veltrana {

namespace {

constexpr const char *ProgramName = "Veltrana";
constexpr const char *Subtitle = "办公表格批量比对提取";
constexpr int LabelFontPixels = 12;
constexpr int SmallestFontPixels = 9;

// A label at its design place; its text stays whole, in a smaller font if it must.
template <typename Label>
Label *placeLabel(QWidget *parent, const char *name, QRect geometry, std::string_view text)
{
    auto *label = place<Label>(parent, name, geometry, toQString(text));
    QFont font = label->font();
    // Tries 12, 11, 10 and 9 pixels and stops at the first size whose text fits the width. When
    // none fits, the font keeps the last size tried, 9.
    for (int pixels = LabelFontPixels; pixels >= SmallestFontPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= geometry.width())
            break;
    }
    label->setFont(font);
    return label;
}

// A table of faint lines, rows by columns, with one row lit when lit >= 0.
void paintTable(QPainter &painter, const QRectF &area, int rows, int columns, int lit)
{
    // rows and columns must be above zero. An area 100 high with 5 rows has rows of 20, so lit = 2
    // fills the band from 40 to 60 below its top.
    const qreal rowHeight = area.height() / rows, columnWidth = area.width() / columns;
    painter.setPen(QPen(QColor(255, 255, 255, 46), 1.5));
    painter.drawRoundedRect(area, 6, 6);
    if (lit >= 0)
        painter.fillRect(QRectF(area.left(), area.top() + lit * rowHeight, area.width(), rowHeight),
                QColor(255, 255, 255, 36));
    for (int row = 1; row < rows; ++row)
        painter.drawLine(QPointF(area.left(), area.top() + row * rowHeight),
                QPointF(area.right(), area.top() + row * rowHeight));
    for (int column = 1; column < columns; ++column)
        painter.drawLine(QPointF(area.left() + column * columnWidth, area.top()),
                QPointF(area.left() + column * columnWidth, area.bottom()));
}

}   // namespace

SplashWindow::SplashWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("启动窗口"));
    setWindowTitle(QString::fromUtf8(ProgramName));
    setAccessibleName(QString::fromUtf8(ProgramName));
    setWindowIcon(veltranaIcon());
    setFixedSize(Width, Height);
    setStyleSheet(QStringLiteral("QLabel { color: #ffffff; background: transparent; }"
                                 "QLabel:focus { border-bottom: 1px solid #ffffff; }"));

    placeLabel<QLabel>(this, "透明标签3", { 24, 257, 453, 24 }, RequirementsText);
    m_quitLabel = placeLabel<ClickLabel>(this, "透明标签2", { 44, 307, 32, 16 }, QuitText);
    m_enterLabel = placeLabel<ClickLabel>(this, "透明标签1", { 409, 307, 48, 16 }, EnterText);
    m_quitLabel->setAccessibleDescription(QStringLiteral("按 Esc 键退出"));
    m_enterLabel->setAccessibleDescription(QStringLiteral("按回车键进入程序"));
    for (ClickLabel *label : { m_enterLabel, m_quitLabel }) {
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        // Lets a label take the focus by Tab or click; keyPressEvent looks at the focus to choose
        // between the two signals.
        label->setFocusPolicy(Qt::StrongFocus);
    }
    m_quitLabel->onClick([this] { emit quitRequested(); });
    m_enterLabel->onClick([this] { emit enterRequested(); });
    setTabOrder(m_enterLabel, m_quitLabel);
    // With the focus here at the start, Enter goes into the program instead of quitting.
    m_enterLabel->setFocus();

    // Centred in the area that task bars leave free. Without a primary screen the window is not
    // moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, Width, Height);
    sky.setColorAt(0, QColor(30, 60, 96));
    sky.setColorAt(1, QColor(44, 122, 128));
    painter.fillRect(rect(), sky);
    // Two tables laid over each other: the picture behind the name.
    painter.setBrush(Qt::NoBrush);
    // paintTable fills its frame with the painter's current brush: none for this table, then a
    // faint white for the one in front.
    paintTable(painter, QRectF(350, 22, 120, 100), 5, 3, -1);
    painter.setBrush(QColor(255, 255, 255, 22));
    paintTable(painter, QRectF(380, 58, 100, 100), 5, 3, 2);

    const QRect iconPlace(36, 70, 72, 72);
    veltranaIcon().paint(&painter, iconPlace);

    QFont nameFont = font();
    nameFont.setPixelSize(44);
    nameFont.setBold(true);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // The point is the left end of the text's baseline, not its top corner, so the name rises
    // upwards from y = 110.
    painter.drawText(QPoint(124, 110), QString::fromUtf8(ProgramName));

    QFont subtitleFont = font();
    subtitleFont.setPixelSize(20);
    painter.setFont(subtitleFont);
    painter.setPen(QColor(220, 236, 242));
    painter.drawText(QPoint(126, 142), QString::fromUtf8(Subtitle));

    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.drawLine(24, 248, Width - 24, 248);
    // The darker strip is 325 - 298 = 27 pixels high and lies behind the two click labels, which
    // span y 307 to 323.
    painter.fillRect(QRect(0, 298, Width, Height - 298), QColor(0, 0, 0, 40));
}

void SplashWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: emit quitRequested(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Anything but a focused quit label enters, also when no label has the focus.
        if (focusWidget() == m_quitLabel)
            emit quitRequested();
        else
            emit enterRequested();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

bool enterProgram(SplashWindow &splash, const std::function<bool()> &createMainWindow)
{
    // Only hidden, not closed, because it may have to be shown again below.
    splash.hide();
    bool created = false;
    // Exceptions end here: they are logged and created stays false, so a throw takes the same way
    // back to the splash as an answer of false. An empty createMainWindow, which throws
    // std::bad_function_call, does too.
    try {
        created = createMainWindow();
    } catch (const std::exception &error) {
        qWarning("the main window could not be created: %s", error.what());
    } catch (...) {
        qWarning("the main window could not be created");
    }
    if (created)
        splash.close();
    else
        splash.show();
    return created;
}

}   // namespace veltrana
