/*
 * Small helpers that bring a widget's colour, text or check state to a wanted value.
 */
#include "shell/widget_placement.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>

namespace veltrana {

void setTextColour(QWidget *widget, Rgb colour)
{
    QPalette palette = widget->palette();
    const QColor wanted(colour.red, colour.green, colour.blue);
    // One role is enough to compare, as both are set together below: labels draw with WindowText,
    // edit boxes with Text.
    if (palette.color(QPalette::WindowText) == wanted)
        return;
    palette.setColor(QPalette::WindowText, wanted);
    palette.setColor(QPalette::Text, wanted);
    widget->setPalette(palette);
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text) {
        label->setText(text);
        label->setAccessibleName(text);
    }
}

void showCheckBox(QCheckBox *box, bool checked, bool enabled)
{
    // Holds back toggled and the box's other signals until the function returns.
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
    box->setEnabled(enabled);
}

QString tip(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}   // namespace veltrana
