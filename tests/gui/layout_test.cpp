// The window as built from its layout: places in twips, the window's frame, menu, fonts,
// focus order, the bars' steps, a picture checked at places computed from twips, and the
// coloured lists, drawn as a style sheet alone would draw them but with one palette.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "window_fixture.h"

using vornic::testing::ShownWindow;

namespace {

// Twips to logical pixels at 96 dots per inch, written out rather than borrowed from the
// code under test.
int Px(int twips) {
    return twips / 15;
}

QRect TwipRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

// The colours the layout gives the device and instrument lists: white on lavender.
const QColor kListBackground(0x80, 0x80, 0xFF);
const QColor kListText(0xFF, 0xFF, 0xFF);

// Beside a list, one coloured by a style sheet alone, that sheet holding every colour: the
// look the window's lists must have.
std::unique_ptr<QComboBox> ListColouredBySheetAlone(const QComboBox& list) {
    auto reference = std::make_unique<QComboBox>(list.parentWidget());
    reference->setGeometry(list.geometry());
    reference->setFont(list.font());
    for (int i = 0; i < list.count(); ++i) {
        reference->addItem(list.itemText(i));
    }
    reference->setCurrentIndex(list.currentIndex());
    reference->setStyleSheet(QString("QComboBox { background-color: %1; color: %2; "
                                     "border: 1px solid palette(shadow); padding-left: 3px; } "
                                     "QComboBox QAbstractItemView { "
                                     "background-color: palette(base); color: palette(text); }")
                                 .arg(kListBackground.name(), kListText.name()));
    // The default delegate would draw the entries in the box's white.
    reference->setItemDelegate(new QStyledItemDelegate(reference.get()));
    reference->show();
    return reference;
}

// The style under a list's style sheet, noting the palette each drop-down arrow is drawn
// with: Qt's pixmap cache keeps a drawn arrow under that palette's key.
class ArrowPalettes final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorArrowDown) {
            keys.push_back(option->palette.cacheKey());
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    mutable std::vector<qint64> keys;
};

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void placesAndSizes_data();
    void placesAndSizes();
    void windowFrame();
    void menu();
    void fonts();
    void texts();
    void focusOrder();
    void accessibleNames();
    void bars();
    void picture();
    void colouredLists_data();
    void colouredLists();
    void colouredListsDrawnWithOnePalette_data();
    void colouredListsDrawnWithOnePalette();
};

void LayoutTest::placesAndSizes_data() {
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("place");
    auto row = [](const char* name, const char* container, QRect place) {
        QTest::newRow(name) << QString(container) << place;
    };
    row("Label3", "ClientArea", TwipRect(540, 60, 2655, 315));
    row("Command2", "ClientArea", TwipRect(4440, 180, 1455, 255));
    row("Command1", "ClientArea", TwipRect(5940, 180, 735, 255));
    row("Frame1", "ClientArea", TwipRect(240, 420, 6435, 555));
    row("Frame2", "ClientArea", TwipRect(6780, 120, 2355, 855));
    row("Label1", "ClientArea", TwipRect(240, 1020, 8895, 315));
    row("Combo2", "ClientArea", TwipRect(2310, 2505, 5115, 360));
    row("Combo1", "ClientArea", TwipRect(2310, 2910, 5115, 360));
    row("Label4_0", "Frame1", TwipRect(120, 240, 915, 255));
    row("ComDevies", "Frame1", TwipRect(660, 180, 2835, 300));
    row("Label4_1", "Frame1", TwipRect(3960, 240, 915, 255));
    row("ComSounds", "Frame1", TwipRect(4500, 180, 1815, 300));
    row("Label7", "Frame2", TwipRect(120, 240, 915, 195));
    row("HScroll1", "Frame2", TwipRect(660, 180, 1035, 255));
    row("Label2", "Frame2", TwipRect(1800, 180, 375, 255));
    row("Label5", "Frame2", TwipRect(120, 540, 675, 195));
    row("HScroll2", "Frame2", TwipRect(660, 540, 1575, 255));
    row("Picture1", "ClientArea", TwipRect(120, 1380, 9255 - 120, 1035));
    // One pixel wide, both ends drawn.
    row("Line1", "ClientArea", QRect(Px(60), Px(1320), Px(9300) - Px(60) + 1, 1));
    row("Line2", "ClientArea", QRect(Px(9300), Px(1320), 1, Px(2280) - Px(1320) + 1));
    row("Line3", "ClientArea", QRect(Px(60), Px(1320), 1, Px(2280) - Px(1320) + 1));
}

