#pragma once

#include "shell/window_layout.h"
#include "workspace/workspace.h"

#include <QObject>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace veltrana {

// The headers above the query and source tabs (`分组框2`, `分组框3`): each with a row of ten
// participation boxes, one for each table of its bank; the query header with the cue label and
// the additions' button and box, the source header with the macro box. The headers show the
// workspace; what the person clicks is announced.
class BankHeaders : public QObject
{
    Q_OBJECT

public:
    // Makes both headers on the window.
    explicit BankHeaders(QWidget *window);

    QGroupBox *header(BankId bank) const { return m_headers[sideOf(bank)]; }

    // The headers take their places in the layout.
    void setLayoutGeometry(const WindowLayout &layout);
    // Shows the boxes, the cue's colour and the additions' and macro boxes as the workspace has
    // them.
    void showWorkspace(const Workspace &workspace);

signals:
    void participationClicked(BankId bank, int slotIndex, bool checked);
    void additionsButtonClicked();
    void additionsBoxClicked(bool checked);
    void macroBoxClicked(bool checked);

private:
    static std::size_t sideOf(BankId bank) { return bank == BankId::Source ? 1 : 0; }

    std::array<QGroupBox *, 2> m_headers {};
    std::array<std::array<QCheckBox *, SlotsPerBank>, 2> m_participation {};
    QLabel *m_cueLabel = nullptr;   // `透明标签1`
    QPushButton *m_additionsButton = nullptr;
    QCheckBox *m_additionsBox = nullptr;
    QCheckBox *m_macroBox = nullptr;
};

}   // namespace veltrana
