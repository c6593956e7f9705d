#include "shell/additions_editor.h"

#include "import/additions_file.h"
#include "shell/additions_docking.h"
#include "shell/widget_placement.h"
#include "workspace/additions_list.h"
#include "workspace/long_command.h"
#include "workspace/workspace.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string>

namespace veltrana {

namespace {

constexpr int ContentLeft = 4;
constexpr int ContentWidth = 200;
constexpr QSize AddPanelSize { 200, 103 };

// The box's text in the list's form: its lines joined by CR LF. Block texts keep every character
// as typed (a no-break space stays one), and a line break inside a block ends a value as well.
std::string listText(const QPlainTextEdit &box)
{
    QString text;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (block != box.document()->begin())
            text += QStringLiteral("\r\n");
        text += block.text();
    }
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text.toStdString();
}

// Places a window so that its frame, title bar and borders included, covers frame.
void placeFrame(QWidget *window, const QRect &frame)
{
    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    window->resize(frame.size() - decoration);
    window->move(frame.topLeft());
}

}   // namespace

AdditionsEditor::AdditionsEditor(Workspace &workspace, UiPort &ui, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool),
      m_workspace(workspace),
      m_ui(ui)
{
    setObjectName(QStringLiteral("增添编辑"));
    setWindowTitle(QStringLiteral("增添编辑"));
    setAccessibleName(windowTitle());
    resize(DesignSize);

    m_content = place<QPlainTextEdit>(this, "编辑框辖区内容", { ContentLeft, 0, ContentWidth, 408 },
            QStringLiteral("增添内容"));
    m_content->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_addPanel = place<QGroupBox>(
            this, "分组框1", QRect(QPoint(ContentLeft, 409), AddPanelSize), QStringLiteral("添加"));
    const QString instruction = QStringLiteral("添加编辑，回车换行或结束！");
    auto *label = place<QLabel>(m_addPanel, "透明标签1", { 8, 7, 184, 32 }, instruction);
    label->setWordWrap(true);
    // The box starts empty: the instruction is only its name.
    m_addBox = place<QLineEdit>(m_addPanel, "编辑框辖区添加", { 16, 39, 168, 24 });
    m_addBox->setAccessibleName(instruction);
    m_importButton = place<QPushButton>(
            m_addPanel, "导入辖区文本", { 27, 72, 41, 24 }, QStringLiteral("导入"));
    m_clearButton
            = place<QPushButton>(m_addPanel, "清空", { 79, 72, 41, 24 }, QStringLiteral("清空"));
    m_hideButton
            = place<QPushButton>(m_addPanel, "隐藏", { 132, 72, 41, 24 }, QStringLiteral("隐藏"));

    connect(m_addBox, &QLineEdit::returnPressed, this, &AdditionsEditor::addValue);
    connect(m_importButton, &QPushButton::clicked, this, &AdditionsEditor::importValues);
    connect(m_clearButton, &QPushButton::clicked, this, &AdditionsEditor::clearValues);
    connect(m_hideButton, &QPushButton::clicked, this, &AdditionsEditor::toggle);
    connect(m_content, &QPlainTextEdit::textChanged, this, &AdditionsEditor::listChanged);
    showWorkspace();
}

AdditionsEditor::~AdditionsEditor()
{
    // The box may still speak while its document goes; nobody listens any more.
    disconnect(m_content, nullptr, this, nullptr);
}

void AdditionsEditor::showWorkspace()
{
    const std::string &list = m_workspace.additionsList;
    if (!m_shown || *m_shown != list) {
        const std::string shown = m_shown ? *m_shown : listText(*m_content);
        const QSignalBlocker blocker(m_content);
        if (!shown.empty() && list.starts_with(shown)) {
            // Values added at the end: the box keeps its place and shows the new ones.
            QTextCursor end(m_content->document());
            end.movePosition(QTextCursor::End);
            end.insertText(QString::fromStdString(list.substr(shown.size())));
            m_content->setTextCursor(end);
            m_content->ensureCursorVisible();
        } else {
            m_content->setPlainText(QString::fromStdString(list));
        }
        m_shown = list;
    }
    m_content->setReadOnly(m_workspace.longCommandRunning());
    m_hideButton->setEnabled(list.empty());
}