void LayoutTest::placesAndSizes() {
    QFETCH(QString, container);
    QFETCH(QRect, place);
    ShownWindow shown;
    QWidget* control = shown.window->Control(QTest::currentDataTag());
    QVERIFY(control != nullptr);
    QCOMPARE(control->objectName(), QString(QTest::currentDataTag()));
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(control->geometry(), place);
}

void LayoutTest::windowFrame() {
    ShownWindow shown;
    QCOMPARE(shown.window->objectName(), QString("Form1"));
    QCOMPARE(shown.window->windowTitle(), QString("Vornic电子琴1.1"));
    QCOMPARE(shown.window->ClientAreaWidget()->size(), QSize(623, 228));
    // The client area lies right beneath the menu bar.
    QCOMPARE(shown.window->ClientAreaWidget()->mapTo(shown.window.get(), QPoint(0, 0)),
             QPoint(0, shown.window->menuBar()->height()));
    QCOMPARE(shown.window->size(), QSize(623, 228 + shown.window->menuBar()->height()));
    QCOMPARE(shown.window->minimumSize(), shown.window->maximumSize());
    const Qt::WindowFlags flags = shown.window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Stacking where controls overlap: the song button over the top row of the lists' frame,
    // that frame over Power's bottom row, the lists over the caption labels they reach into.
    QWidget* area = shown.window->ClientAreaWidget();
    QCOMPARE(area->childAt(Px(4440) + 10, Px(420))->objectName(), QString("Command2"));
    QCOMPARE(area->childAt(Px(6000), Px(420))->objectName(), QString("Frame1"));
    QWidget* listsFrame = shown.window->Control("Frame1");
    QWidget* atOverlap = listsFrame->childAt(Px(700), Px(300));
    QVERIFY(atOverlap != nullptr);
    QVERIFY(atOverlap == shown.window->Control("ComDevies") ||
            atOverlap->parentWidget() == shown.window->Control("ComDevies"));
}

void LayoutTest::menu() {
    ShownWindow shown;
    const QList<QAction*> menus = shown.window->menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QMenu* file = menus[0]->menu();
    QCOMPARE(file->objectName(), QString("mnu_File"));
    QCOMPARE(menus[0]->text(), QString("File"));
    QCOMPARE(file->actions().size(), 1);
    QAction* close = file->actions()[0];
    QCOMPARE(close->objectName(), QString("mnu_Close"));
    QCOMPARE(close->text(), QString("关闭"));
    // No shortcut key and no access key on either.
    QVERIFY(close->shortcut().isEmpty());
    QVERIFY(QKeySequence::mnemonic(close->text()).isEmpty());
    QVERIFY(QKeySequence::mnemonic(menus[0]->text()).isEmpty());
}

void LayoutTest::fonts() {
    ShownWindow shown;
    for (const char* name : {"Combo1", "Combo2", "Label3"}) {
        const QFont font = shown.window->Control(name)->font();
        const QFontInfo info(font);
        QVERIFY2(info.family().contains("WenQuanYi") || info.family().contains("Noto"),
                 qPrintable(QString(name) + " is drawn in " + info.family()));
        const bool title = QString(name) == "Label3";
        QCOMPARE(font.pointSize(), title ? 18 : 12);
        QCOMPARE(font.weight(), title ? QFont::Bold : QFont::Normal);
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    }
    // The captions in the window's default font still have glyphs for their characters.
    auto* label = qobject_cast<QLabel*>(shown.window->Control("Label4_0"));
    QCOMPARE(label->text(), QString("设备∶"));
    QVERIFY(QFontMetrics(label->font()).inFontUcs4(0x8BBE));
}

