#pragma once

#include <QWidget>

#include <optional>
#include <string>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace veltrana {

class UiPort;
class Workspace;

// "增添编辑": the tall tool window beside the main window in which the person keeps the additions
// list, the extra lookup values of containment and negated runs. It shows the workspace's list and
// writes every change the person makes back at once; the list itself lives in the workspace only.
// The main window owns it, has it follow its moves and resizes, and closes it with itself.
class AdditionsEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize DesignSize { 215, 555 };

    // Messages and the file dialog go through ui; mainWindow owns the editor and is the window it
    // docks beside.
    AdditionsEditor(Workspace &workspace, UiPort &ui, QWidget *mainWindow);
    ~AdditionsEditor() override;

    // "增添" of the main window and "隐藏" of the editor. A hidden editor shows, docked beside the
    // main window; a shown one hides unless the list holds values.
    void toggle();
    // The main window was resized or moved: a shown editor keeps docked beside it.
    void dockOnResize();
    void dockOnMove();

    // Shows the workspace's list again after a command changed it, and whether a long command
    // holds it (the list is then read-only).
    void showWorkspace();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addValue();
    void importValues();
    void clearValues();
    void listChanged();
    void refuseEdit();
    void dockBesideMainWindow();
    void hideBesideMainWindow();
    // The available area of the screen the main window is on.
    std::optional<QRect> screenArea() const;

    Workspace &m_workspace;
    UiPort &m_ui;
    QPlainTextEdit *m_content;   // `编辑框辖区内容`
    QGroupBox *m_addPanel;       // `分组框1`
    QLineEdit *m_addBox;         // `编辑框辖区添加`
    QPushButton *m_importButton;
    QPushButton *m_clearButton;
    QPushButton *m_hideButton;
    bool m_refusalPending = false;
    // The list as the box shows it, so that showing the workspace again need not read the whole
    // box; empty while the box holds an edit the workspace has not taken.
    std::optional<std::string> m_shown;
};

}   // namespace veltrana
