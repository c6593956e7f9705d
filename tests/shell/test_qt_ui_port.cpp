#include "shell/progress_panel.h"
#include "shell/qt_ui_port.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace veltrana;

TEST(QtUiPort, StopIsHeardUntilTheOutermostTaskEnds)
{
    QWidget window;
    QtUiPort port(&window);
    ProgressPanel panel(port, &window);

    port.taskStarted({ "自动比对", 4, true });
    EXPECT_TRUE(panel.isVisibleTo(&window));
    EXPECT_TRUE(panel.stopButton()->isEnabled());
    port.taskStarted({ "导入 名单.xlsx", 0, true });   // a task inside: the panel stays as it is
    EXPECT_EQ(panel.label()->text(), QString("自动比对"));
    EXPECT_TRUE(port.pump({ "第 1/4 对：a.xlsx ◇ b.xlsx", 0, 4 }));

    QTest::mouseClick(panel.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(port.pump({ "第 1/4 对：a.xlsx ◇ b.xlsx", 0, 4 }));
    port.taskEnded();
    EXPECT_FALSE(port.pump({ "第 1/4 对：a.xlsx ◇ b.xlsx", 0, 4 }));   // the batch still hears it
    port.taskEnded();
    EXPECT_FALSE(panel.isVisibleTo(&window));

    // The next task starts afresh; one that cannot be stopped offers no Stop button.
    port.taskStarted({ "深入提取", 0, false });
    EXPECT_TRUE(port.pump({ "深入提取", 0, 0 }));
    EXPECT_FALSE(panel.stopButton()->isEnabled());
    port.requestStop();
    port.taskEnded();
}

// Esc in the window stops long work as the button does, and only while there is work to stop.
TEST(QtUiPort, EscapeStopsWhatTheStopButtonStops)
{
    QWidget window;
    QtUiPort port(&window);
    ProgressPanel panel(port, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Escape);   // nothing runs: nothing to stop
    port.taskStarted({ "导入 名单.xlsx", 0, true });
    EXPECT_TRUE(port.pump({ "名单.xlsx", 0, 0 }));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(panel.stopButton()->isEnabled());
    EXPECT_FALSE(port.pump({ "名单.xlsx", 0, 0 }));
    port.taskEnded();

    port.taskStarted({ "深入提取", 0, false });   // work that cannot be stopped
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(port.pump({ "深入提取", 0, 0 }));
    port.taskEnded();
}

TEST(QtUiPort, ProgressShowsWhatIsDoneAtMostEveryFewTensOfMilliseconds)
{
    QWidget window;
    QtUiPort port(&window);
    ProgressPanel panel(port, &window);
    port.taskStarted({ "导出", 0, true });
    port.setPumpInterval(60'000);
    port.pump({ "导出到 /家/结果.xlsx", 250, 1000 });   // too soon after the last breath
    EXPECT_EQ(panel.label()->text(), QString("导出"));
    port.setPumpInterval(0);
    port.pump({ "导出到 /家/结果.xlsx", 250, 1000 });
    EXPECT_EQ(panel.label()->text(), QString("导出到 /家/结果.xlsx"));
    EXPECT_TRUE(panel.bar()->isVisibleTo(&panel));
    EXPECT_EQ(panel.bar()->value(), panel.bar()->maximum() / 4);
    port.taskEnded();
}

TEST(QtUiPort, MessagesCarryTheirTitleTextAndButtons)
{
    QWidget window;
    QtUiPort port(&window);
    QString title;
    QString text;
    const auto answerWith = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            box->button(button)->click();
        });
    };
    answerWith(QMessageBox::Yes);
    EXPECT_EQ(port.message("温馨提示", "是否结束下载程序？", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(title, QString("温馨提示"));
    EXPECT_EQ(text, QString("是否结束下载程序？"));
    answerWith(QMessageBox::Ok);
    EXPECT_EQ(port.message("温馨提示！", "正在导入或导出，请稍候继续……", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(text, QString("正在导入或导出，请稍候继续……"));
}

TEST(QtUiPort, FiltersBecomeQtFilters)
{
    struct Case
    {
        const char *filter;
        const char *expected;
    };
    const Case cases[] = {
        { "*.xls (Excel文档)|*.xls|*.xlsx (Excel2007-2010文档)|*.xlsx",
                "*.xls (Excel文档) (*.xls);;*.xlsx (Excel2007-2010文档) (*.xlsx)" },
        // The full-width bar is no separator: "Access文件" belongs to the Word 2007 pattern, and
        // the last description has no pattern of its own.
        { "Word2007-2010文件|*.docx｜Access文件|*.mdb|无",
                "Word2007-2010文件 (*.docx｜Access文件);;*.mdb (无)" },
        { "Word2007-2010文件|*.docx｜Access文件|*.mdb", "Word2007-2010文件 (*.docx｜Access文件)" },
        // Several patterns of one entry stay together, separated by spaces as Qt reads them.
        { "所有支持的文件|*.xlsx *.csv|*.txt (文本文档)|*.txt",
                "所有支持的文件 (*.xlsx *.csv);;*.txt (文本文档) (*.txt)" },
        { "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(qtFileFilter(c.filter), QString(c.expected)) << c.filter;
}

// The threshold of 相似匹配: a spin box of hundredths from 0.50 to 0.99 offering the value given;
// "确定" gives what it shows, closing the window gives nothing.
TEST(QtUiPort, SimilarityPromptGivesTheThresholdInHundredths)
{
    QWidget window;
    QtUiPort port(&window);
    QTimer::singleShot(0, [] {
        QWidget *prompt = QApplication::activeModalWidget();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), QString("相似匹配"));
        auto *threshold = prompt->findChild<QDoubleSpinBox *>(QStringLiteral("相似度阈值"));
        ASSERT_NE(threshold, nullptr);
        EXPECT_EQ(threshold->value(), 0.85);
        EXPECT_EQ(threshold->minimum(), 0.5);
        EXPECT_EQ(threshold->maximum(), 0.99);
        EXPECT_EQ(threshold->singleStep(), 0.01);
        EXPECT_EQ(threshold->decimals(), 2);
        EXPECT_FALSE(threshold->accessibleName().isEmpty());
        for (QPushButton *button : prompt->findChildren<QPushButton *>())
            EXPECT_FALSE(button->accessibleName().isEmpty());
        threshold->setValue(0.92);
        auto *accept = prompt->findChild<QPushButton *>(QStringLiteral("相似匹配确定"));
        ASSERT_NE(accept, nullptr);
        accept->click();
    });
    EXPECT_EQ(port.askSimilarity(85), std::optional<int>(92));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(port.askSimilarity(70), std::nullopt);
}

// The insert-rows prompt: Enter in its box gives the text typed, closing the window gives nothing.
TEST(QtUiPort, PromptGivesTheTextTypedOrNothing)
{
    QWidget window;
    QtUiPort port(&window);
    QTimer::singleShot(0, [] {
        QWidget *prompt = QApplication::activeModalWidget();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->size(), QSize(229, 86));
        auto *edit = prompt->findChild<QLineEdit *>(QStringLiteral("编辑框1"));
        ASSERT_NE(edit, nullptr);
        EXPECT_NE(prompt->findChild<QPushButton *>(QStringLiteral("插入多行按钮")), nullptr);
        QTest::keyClicks(edit, QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(port.askText("输入要插入的行数", "请输入一个大于0的整数！"),
            std::optional<std::string>("12"));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(port.askText("输入要插入的行数", "请输入一个大于0的整数！"), std::nullopt);
}