void AdditionsEditor::listChanged()
{
    // A run reads the list slot by slot: it keeps what it holds until the run has ended.
    if (m_workspace.longCommandRunning()) {
        m_shown.reset();   // the box holds what the workspace does not
        if (!m_refusalPending) {
            m_refusalPending = true;
            QMetaObject::invokeMethod(this, &AdditionsEditor::refuseEdit, Qt::QueuedConnection);
        }
        return;
    }
    m_workspace.additionsList = listText(*m_content);
    m_shown = m_workspace.additionsList;
    m_hideButton->setEnabled(m_workspace.additionsList.empty());
}

void AdditionsEditor::refuseEdit()
{
    m_refusalPending = false;
    if (refuseWhileBusy(m_workspace, m_ui))
        showWorkspace();   // the list as the run holds it
    else
        listChanged();   // the run has ended meanwhile: the edit stands
}

void AdditionsEditor::addValue()
{
    const std::string typed = m_addBox->text().toStdString();
    bool added = false;
    runGuarded(m_ui, [&] { added = addAdditionValue(m_workspace, m_ui, typed); });
    if (added)
        m_addBox->clear();
    showWorkspace();
    m_addBox->setFocus();
}

void AdditionsEditor::importValues()
{
    runGuarded(m_ui, [this] { importAdditionsCommand(m_workspace, m_ui); });
    showWorkspace();
}

void AdditionsEditor::clearValues()
{
    runGuarded(m_ui, [this] { clearAdditions(m_workspace, m_ui); });
    showWorkspace();
}

void AdditionsEditor::toggle()
{
    if (isVisible()) {
        // While it holds values the editor stays where the person can see them.
        if (m_workspace.additionsList.empty())
            hideBesideMainWindow();
        return;
    }
    showWorkspace();
    dockBesideMainWindow();
    show();
    // Its frame is known once it shows: docked again with the frame's true width.
    dockBesideMainWindow();
}

void AdditionsEditor::dockBesideMainWindow()
{
    QWidget *mainWindow = parentWidget();
    const auto screen = screenArea();
    if (!screen)
        return;
    const DockedPlacement placement
            = placementOnShow(mainWindow->frameGeometry(), frameGeometry(), *screen);
    placeFrame(this, placement.editor);
    if (placement.mainWindow)
        placeFrame(mainWindow, *placement.mainWindow);
}

void AdditionsEditor::hideBesideMainWindow()
{
    hide();
    QWidget *mainWindow = parentWidget();
    const auto screen = screenArea();
    if (!screen)
        return;
    if (const auto frame
            = mainWindowOnHide(mainWindow->frameGeometry(), frameGeometry().size(), *screen))
        placeFrame(mainWindow, *frame);
}

void AdditionsEditor::dockOnResize()
{
    const auto screen = screenArea();
    if (!isVisible() || !screen)
        return;
    QWidget *mainWindow = parentWidget();
    const auto placement
            = placementOnResize(mainWindow->frameGeometry(), frameGeometry().size(), *screen);
    if (!placement)
        return;
    placeFrame(this, placement->editor);
    if (placement->mainWindow)
        placeFrame(mainWindow, *placement->mainWindow);
}

void AdditionsEditor::dockOnMove()
{
    if (!isVisible())
        return;
    if (const auto editor = editorOnMove(parentWidget()->frameGeometry(), frameGeometry()))
        move(editor->topLeft());
}

std::optional<QRect> AdditionsEditor::screenArea() const
{
    if (const QScreen *screen = parentWidget()->screen())
        return screen->availableGeometry();
    return std::nullopt;
}

void AdditionsEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The add panel stays at the bottom; the list takes the rest.
    const int contentHeight = std::max(0, height() - AddPanelSize.height());
    m_content->setGeometry(ContentLeft, 0, ContentWidth, contentHeight);
    m_addPanel->setGeometry(QRect(QPoint(ContentLeft, contentHeight), AddPanelSize));
}

void AdditionsEditor::closeEvent(QCloseEvent *event)
{
    // Its own close button is "隐藏"; the main window hides it when it closes itself.
    event->ignore();
    if (m_workspace.additionsList.empty())
        hideBesideMainWindow();
}

}   // namespace veltrana
