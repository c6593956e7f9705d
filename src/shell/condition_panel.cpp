/*
 * Lays out the condition panel at fixed coordinates and ties it to the workspace in both
 * directions. Typing and clicks on the condition's own controls become commands handed to m_run,
 * while the other buttons only emit signals. The way back is showWorkspace, which copies the
 * workspace's state into the widgets. The constructor does not call it, so the operator and
 * conjunction labels have no caption until the owner does. The context menu is not kept:
 * comparisonMenu builds it from the workspace's current state on every call.
 */
#include "shell/condition_panel.h"

#include "extraction/condition_controls.h"
#include "extraction/condition_model.h"
#include "extraction/key_check.h"
#include "reconcile/reconcile_texts.h"
#include "setup/comparison_setup.h"
#include "shell/click_label.h"
#include "shell/qt_text.h"
#include "shell/widget_placement.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace veltrana {

// The workspace and the UI port are held by reference, so both must outlive the panel and any menu
// it has made.
ConditionPanel::ConditionPanel(Workspace &workspace, UiPort &ui, CommandRunner run, QWidget *parent)
    : QGroupBox(parent),
      m_workspace(workspace),
      m_ui(ui),
      m_run(std::move(run))
{
    setObjectName(QStringLiteral("分组框1"));
    setToolTip(QStringLiteral("右键单击此处可设置比对选项"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the panel's own coordinates and exec wants screen coordinates, hence
    // the mapping. exec returns only when the menu closes, so the handlers of a chosen item run
    // while the menu still exists; the pointer then deletes it at the end of the if.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        if (const auto menu = comparisonMenu())
            menu->exec(mapToGlobal(position));
    });

    m_keyCaption1 = place<QLabel>(
            this, "透明标签4", { 18, 17, 96, 16 }, QStringLiteral("提取条件1:列头"));
    // A line edit has no caption of its own to be announced by, so each key header borrows the
    // text of the label above it.
    m_keyHeader1 = place<QLineEdit>(this, "编辑框_比对列1", { 13, 41, 98, 20 });
    m_keyHeader1->setAccessibleName(m_keyCaption1->text());
    m_operator1 = place<ClickLabel>(this, "透明标签12", { 115, 43, 30, 16 });
    m_conjunction = place<ClickLabel>(this, "透明标签11", { 147, 43, 22, 16 });
    m_operator2 = place<ClickLabel>(this, "透明标签13", { 171, 43, 30, 16 });
    m_allEqualBox
            = place<QCheckBox>(this, "选择框所有", { 121, 15, 73, 20 }, QStringLiteral("所有等同"));
    m_keyCaption2 = place<QLabel>(
            this, "透明标签5", { 210, 17, 96, 16 }, QStringLiteral("提取条件2:列头"));
    m_keyHeader2 = place<QLineEdit>(this, "编辑框_比对列2", { 205, 41, 98, 20 });
    m_keyHeader2->setAccessibleName(m_keyCaption2->text());
    m_extractButton = place<QPushButton>(
            this, "按钮_比对提取", { 326, 15, 69, 20 }, QStringLiteral("比对提取"));
    m_deepButton = place<QPushButton>(
            this, "按钮_深入提取", { 326, 41, 69, 20 }, QStringLiteral("深入提取"));
    auto *divider = place<QFrame>(this, "分隔条1", { 403, 7, 3, 64 });
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_batchBox = place<QCheckBox>(
            this, "选择框开启多文档", { 414, 17, 92, 20 }, QStringLiteral("开启多文档"));
    m_panelButton = place<QPushButton>(
            this, "按钮设置多文档", { 414, 41, 92, 20 }, QStringLiteral("添加比对文档"));
    m_autoCompareButton = place<QPushButton>(
            this, "按钮自动比对", { 515, 15, 69, 20 }, QStringLiteral("自动比对"));
    m_helpButton = place<QPushButton>(
            this, "按钮_关于", { 515, 41, 69, 20 }, QStringLiteral("帮助更新"));
    place<QLabel>(this, "透明标签14", { 595, 17, 47, 16 }, QStringLiteral("结果表格"));
    m_toggleLabel
            = place<ClickLabel>(this, "透明标签15", { 595, 40, 47, 16 }, toQString(EnlargeText));
    m_toggleLabel->setCursor(Qt::PointingHandCursor);

    m_deepButton->setToolTip(tip("将提取的结果复制到被提取文档表格中\r\n便于您进入深入提取！"));
    m_extractButton->setToolTip(tip("按选择的条件进行比对提取！"));
    m_allEqualBox->setToolTip(tip("查找被提取文档中等同于需提取文档的所有项！"));
    m_keyHeader2->setToolTip(tip(
            "等同内容查找的第2个条件！\r\n只在等同内容查找时有效，\r\n且与原表内容列的先后无关！"));
    m_keyHeader1->setToolTip(tip("所有查找选项的必备条件项！"));
    m_helpButton->setToolTip(tip("程序简要说明！"));

    Workspace &ws = m_workspace;
    // textEdited reports only what the person types, not setText, so showWorkspace can write the
    // header back without starting the command again. The inner lambdas here and below capture by
    // reference, text included, so the runner must call them before it returns; one that queued
    // them would read dead variables.
    connect(m_keyHeader1, &QLineEdit::textEdited, this, [this, &ws](const QString &text) {
        m_run([&] { typeKeyHeader1(ws, text.toStdString()); });
    });
    connect(m_keyHeader2, &QLineEdit::textEdited, this, [this, &ws](const QString &text) {
        m_run([&] { typeKeyHeader2(ws, text.toStdString()); });
    });
    m_operator1->onClick([this, &ws] { m_run([&] { clickOperator1(ws); }); });
    m_operator2->onClick([this, &ws] { m_run([&] { clickOperator2(ws); }); });
    m_conjunction->onClick([this, &ws] { m_run([&] { clickConjunction(ws); }); });
    // clicked, unlike toggled, is not emitted when code sets the check mark, so showing the
    // workspace does not run the command. Qt has already flipped the box by then; the command gets
    // only the workspace, and showWorkspace puts the box in line with the result.
    connect(m_allEqualBox, &QCheckBox::clicked, this,
            [this, &ws] { m_run([&] { clickAllEqual(ws); }); });
    connect(m_extractButton, &QPushButton::clicked, this, &ConditionPanel::extractClicked);
    connect(m_deepButton, &QPushButton::clicked, this, &ConditionPanel::deepClicked);
    connect(m_batchBox, &QCheckBox::clicked, this, &ConditionPanel::batchModeClicked);
    connect(m_panelButton, &QPushButton::clicked, this, &ConditionPanel::fileListButtonClicked);
    connect(m_autoCompareButton, &QPushButton::clicked, this, &ConditionPanel::autoCompareClicked);
    connect(m_helpButton, &QPushButton::clicked, this, &ConditionPanel::helpClicked);
    m_toggleLabel->onClick([this] { emit resultAreaToggleClicked(); });
    // The operators and the conjunction take the keyboard focus and change on Space.
    for (ClickLabel *label : { m_operator1, m_conjunction, m_operator2 })
        label->setFocusPolicy(Qt::StrongFocus);
}