// Every caption and list item written out here, so a lost blank, an ASCII colon for the
// ratio sign or a plain tilde for the full-width one shows.
void LayoutTest::texts() {
    ShownWindow shown;
    QCOMPARE(shown.window->windowTitle(), QString("Vornic电子琴1.1"));
    const std::pair<const char*, const char*> captions[] = {
        {"Label3", "QZ MIDI PIANO"}, {"Command2", "演奏家Selka"}, {"Command1", "Power"},
        {"Label1", "消音板"},        {"Label4_0", "设备\u2236"},  {"Label4_1", "乐器\u2236"},
        {"Label7", "音调\u2236"},    {"Label5", "音量\u2236"},    {"Label2", "C"}};
    for (const auto& [name, caption] : captions) {
        QWidget* control = shown.window->Control(name);
        const auto* label = qobject_cast<QLabel*>(control);
        const auto* button = qobject_cast<QPushButton*>(control);
        QVERIFY2(label != nullptr || button != nullptr, name);
        QCOMPARE(label != nullptr ? label->text() : button->text(), QString::fromUtf8(caption));
    }
    const std::pair<const char*, QStringList> lists[] = {
        {"Combo2",
         {"   E ~ 1 2 3 4 5 6 7 8 9 0 - + \\ B E", "   E ~ 1 2 3 4 5 6 7 8 9 0 - + B E",
          "   E ~ 1 2 3 4 5 6 7 8 9 0 - + B \\ E"}},
        {"Combo1",
         {"             低音都1\uFF5E高音咪3", "             低音锐2\uFF5E高音发4",
          "             低音咪3\uFF5E高音搜5", "             低音发4\uFF5E高音啦6",
          "             低音搜5\uFF5E高音西7", "             低音啦6\uFF5E特高都1"}}};
    for (const auto& [name, items] : lists) {
        const auto* list = qobject_cast<QComboBox*>(shown.window->Control(name));
        QStringList shownItems;
        for (int i = 0; i < list->count(); ++i) {
            shownItems << list->itemText(i);
        }
        QCOMPARE(shownItems, items);
    }
}

