#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

namespace veltrana {

class ClickLabel;

// The window shown at start: the program's picture with the system requirements, "退出" and
// "进入程序". Releasing the left button over "退出" or "进入程序" asks for what it says; so do
// Escape (退出) and Enter (the label that has the focus, "进入程序" at first).
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 501;
    static constexpr int Height = 325;
    static constexpr std::string_view RequirementsText
            = "系统要求:office 2003;支持Word(03/07)、Excel(03/07)、Accsee(03)文档";
    static constexpr std::string_view QuitText = "退出";
    static constexpr std::string_view EnterText = "进入程序";

    explicit SplashWindow(QWidget *parent = nullptr);

signals:
    void quitRequested();
    void enterRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ClickLabel *m_quitLabel = nullptr;
    ClickLabel *m_enterLabel = nullptr;
};

// Enters the program from the splash: hides it, creates the main window with createMainWindow
// and closes the splash when that answers true. When it answers false or throws, the splash is
// shown again so that the person may try once more or quit. Answers whether the main window was
// created.
bool enterProgram(SplashWindow &splash, const std::function<bool()> &createMainWindow);

}   // namespace veltrana