void ConditionPanel::pressExtract()
{
    m_extractButton->click();
}

// Checks and enabled states are a snapshot taken here, so a menu kept for later would show old
// values. The returned pointer owns the menu although the window is its Qt parent: the caller must
// let it go before the window is destroyed, or it would be deleted twice.
std::unique_ptr<QMenu> ConditionPanel::comparisonMenu()
{
    // The menu belongs to the main window, as every context menu of it does.
    auto menu = std::make_unique<QMenu>(window());
    menu->setObjectName(toQString(ComparisonOptionsMenuTitle));
    menu->setAccessibleName(toQString(ComparisonOptionsMenuTitle));
    menu->setTitle(toQString(ComparisonOptionsMenuTitle));
    // Read once, so the items that depend on it agree with each other within one menu.
    const bool idle = !m_workspace.longCommandRunning();
    const auto values = m_workspace.condition.comparison.values();
    // One index serves three places: the value shown, the name beside it and the number given to
    // setComparisonOption. The item at index 2 shows values[2] under ComparisonOptionNames[2] and
    // sets option 2, so the three orders must change together.
    for (std::size_t index = 0; index < values.size(); ++index) {
        QAction *action = menu->addAction(toQString(ComparisonOptionNames[index]));
        action->setCheckable(true);
        action->setChecked(values[index]);
        action->setEnabled(idle);
        // Connected after setChecked on purpose: setChecked emits toggled when it changes the
        // state, and an option already on would otherwise run its command just by the menu being
        // built. The index is captured by value because the loop is over when the handler runs.
        connect(action, &QAction::toggled, this, [this, index](bool on) {
            m_run([&] { setComparisonOption(m_workspace, m_ui, static_cast<int>(index), on); });
        });
    }
    // 相似匹配 asks for its threshold when it is turned on.
    const int similar = m_workspace.condition.comparison.similarPercent;
    QAction *similarMatch = menu->addAction(toQString(SimilarMatchName) + QStringLiteral("…"));
    // The object name leaves out the ellipsis of the visible text, so a lookup by name uses the
    // plain SimilarMatchName.
    similarMatch->setObjectName(toQString(SimilarMatchName));
    similarMatch->setCheckable(true);
    // A threshold of 0 means the match is off; anything above it is both the on state and the
    // percentage. With 80 the item is checked and its status tip is the name, a space and
    // similarityText(80).
    similarMatch->setChecked(similar > 0);
    similarMatch->setEnabled(idle);
    if (similar > 0)
        similarMatch->setStatusTip(
                toQString(std::string(SimilarMatchName) + " " + similarityText(similar)));
    // As with the options above, the connection comes after setChecked, so opening the menu with
    // the match on does not ask for a threshold.
    connect(similarMatch, &QAction::toggled, this,
            [this](bool on) { m_run([&] { chooseSimilarMatch(m_workspace, m_ui, on); }); });
    menu->addSeparator();
    QAction *clearAll = menu->addAction(toQString(ComparisonOptionsClearAll));
    // Greyed when no option is set as well as during a long command, as there would be nothing to
    // clear.
    clearAll->setEnabled(idle && m_workspace.condition.comparison.any());
    connect(clearAll, &QAction::triggered, this,
            [this] { m_run([&] { clearComparisonOptions(m_workspace, m_ui); }); });
    menu->addSeparator();
    QAction *keyCheck = menu->addAction(toQString(KeyCheckTexts::Title));
    keyCheck->setEnabled(idle);
    connect(keyCheck, &QAction::triggered, this, &ConditionPanel::keyCheckClicked);
    // 核对差异 runs when 比对提取 could.
    QAction *reconcile = menu->addAction(toQString(reconcileTexts::Command));
    reconcile->setObjectName(toQString(reconcileTexts::Command));
    reconcile->setEnabled(idle && m_workspace.condition.extractButtonEnabled);
    connect(reconcile, &QAction::triggered, this, &ConditionPanel::reconcileClicked);
    menu->addSeparator();
    connect(menu->addAction(toQString(SetupTexts::SaveItem)), &QAction::triggered, this,
            &ConditionPanel::saveSetupClicked);
    QAction *openItem = menu->addAction(toQString(SetupTexts::OpenItem));
    openItem->setEnabled(idle);
    connect(openItem, &QAction::triggered, this, &ConditionPanel::openSetupClicked);
    QMenu *recent = menu->addMenu(toQString(SetupTexts::RecentMenu));
    recent->setObjectName(toQString(SetupTexts::RecentMenu));
    recent->setAccessibleName(toQString(SetupTexts::RecentMenu));
    // Calling an empty std::function throws, so a panel that was given no source of recent setups
    // uses an empty list, which leaves the submenu present but disabled.
    const QStringList files = m_recentSetups ? m_recentSetups() : QStringList();
    for (const QString &file : files) {
        QAction *action = recent->addAction(file);
        action->setEnabled(idle);
        // The file name is captured by value: the list it comes from is local and gone by the time
        // the person picks an item.
        connect(action, &QAction::triggered, this, [this, file] { emit recentSetupClicked(file); });
    }
    recent->setEnabled(!files.isEmpty());
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("恢复默认设置")), &QAction::triggered, this,
            &ConditionPanel::restoreDefaultsClicked);
    return menu;
}