void LayoutTest::focusOrder() {
    ShownWindow shown;
    const QStringList expected = {"Picture1", "Command1", "HScroll1", "ComSounds", "ComDevies",
                                  "Command2", "HScroll2", "Combo1",   "Combo2",    "Picture1"};
    QStringList seen{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(shown.Handle(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, expected);
}

void LayoutTest::accessibleNames() {
    ShownWindow shown;
    const QList<std::pair<const char*, const char*>> expected = {
        {"ComDevies", "Output device"},
        {"ComSounds", "Instrument"},
        {"Combo2", "Keyboard layout"},
        {"Combo1", "Starting step"},
        {"HScroll1", "Transposition"},
        {"HScroll2", "Velocity"},
        {"Command2", "Play the song"},
        {"Command1", "Power"},
        {"Label1", "Silence all notes"},
        {"Label2", "Key of the transposition"},
        {"Picture1", "Keys"},
    };
    for (const auto& [object, name] : expected) {
        QWidget* control = shown.window->Control(object);
        QVERIFY2(control != nullptr, object);
        QCOMPARE(control->accessibleName(), QString(name));
    }
}

void LayoutTest::bars() {
    ShownWindow shown;
    auto* transposition = qobject_cast<QScrollBar*>(shown.window->Control("HScroll1"));
    auto* velocity = qobject_cast<QScrollBar*>(shown.window->Control("HScroll2"));
    QCOMPARE(transposition->maximum(), 63);
    QCOMPARE(velocity->maximum(), 127);
    QCOMPARE(transposition->minimum(), 0);
    // A click in the trough right of the thumb moves by 1, as an arrow does, and runs
    // the bar's handler.
    const QPoint trough(transposition->width() - transposition->height() - 3,
                        transposition->height() / 2);
    QTest::mouseClick(transposition, Qt::LeftButton, {}, trough);
    QCOMPARE(transposition->value(), 37);
    QCOMPARE(shown.window->Logic().State().transposition, 37);
    QCOMPARE(qobject_cast<QLabel*>(shown.window->Control("Label2"))->text(), QString("C#"));
    velocity->setFocus();
    QTest::keyClick(shown.Handle(), Qt::Key_Left);
    QCOMPARE(shown.window->Logic().State().velocity, 62);
    velocity->setValue(500);
    QCOMPARE(shown.window->Logic().State().velocity, 127);
}

void LayoutTest::picture() {
    ShownWindow shown;
    const QImage image = shown.window->grab().toImage();
    QDir().mkpath(VORNIC_GUI_ARTIFACTS);
    const QString suffix =
        image.devicePixelRatio() == 1 ? QString() : QString("@%1x").arg(image.devicePixelRatio());
    const QString path = QString(VORNIC_GUI_ARTIFACTS) + "/window" + suffix + ".png";
    QVERIFY(image.save(path));
    qInfo("screenshot: %s", qPrintable(path));

    const QPoint client = shown.window->ClientAreaWidget()->mapTo(shown.window.get(), QPoint(0, 0));
    const qreal scale = image.devicePixelRatio();
    auto colourAt = [&](int x, int y) {  // a place in twips of the client area
        const QPoint p = (client + QPoint(Px(x), Px(y))) * scale;
        return image.pixelColor(p).rgb() & 0xFFFFFF;
    };
    const QRgb background = 0x0000C0;
    const QRgb strip = 0x000080;
    const QRgb line = 0x8080FF;
    const QRgb whiteKey = shown.Keys()->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
    struct Probe {
        const char* what;
        int x, y;
        QRgb colour;
    };
    const Probe probes[] = {
        {"background, left of the keyboard", 20, 2600, background},
        {"background, right of the lists", 8000, 3000, background},
        {"background, between strip and keys", 5000, 1350, background},
        {"mute strip", 600, 1100, strip},
        {"Line1 over the strip", 3000, 1320, line},
        {"Line3", 60, 1800, line},
        {"Line2", 9300, 1800, line},
        {"Line2 ends above the keys' bottom", 9300, 2300, background},
        {"white key 0", 200, 2300, whiteKey},
        {"white key 64", 9150, 2300, whiteKey},
        {"black key 1", 360, 1600, 0x000000},
        {"black key 63", 9000, 1600, 0x000000},
        {"white under black's end", 300, 2050, whiteKey},
        {"inside the lists' frame", 240 + 45, 420 + 45, background},
        {"inside the bars' frame", 6780 + 45, 120 + 45, background},
        {"the note name's white", 6780 + 1800 + 30, 120 + 180 + 30, 0xFFFFFF},
    };
    for (const Probe& probe : probes) {
        QVERIFY2(colourAt(probe.x, probe.y) == probe.colour,
                 qPrintable(QString("%1: %2 instead of %3")
                                .arg(probe.what)
                                .arg(colourAt(probe.x, probe.y), 6, 16, QChar('0'))
                                .arg(probe.colour, 6, 16, QChar('0'))));
    }
    // The frames have an edge of their own, unlike the blue they enclose.
    for (const auto& [x, y] :
         {std::pair{240 + 1500, 420}, std::pair{6780 + 1000, 120}, std::pair{240, 420 + 300}}) {
        QVERIFY2(colourAt(x, y) != background,
                 qPrintable(QString("frame edge at %1,%2").arg(x).arg(y)));
    }
    // Neighbouring white keys are told apart by an outline in their shared column.
    QVERIFY(colourAt(360, 2300) != whiteKey);
    // The device list is lavender (away from its text and its arrow).
    const QColor list =
        image.pixelColor((client + QPoint(Px(240 + 660) + 140, Px(420 + 180) + 12)) * scale);
    QVERIFY2(list.blue() > 200 && list.red() > 90 && list.red() < 170, qPrintable(list.name()));
}

void LayoutTest::colouredLists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("chosen");  // -1: no choice shown
    QTest::newRow("devices") << "ComDevies" << 1;
    QTest::newRow("instruments, none chosen") << "ComSounds" << -1;
    QTest::newRow("instruments") << "ComSounds" << 44;
}

void LayoutTest::colouredLists() {
    QFETCH(QString, name);
    QFETCH(int, chosen);
    ShownWindow shown;
    auto* list = qobject_cast<QComboBox*>(shown.window->Control(qPrintable(name)));
    QVERIFY(list != nullptr);
    list->setCurrentIndex(chosen);
    const auto reference = ListColouredBySheetAlone(*list);
    // The states the soak and a user bring about; each is brought about on the list, which is
    // drawn, then on the reference.
    struct State {
        const char* name;
        std::function<void(QComboBox&)> bringAbout;
    };
    const State states[] = {
        {"unfocused", [&](QComboBox&) { shown.Keys()->setFocus(); }},
        {"focused", [](QComboBox& box) { box.setFocus(Qt::TabFocusReason); }},
        {"disabled",
         [&](QComboBox& box) {
             shown.Keys()->setFocus();
             box.setEnabled(false);
         }},
    };
    QDir().mkpath(VORNIC_GUI_ARTIFACTS);
    for (const State& state : states) {
        state.bringAbout(*list);
        const QImage drawn = list->grab().toImage();
        state.bringAbout(*reference);
        const QImage expected = reference->grab().toImage();
        const QString stem = QString(VORNIC_GUI_ARTIFACTS) + "/" + name + "-" + state.name;
        if (drawn != expected) {
            drawn.save(stem + "-drawn.png");
            expected.save(stem + "-expected.png");
        }
        QVERIFY2(drawn == expected,
                 qPrintable(QString("%1 %2 differs from a list coloured by a style sheet "
                                    "alone; see %3-*.png")
                                .arg(name, state.name, stem)));
    }
    // The drop-down list keeps the standard colours.
    const auto popupPicture = [](QComboBox& box) {
        box.setEnabled(true);
        box.showPopup();
        const QImage picture = box.view()->window()->grab().toImage();
        box.hidePopup();
        return picture;
    };
    QVERIFY2(popupPicture(*list) == popupPicture(*reference),
             qPrintable(name + "'s drop-down list differs"));
}

void LayoutTest::colouredListsDrawnWithOnePalette_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("devices") << "ComDevies";
    QTest::newRow("instruments") << "ComSounds";
}

void LayoutTest::colouredListsDrawnWithOnePalette() {
    QFETCH(QString, name);
    ArrowPalettes recorder(QApplication::style()->name());
    ShownWindow shown;
    auto* list = qobject_cast<QComboBox*>(shown.window->Control(qPrintable(name)));
    QVERIFY(list != nullptr);
    list->setStyle(&recorder);  // under the list's style sheet
    for (int paint = 0; paint < 3; ++paint) {
        list->setCurrentIndex(paint % 2);
        list->grab();
    }
    // A new palette on every paint would add an arrow to the cache each time, and the
    // program's memory would grow as it is played.
    QVERIFY2(recorder.keys.size() >= 3, qPrintable(QString::number(recorder.keys.size())));
    for (const qint64 key : recorder.keys) {
        QCOMPARE(key, recorder.keys.front());
    }
}

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
