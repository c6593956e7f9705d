/*
 * Builds the two header boxes from one table of names, captions and places, and keeps them in step
 * with the workspace. The constructor makes the widgets and turns clicks into signals; positions
 * of the headers themselves come later through setLayoutGeometry. State flows one way:
 * showWorkspace copies it from the workspace into the widgets, and a click is only announced, so
 * whoever receives the signal has to change the workspace and have it shown again.
 */
#include "shell/bank_headers.h"

#include "shell/widget_placement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace veltrana {

namespace {

// What differs between the two headers' common parts: names, captions and places.
struct HeaderDesign
{
    BankId bank;
    const char *name;
    const char *tablesLabelName;   // "参与比对的表"
    QRect tablesLabel;
    const char *boxName;      // followed by the slot's number
    const char *boxCaption;   // followed by the slot's number
    int boxTop;
    // Left edges by slot index, relative to the header. They are listed singly because the steps
    // are uneven: 21 or 22 pixels for the query bank, 20 or 22 for the source bank.
    std::array<int, SlotsPerBank> boxLeft;
};

// The constructor walks this table in order, so the query header's widgets are made before the
// source header's. Each entry carries its own bank, and lookups go by that, not by the position
// here.
constexpr std::array<HeaderDesign, 2> HeaderDesigns { {
        { BankId::Query, "分组框2", "透明标签6", { 39, 31, 72, 16 }, "选择框_需", "对应需提取表",
                32, { 128, 150, 172, 194, 214, 236, 258, 279, 301, 322 } },
        { BankId::Source, "分组框3", "透明标签7", { 37, 30, 72, 16 }, "选择框_被", "对应被提取表",
                31, { 129, 151, 173, 195, 217, 239, 261, 283, 305, 325 } },
} };

constexpr QSize BoxSize { 14, 14 };

}   // namespace

BankHeaders::BankHeaders(QWidget *window) : QObject(window)
{
    // Each header's labels and boxes in the design's order, the participation rows last.
    for (const HeaderDesign &design : HeaderDesigns) {
        // Made with an empty rectangle; the header gets its real place in setLayoutGeometry.
        QGroupBox *header = place<QGroupBox>(window, design.name, {});
        // Has to be stored before the second loop, which finds the parent of its boxes through
        // header().
        m_headers[sideOf(design.bank)] = header;
        if (design.bank == BankId::Query) {
            m_cueLabel = place<QLabel>(header, "透明标签1", { 12, 10, 235, 16 },
                    QStringLiteral("选择框与工作表对应(右同)  需提取的文档"));
            m_additionsButton = place<QPushButton>(
                    header, "增添按钮", { 249, 9, 48, 18 }, QStringLiteral("增添"));
            m_additionsBox = place<QCheckBox>(
                    header, "选择框增添", { 305, 10, 59, 16 }, QStringLiteral("含增添"));
        } else {
            place<QLabel>(header, "透明标签8", { 15, 10, 166, 16 },
                    QStringLiteral("选择框与工作表对应(左同)"));
            place<QLabel>(
                    header, "透明标签2", { 183, 10, 100, 16 }, QStringLiteral("被提取的文档"));
            m_macroBox = place<QCheckBox>(
                    header, "选择框_宏", { 288, 10, 72, 16 }, QStringLiteral("表包含宏"));
        }
        place<QLabel>(
                header, design.tablesLabelName, design.tablesLabel, QStringLiteral("参与比对的表"));
    }
    // A second pass, so that both headers' other controls exist before the first participation
    // box. Qt's default tab order follows creation, so merging the loops would change how the
    // keyboard moves through the window.
    for (const HeaderDesign &design : HeaderDesigns) {
        for (int slot = 0; slot < SlotsPerBank; ++slot) {
            // Names and captions count from 1 while the signal and the arrays count from 0: slot 0
            // of the query bank is named "选择框_需1" and reads "对应需提取表1".
            const QString number = QString::number(slot + 1);
            auto *box = new QCheckBox(header(design.bank));
            box->setObjectName(QString::fromUtf8(design.boxName) + number);
            const int left = design.boxLeft[static_cast<std::size_t>(slot)];
            box->setGeometry(QRect(QPoint(left, design.boxTop), BoxSize));
            // The box is 14 pixels square and has no text of its own, so the caption reaches the
            // person through the tip and assistive tools through the accessible name.
            const QString caption = QString::fromUtf8(design.boxCaption) + number;
            box->setAccessibleName(caption);
            box->setToolTip(caption);
            const BankId bank = design.bank;
            // clicked comes from the person's action and not from setChecked, so showing the
            // workspace does not announce a participation change back to it. The lambda copies
            // bank and slot because both loop variables are gone when it runs.
            connect(box, &QCheckBox::clicked, this, [this, bank, slot](bool checked) {
                emit participationClicked(bank, slot, checked);
            });
            m_participation[sideOf(bank)][static_cast<std::size_t>(slot)] = box;
        }
    }

    m_macroBox->setToolTip(
            tip("如果导入Excel中含有\"宏\"，则选中此项，\r\n并在窗口下方的框中填入\"宏\"名称！"));
    m_additionsButton->setToolTip(
            tip("打开等同内容查找时增添需查找内容对话框！其它选项查找时无效！"));
    m_additionsBox->setToolTip(tip("等内容查找时增添需查找内容！其它选项查找时无效！"));
    connect(m_additionsButton, &QPushButton::clicked, this, &BankHeaders::additionsButtonClicked);
    connect(m_additionsBox, &QCheckBox::clicked, this, &BankHeaders::additionsBoxClicked);
    connect(m_macroBox, &QCheckBox::clicked, this, &BankHeaders::macroBoxClicked);
}

void BankHeaders::setLayoutGeometry(const WindowLayout &layout)
{
    header(BankId::Query)->setGeometry(layout.queryHeader);
    header(BankId::Source)->setGeometry(layout.sourceHeader);
}

// Overwrites what the boxes show, including a tick the person has just set, so a click the
// workspace did not take is undone here.
void BankHeaders::showWorkspace(const Workspace &workspace)
{
    for (const HeaderDesign &design : HeaderDesigns) {
        const Bank &bank = workspace.bank(design.bank);
        for (int slot = 0; slot < SlotsPerBank; ++slot) {
            const ParticipationBox &box = bank.boxes[static_cast<std::size_t>(slot)];
            QCheckBox *shown = m_participation[sideOf(design.bank)][static_cast<std::size_t>(slot)];
            showCheckBox(shown, box.checked, box.enabled);
        }
    }
    const ConditionControls &condition = workspace.condition;
    setTextColour(m_cueLabel, condition.cueColour);
    showCheckBox(m_additionsBox, condition.additions.checked, condition.additions.enabled);
    // Unlike the other boxes, this one has no enabled state in the workspace and stays enabled
    // throughout.
    showCheckBox(m_macroBox, workspace.macroOption, true);
}

}   // namespace veltrana
