#pragma once

#include "workspace/cell_format.h"

#include <QRect>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace veltrana {

// A control of a window's design: made under parent with its design name, at its design place.
template <typename Widget>
Widget *place(QWidget *parent, const char *name, QRect geometry)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    return widget;
}

// The same with a caption: the control's text where it shows one, and its accessible name.
template <typename Widget>
Widget *place(QWidget *parent, const char *name, QRect geometry, const QString &caption)
{
    auto *widget = place<Widget>(parent, name, geometry);
    if (!caption.isEmpty()) {
        if constexpr (requires { widget->setText(caption); })
            widget->setText(caption);
        widget->setAccessibleName(caption);
    }
    return widget;
}

// The colour of a label's or an edit box's text; nothing is repainted when it is already so.
void setTextColour(QWidget *widget, Rgb colour);

// A label's text and accessible name; nothing is repainted when they are already so.
void setTextIfChanged(QLabel *label, const QString &text);

// A box as the workspace has it; the change sends no click of its own.
void showCheckBox(QCheckBox *box, bool checked, bool enabled);

// A tip as Qt takes it: a line break as LF.
QString tip(const char *text);

}   // namespace veltrana
