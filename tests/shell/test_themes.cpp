/*
 * Checks the colour themes both as plain data and applied to live widgets. Some tests read what a
 * theme number yields, such as its palette, menu colours, name and style sheet, and measure
 * contrast or compare the themes with each other. The others call applyTheme on the running
 * application, let the events run, and then look at palettes, sizes or grabbed pixels. Those
 * change state that the whole process shares, so they run in a fixture that saves it before and
 * puts it back after. Valid theme numbers run from 1 to ThemeCount.
 */
#include "shell/grid_view.h"
#include "shell/qt_colours.h"
#include "shell/themes.h"
#include "support/table_builder.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace veltrana;

namespace {

// Ordinary text needs 4.5 to 1 against its background.
constexpr double NormalText = 4.5;

// Does not stop the test, so one run reports every unreadable pair, with both colours by name.
void expectReadable(const QColor &text, const QColor &background, const char *what)
{
    EXPECT_GE(contrastRatio(text, background), NormalText)
            << what << ": " << text.name().toStdString() << " on "
            << background.name().toStdString();
}

// Themes change the whole application: each test here leaves it as it found it, for the tests
// that run after it in the same program.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_styleName = QApplication::style()->name();
        m_styleSheet = qApp->styleSheet();
        m_palette = QApplication::palette();
        m_propagation = QCoreApplication::testAttribute(Propagation);
    }
    // Undoes a theme in a fixed order: the sheet goes first, then the style, and the palette only
    // after the style, so that colours arriving with the style cannot replace the saved ones.
    void TearDown() override
    {
        qApp->setStyleSheet(m_styleSheet);
        // QStyle::name() is empty for a style that QStyleFactory did not make, and the factory
        // cannot create one from an empty name; Fusion is built into Qt and takes its place.
        const QString styleName = m_styleName.isEmpty() ? QStringLiteral("Fusion") : m_styleName;
        // The factory returns null for a name it does not know, and then the current style stays.
        // Otherwise the application takes ownership of the new style.
        if (QStyle *style = QStyleFactory::create(styleName))
            QApplication::setStyle(style);
        QApplication::setPalette(m_palette);
        QCoreApplication::setAttribute(Propagation, m_propagation);
    }

private:
    // With this attribute set, widgets under a style sheet inherit palettes and fonts from their
    // parents as they do without one. It belongs to the whole application, so it is saved and
    // restored with the rest.
    static constexpr Qt::ApplicationAttribute Propagation
            = Qt::AA_UseStyleSheetPropagationInWidgetStyles;
    QString m_styleName;
    QString m_styleSheet;
    QPalette m_palette;
    bool m_propagation = false;
};

// Collects what Qt warns about while it lives.
class WarningCatcher
{
public:
    // Empties the list first, because it is static and still holds what an earlier catcher
    // gathered. For the same reason two catchers must not live at once: the second would wipe the
    // first one's list.
    WarningCatcher()
    {
        s_warnings.clear();
        m_previous = qInstallMessageHandler(&WarningCatcher::record);
    }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    const std::vector<std::string> &warnings() const { return s_warnings; }

private:
    // Static because Qt takes a plain function pointer as its message handler, with no place for
    // an object; that is also why the list is static.
    static void record(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_warnings.push_back(message.toStdString());
    }
    static inline std::vector<std::string> s_warnings;
    QtMessageHandler m_previous = nullptr;
};

// Starts from the widget's present palette, so its other roles keep their colours. Setting a role
// on the widget itself marks it as its own, and a later change of the application's palette then
// leaves that role alone.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}   // namespace

TEST(Themes, EveryThemeReadsWellAndIsItsOwn)
{
    // The window's own coloured texts (status line, condition labels) must read at least as well
    // as on the classic grey window.
    const QColor classicWindow(240, 240, 240);
    // These get no fixed limit: by the usual WCAG formula pure red on 240 grey reaches only about
    // 3.5 to 1, below NormalText even on the classic window.
    const QColor labelColours[] = { Qt::black, QColor(255, 0, 0), QColor(0, 0, 255),
        QColor(255, 0, 255), QColor(0, 128, 0) };
    // Sets drop duplicates, so a full count at the end proves that no two themes share a name or a
    // look.
    std::set<QString> names;
    std::set<QString> sheets;
    for (int number = 1; number <= ThemeCount; ++number) {
        SCOPED_TRACE("theme " + std::to_string(number));
        const QPalette palette = themePalette(number);
        // The disabled group is left out, as greyed text is meant to be fainter.
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            const auto colour
                    = [&](QPalette::ColorRole role) { return palette.color(group, role); };
            expectReadable(colour(QPalette::WindowText), colour(QPalette::Window), "window text");
            expectReadable(colour(QPalette::Text), colour(QPalette::Base), "text");
            expectReadable(colour(QPalette::ButtonText), colour(QPalette::Button), "button text");
            expectReadable(
                    colour(QPalette::HighlightedText), colour(QPalette::Highlight), "selection");
            expectReadable(
                    colour(QPalette::ToolTipText), colour(QPalette::ToolTipBase), "tool tip");
        }
        // The menu's colours are checked apart from the palette, and once per theme, since
        // ThemeColours has no active and inactive groups.
        const ThemeColours colours = themeColours(number);
        expectReadable(colours.menuText, colours.menu, "menu");
        expectReadable(colours.highlightedText, colours.highlight, "selected menu item");
        for (const QColor &label : labelColours)
            EXPECT_GE(contrastRatio(label, colours.window),
                    contrastRatio(label, classicWindow) - 1e-9)
                    << label.name().toStdString() << " on " << colours.window.name().toStdString();

        EXPECT_FALSE(themeName(number).isEmpty());
        names.insert(themeName(number));
        // The sheet alone need not differ: two themes with the same sheet still count as two when
        // their window or button colour differs.
        sheets.insert(themeStyleSheet(number) + palette.color(QPalette::Window).name()
                + palette.color(QPalette::Button).name());
    }
    EXPECT_EQ(names.size(), std::size_t(ThemeCount));
    EXPECT_EQ(sheets.size(), std::size_t(ThemeCount));
    // The numbers just outside the range, 0 and ThemeCount + 1, have no name.
    EXPECT_TRUE(themeName(0).isEmpty());
    EXPECT_TRUE(themeName(ThemeCount + 1).isEmpty());
}