void ConditionPanel::focusKeyHeader1()
{
    m_keyHeader1->setFocus();
}

// Writes from the workspace to the widgets only, and can be repeated at will: the signals that run
// the condition's commands come from the person's input, so nothing set here feeds back into the
// workspace.
void ConditionPanel::showWorkspace()
{
    const Workspace &ws = m_workspace;
    const ConditionControls &condition = ws.condition;
    setTextColour(m_keyCaption1, condition.keyHeader1CaptionColour);
    setTextColour(m_keyCaption2, condition.keyHeader2CaptionColour);
    for (const auto &[edit, state] : { std::pair { m_keyHeader1, &condition.keyHeader1 },
                 std::pair { m_keyHeader2, &condition.keyHeader2 } }) {
        // setText moves the cursor to the end and drops the undo history, so it is called only on
        // a real difference. When the person types a letter in the middle and the command stores
        // the same text, the two are equal and the cursor stays where it was.
        if (const QString text = QString::fromStdString(state->text); edit->text() != text)
            edit->setText(text);
        edit->setEnabled(state->enabled);
        edit->setReadOnly(state->readOnly);
    }
    // Shared by the two operators and the conjunction. Disabling the label is enough to stop it
    // acting, since ClickLabel checks isEnabled for both the mouse and Space.
    const auto showChoice = [](ClickLabel *label, std::string_view text, Rgb colour, bool enabled) {
        setTextIfChanged(label, toQString(text));
        setTextColour(label, colour);
        label->setEnabled(enabled);
    };
    showChoice(m_operator1, operatorText(condition.operator1.value), condition.operator1.colour,
            condition.operator1.enabled);
    showChoice(m_operator2, operatorText(condition.operator2.value), condition.operator2.colour,
            condition.operator2.enabled);
    showChoice(m_conjunction, conjunctionText(condition.conjunction.value),
            condition.conjunction.colour, condition.conjunction.enabled);
    // The caption of this box is part of the condition's state, not fixed text, so the accessible
    // name has to change along with it.
    if (const QString caption = QString::fromStdString(condition.allEqual.caption);
            m_allEqualBox->text() != caption) {
        m_allEqualBox->setText(caption);
        m_allEqualBox->setAccessibleName(caption);
    }
    showCheckBox(m_allEqualBox, condition.allEqual.checked, condition.allEqual.enabled);
    m_extractButton->setEnabled(condition.extractButtonEnabled);
    m_deepButton->setEnabled(condition.deepButtonEnabled);

    const BatchControls &batch = ws.batchControls;
    // The batch switch is passed as enabled whatever the state, unlike the two buttons below,
    // which follow the batch controls.
    showCheckBox(m_batchBox, batch.modeChecked, true);
    m_panelButton->setText(QString::fromStdString(batch.panelButtonCaption));
    // Read back from the button just written, so the spoken name cannot differ from the caption.
    m_panelButton->setAccessibleName(m_panelButton->text());
    m_panelButton->setEnabled(batch.panelButtonEnabled);
    m_autoCompareButton->setEnabled(batch.autoCompareEnabled);
}

QString ConditionPanel::resultAreaToggleText() const
{
    return m_toggleLabel->text();
}

// The label's text is the only record the panel has of which way the toggle stands. showWorkspace
// leaves it alone, so whoever changes the result area must set it here.
void ConditionPanel::setResultAreaToggleText(const QString &text)
{
    setTextIfChanged(m_toggleLabel, text);
}

}   // namespace veltrana
