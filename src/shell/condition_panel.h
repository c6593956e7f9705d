#pragma once

#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <memory>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace veltrana {

class ClickLabel;

// Runs a command of the person's the way the window runs them all.
using CommandRunner = std::function<void(const std::function<void()> &)>;

// The condition panel (`分组框1`) inside the command panel: the two key headers with their
// operators and conjunction, "所有等同", the extraction buttons, the batch switch and buttons,
// help, and the toggle of the result area; a right click opens the menu "比对选项". The
// condition's own controls run their commands here; the buttons whose work belongs to the window
// are announced.
class ConditionPanel : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr std::string_view EnlargeText = "最大化";
    static constexpr std::string_view RestoreText = "还原";

    ConditionPanel(Workspace &workspace, UiPort &ui, CommandRunner run, QWidget *parent);

    // The context menu "比对选项" as it would open now, owned by the caller.
    std::unique_ptr<QMenu> comparisonMenu();
    // Shows the condition and the batch controls as the workspace has them.
    void showWorkspace();
    // Puts the keyboard in "提取条件1:列头", where a comparison starts.
    void focusKeyHeader1();
    // Where the menu finds the setups opened or saved last, newest first.
    void setRecentSetups(std::function<QStringList()> recent)
    {
        m_recentSetups = std::move(recent);
    }
    // Presses "比对提取", as a click on it does (nothing while it is disabled).
    void pressExtract();

    // The caption of the result area's toggle, "最大化" or "还原".
    QString resultAreaToggleText() const;
    void setResultAreaToggleText(const QString &text);

signals:
    void extractClicked();
    void deepClicked();
    void batchModeClicked(bool checked);
    void fileListButtonClicked();
    void autoCompareClicked();
    void helpClicked();
    void resultAreaToggleClicked();
    void restoreDefaultsClicked();
    void saveSetupClicked();
    void openSetupClicked();
    void recentSetupClicked(const QString &file);
    // "键值检查" in the menu "比对选项".
    void keyCheckClicked();
    void reconcileClicked();

private:
    Workspace &m_workspace;
    UiPort &m_ui;
    CommandRunner m_run;
    std::function<QStringList()> m_recentSetups;

    QLabel *m_keyCaption1 = nullptr;
    QLabel *m_keyCaption2 = nullptr;
    QLineEdit *m_keyHeader1 = nullptr;
    QLineEdit *m_keyHeader2 = nullptr;
    ClickLabel *m_operator1 = nullptr;
    ClickLabel *m_conjunction = nullptr;
    ClickLabel *m_operator2 = nullptr;
    QCheckBox *m_allEqualBox = nullptr;
    QPushButton *m_extractButton = nullptr;
    QPushButton *m_deepButton = nullptr;
    QCheckBox *m_batchBox = nullptr;
    QPushButton *m_panelButton = nullptr;
    QPushButton *m_autoCompareButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    ClickLabel *m_toggleLabel = nullptr;   // `透明标签15`
};

}   // namespace veltrana