TEST_F(ThemeTest, EachThemeAppliesWithoutWarnings)
{
    QWidget window;
    window.resize(500, 300);
    auto *panel = new QGroupBox(&window);
    panel->setGeometry(10, 10, 300, 120);
    new QLabel(QStringLiteral("提取条件1:列头"), panel);
    (new QLineEdit(panel))->move(10, 30);
    (new QCheckBox(QStringLiteral("所有等同"), panel))->move(10, 60);
    (new QPushButton(QStringLiteral("比对提取"), panel))->move(150, 60);
    auto *disabled = new QPushButton(QStringLiteral("深入提取"), panel);
    disabled->move(150, 90);
    disabled->setEnabled(false);
    auto *tabs = new QTabWidget(&window);
    tabs->setGeometry(10, 140, 400, 150);
    for (const char *caption : { "表一", "表二", "表三" })
        tabs->addTab(new QWidget, QString::fromUtf8(caption));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu menu;
    menu.addAction(QStringLiteral("导入"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("调整列宽"))->setEnabled(false);

    // Made after the window is shown and the menu filled, so that only warnings from the themes
    // themselves count.
    const WarningCatcher catcher;
    for (int number = 1; number <= ThemeCount; ++number) {
        SCOPED_TRACE("theme " + std::to_string(number));
        applyTheme(*qApp, number);
        EXPECT_EQ(currentTheme(), number);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), themeColours(number).window);
        EXPECT_EQ(qApp->styleSheet(), themeStyleSheet(number));
        // Lets the queued style and layout events run before the widgets are drawn.
        QCoreApplication::processEvents();
        // Grabbing really paints the widgets, so trouble that shows up only while painting reaches
        // the catcher too.
        EXPECT_FALSE(window.grab().isNull());
        menu.adjustSize();
        EXPECT_FALSE(menu.grab().isNull());
    }
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(catcher.warnings().empty()) << catcher.warnings().front();
}

TEST_F(ThemeTest, StartsWithThirteenAndIgnoresOtherNumbers)
{
    EXPECT_EQ(StartUpTheme, 13);
    applyTheme(*qApp, StartUpTheme);
    EXPECT_EQ(currentTheme(), 13);
    const QString sheet = qApp->styleSheet();
    const QColor window = QApplication::palette().color(QPalette::Window);
    // Both neighbours of the valid range, a negative number and one far beyond; each must leave
    // number, sheet and palette as theme 13 set them.
    for (const int number : { 0, -1, ThemeCount + 1, 1000 }) {
        applyTheme(*qApp, number);
        EXPECT_EQ(currentTheme(), 13) << number;
        EXPECT_EQ(qApp->styleSheet(), sheet) << number;
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), window) << number;
    }
    // The start-up theme's colours stand in for a number that names no theme.
    EXPECT_EQ(themeColours(0).button, themeColours(StartUpTheme).button);
}

TEST(Themes, RandomThemesCoverTheWholeRange)
{
    std::set<int> drawn;
    for (int draw = 0; draw < 5000; ++draw) {
        const int number = randomTheme();
        // ASSERT stops at the first number out of range instead of reporting up to 5000 of them.
        ASSERT_GE(number, 1);
        ASSERT_LE(number, ThemeCount);
        drawn.insert(number);
    }
    // With 5000 draws a number is missed with a chance of about e^-150.
    EXPECT_EQ(drawn.size(), std::size_t(ThemeCount));
    EXPECT_EQ(*drawn.begin(), 1);
    EXPECT_EQ(*drawn.rbegin(), ThemeCount);
}

