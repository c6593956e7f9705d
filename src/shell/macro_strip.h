#pragma once

#include <QLabel>
#include <QWidget>

class QLineEdit;

namespace veltrana {

// A tip with a frame that stays for a while at a place, whether or not the mouse is there.
class BalloonTip : public QLabel
{
public:
    explicit BalloonTip(QWidget *parent);
    // Shows text with its tip at globalPosition for some seconds.
    void showAt(const QString &text, QPoint globalPosition);
};

// The strip below the main window that holds the names of the macros run in every workbook
// imported while "表包含宏" is checked. It follows the main window, which places it.
class MacroStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize DesignSize { 485, 40 };

    explicit MacroStrip(QWidget *mainWindow);

    QLineEdit *edit() const { return m_edit; }
    // Takes the place below a window of this geometry: its left, its width, right under it.
    void dockBelow(const QRect &window);
    // The two tips that say where the names go.
    void showTips();

signals:
    void namesEdited(const QString &names);

private:
    QLineEdit *m_edit;
    BalloonTip *m_stripTip;
    BalloonTip *m_editTip;
};

}   // namespace veltrana
