#pragma once

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace veltrana {

// A label that acts when the left button is released over it, as the condition labels and the
// "最大化" toggle do. A disabled label does not act. A label given keyboard focus also acts on
// Space.
class ClickLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void onClick(std::function<void()> action) { m_action = std::move(action); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && isEnabled()
                && rect().contains(event->position().toPoint()) && m_action)
            m_action();
        QLabel::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && isEnabled()
                && m_action) {
            event->accept();
            m_action();
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    std::function<void()> m_action;
};

}   // namespace veltrana