// The window colours some labels itself (the status line, the condition labels) and the grids
// draw their tables' own colours: no theme may take either away, however often it changes.
TEST_F(ThemeTest, WidgetsKeepTheColoursTheyWereGiven)
{
    // The table outlives the window whose grid shows it.
    Table table = veltrana::testing::tableFromRows(
            { { "临时序号", "姓名" }, { "A1", "张三" }, { "A2", "李四" } }, TableRole::Result);
    table.setFixedRowCount(1);
    table.setRangeBackColour(1, 0, 1, 1, Colours::Cyan);
    table.setRangeTextColour(2, 0, 2, 1, Colours::Red);
    QWidget window;
    window.resize(900, 400);
    auto *panel = new QGroupBox(&window);
    panel->setGeometry(0, 0, 300, 60);
    auto *conditionLabel = new QLabel(QStringLiteral("等同"), panel);
    auto *statusLine = new QLabel(QStringLiteral("文档提取结果"), &window);
    statusLine->move(0, 70);
    // Coloured before the window is shown, as at start-up.
    setTextColour(conditionLabel, QColor(255, 0, 255));

    auto *grid = new GridView(table, &window);
    grid->setGeometry(0, 100, 800, 200);
    // Taken before any theme is applied, as the values the grid must still have after each change.
    const QString gridSheet = grid->styleSheet();
    const QColor selection = toQColor(table.settings().selectedBackground);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    setTextColour(statusLine, Qt::black);   // after it was shown, as the window's refresh does

    const QColor statusColours[] = { QColor(255, 0, 255), QColor(255, 0, 0), Qt::black };
    const QColor conditionColours[] = { QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 128, 0) };
    // These start as the colours given above, because round 1 is odd and recolours nothing.
    QColor statusColour = Qt::black;
    QColor conditionColour(255, 0, 255);
    for (int number = 1; number <= ThemeCount; ++number) {
        SCOPED_TRACE("theme " + std::to_string(number));
        if (number % 2 == 0) {   // the window recolours between changes of theme
            // Even rounds walk through the three colours: round 2 takes index 2, round 4 index 1,
            // round 6 index 0. Odd rounds keep the last colours, so they must also survive a
            // change of theme with no recolouring before it.
            statusColour = statusColours[number % 3];
            conditionColour = conditionColours[number % 3];
            setTextColour(statusLine, statusColour);
            setTextColour(conditionLabel, conditionColour);
        }
        // Jumps about instead of going in order: round 1 applies theme 8. The remainder plus one
        // stays within 1 to ThemeCount, and the last round goes back to the start-up theme.
        applyTheme(*qApp, number == ThemeCount ? StartUpTheme : (number * 7) % ThemeCount + 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(statusLine->palette().color(QPalette::WindowText), statusColour);
        EXPECT_EQ(conditionLabel->palette().color(QPalette::WindowText), conditionColour);

        EXPECT_EQ(grid->styleSheet(), gridSheet);
        EXPECT_EQ(grid->palette().color(QPalette::Highlight), selection);
        // The grid keeps the classic grey and black for its buttons, whatever the application's
        // palette says.
        EXPECT_EQ(grid->palette().color(QPalette::Button), QColor(240, 240, 240));
        EXPECT_EQ(grid->palette().color(QPalette::ButtonText), QColor(Qt::black));
        const QImage picture = grid->grab().toImage();
        const QRect plain = grid->visualRect(grid->model()->index(2, 1));
        const QRect cyan = grid->visualRect(grid->model()->index(1, 1));
        // The palette alone would not show a style sheet painting over the cells, so real pixels
        // are read, near the cells' corners to keep clear of the text.
        EXPECT_EQ(picture.pixelColor(cyan.left() + 3, cyan.top() + 3), QColor(0, 255, 255));
        EXPECT_EQ(picture.pixelColor(plain.right() - 3, plain.top() + 3), QColor(Qt::white));
    }
}

TEST_F(ThemeTest, TabsKeepTheRoomOfTheirPages)
{
    // The window sizes the grids on the tab pages for the style's own tabs; a theme's tabs may
    // not be taller than those.
    qApp->setStyleSheet(QString());
    // Without a sheet and in a known style, the heights measured below are the style's own.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QTabWidget tabs;
    tabs.resize(400, 200);
    for (const char *caption : { "表一", "人员名单", "表十" })
        tabs.addTab(new QWidget, QString::fromUtf8(caption));
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    // Measured once the widget is on screen, when its layout is settled, and before the first
    // theme.
    const int barHeight = tabs.tabBar()->height();
    const int pageHeight = tabs.currentWidget()->height();
    for (int number = 1; number <= ThemeCount; ++number) {
        SCOPED_TRACE("theme " + std::to_string(number));
        applyTheme(*qApp, number);
        QCoreApplication::processEvents();
        EXPECT_LE(tabs.tabBar()->height(), barHeight);
        // The tab widget stays 200 high, so a taller bar or a wider frame would take its room from
        // the page.
        EXPECT_GE(tabs.currentWidget()->height(), pageHeight);
    }
}
