// The window's own title bar, which stands for the frame where the windowing system draws
// none (Wayland): where it lies, that the window keeps its fixed size with it, its two
// buttons, a double click on it, and its caption.
#include <QImage>
#include <QMenuBar>
#include <QTest>

#include "ui/title_bar.h"
#include "window_fixture.h"

using vornic::testing::ShownWindow;
using vornic::ui::TitleBar;

namespace {

// A left click at a point of the bar, through the window as the windowing system sends it.
void ClickBar(ShownWindow& shown, QPoint inBar) {
    auto* bar = shown.window->findChild<TitleBar*>();
    QTest::mouseClick(shown.Handle(), Qt::LeftButton, {}, bar->mapTo(shown.window.get(), inBar));
}

QPoint ButtonCentre(const ShownWindow& shown, TitleBar::Button button) {
    return TitleBar::ButtonRect(button, shown.window->findChild<TitleBar*>()->width()).center();
}

}  // namespace

class TitleBarTest final : public QObject {
    Q_OBJECT

  private slots:
    void frame_data();
    void frame();
    void buttons();
    void doubleClickKeepsTheSize();
    void caption();
};

void TitleBarTest::frame_data() {
    QTest::addColumn<bool>("own");
    QTest::newRow("the windowing system's frame") << false;
    QTest::newRow("own title bar") << true;
}

void TitleBarTest::frame() {
    QFETCH(bool, own);
    ShownWindow shown(true, VORNIC_DATA_DIR, own);
    auto* bar = shown.window->findChild<TitleBar*>();
    QCOMPARE(bar != nullptr, own);
    QCOMPARE(bool(shown.window->windowFlags() & Qt::FramelessWindowHint), own);
    QVERIFY(!(shown.window->windowFlags() & Qt::WindowMaximizeButtonHint));
    auto* menu = shown.window->findChild<QMenuBar*>();
    QVERIFY(menu != nullptr);
    const int barHeight = own ? TitleBar::kHeight : 0;
    if (own) {
        QCOMPARE(bar->mapTo(shown.window.get(), QPoint(0, 0)), QPoint(0, 0));
        QCOMPARE(bar->size(), QSize(623, TitleBar::kHeight));
    }
    // The menu bar beneath the title bar, the client area beneath the menu bar, and the
    // window no larger than the three.
    QCOMPARE(menu->mapTo(shown.window.get(), QPoint(0, 0)), QPoint(0, barHeight));
    QCOMPARE(shown.window->ClientAreaWidget()->mapTo(shown.window.get(), QPoint(0, 0)),
             QPoint(0, barHeight + menu->height()));
    QCOMPARE(shown.window->size(), QSize(623, barHeight + menu->height() + 228));
    QCOMPARE(shown.window->minimumSize(), shown.window->maximumSize());
}

void TitleBarTest::buttons() {
    ShownWindow shown(true, VORNIC_DATA_DIR, true);
    auto* bar = shown.window->findChild<TitleBar*>();
    const QRect minimize = TitleBar::ButtonRect(TitleBar::Button::kMinimize, bar->width());
    const QRect close = TitleBar::ButtonRect(TitleBar::Button::kClose, bar->width());
    // Two buttons side by side at the bar's right end, within the bar.
    QVERIFY(bar->rect().contains(minimize) && bar->rect().contains(close));
    QVERIFY(minimize.right() < close.left());
    QVERIFY(close.right() > bar->width() - 20);

    // A press on one button and a release on the other is no click.
    QWindow* window = shown.Handle();
    QTest::mousePress(window, Qt::LeftButton, {},
                      bar->mapTo(shown.window.get(), minimize.center()));
    QTest::mouseRelease(window, Qt::LeftButton, {}, bar->mapTo(shown.window.get(), close.center()));
    QVERIFY(!shown.window->isMinimized());
    QCOMPARE(shown.unloaded, 0);
    QVERIFY(shown.window->isVisible());

    ClickBar(shown, ButtonCentre(shown, TitleBar::Button::kMinimize));
    QVERIFY(shown.window->isMinimized());
    QCOMPARE(shown.unloaded, 0);
}

void TitleBarTest::doubleClickKeepsTheSize() {
    ShownWindow shown(true, VORNIC_DATA_DIR, true);
    const QSize before = shown.window->size();
    auto* bar = shown.window->findChild<TitleBar*>();
    QTest::mouseDClick(shown.Handle(), Qt::LeftButton, {},
                       bar->mapTo(shown.window.get(), QPoint(bar->width() / 2, bar->height() / 2)));
    QCOMPARE(shown.window->windowState(), Qt::WindowNoState);
    QCOMPARE(shown.window->size(), before);
    QCOMPARE(shown.unloaded, 0);
}

void TitleBarTest::caption() {
    ShownWindow shown(true, VORNIC_DATA_DIR, true);
    auto* bar = shown.window->findChild<TitleBar*>();
    const QImage before = bar->grab().toImage();
    shown.window->setWindowTitle("Another caption, longer than the first one");
    const QImage after = bar->grab().toImage();
    // The caption's middle follows the title; the buttons stay as they were.
    const QRect middle(bar->width() / 2 - 40, 0, 80, bar->height());
    QVERIFY(before.copy(middle) != after.copy(middle));
    const QRect buttons = TitleBar::ButtonRect(TitleBar::Button::kMinimize, bar->width())
                              .united(TitleBar::ButtonRect(TitleBar::Button::kClose, bar->width()));
    QCOMPARE(before.copy(buttons), after.copy(buttons));
    // Each button shows a mark drawn in the window's text colour.
    const QColor ink = bar->palette().color(QPalette::WindowText);
    for (const auto button : {TitleBar::Button::kMinimize, TitleBar::Button::kClose}) {
        const QImage face = after.copy(TitleBar::ButtonRect(button, bar->width()));
        bool marked = false;
        for (int y = 0; y < face.height() && !marked; ++y) {
            for (int x = 0; x < face.width() && !marked; ++x) {
                marked = face.pixelColor(x, y) == ink;
            }
        }
        QVERIFY2(marked, "a button without its mark");
    }
}

QTEST_MAIN(TitleBarTest)
#include "title_bar_test.moc"
