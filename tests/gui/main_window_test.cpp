// The window's wiring through a recording platform: start-up, dragging across the keys,
// the mute strip, key preview under every focus, the device and instrument choices, the
// close paths (the own title bar's close button too), and the gate that keeps ticks out of
// an open message box. The poll and the song are stepped by the test through fake tick
// sources.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/title_bar.h"
#include "window_fixture.h"

using vornic::testing::RunQueuedCalls;
using vornic::testing::ShownWindow;
using vornic::ui::TitleBar;

namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

QStringList ToQt(const Lines& lines) {
    QStringList list;
    for (const auto& line : lines) {
        list << QString::fromStdString(line);
    }
    return list;
}

// Records, for each key press a control receives, how many platform events had happened.
class KeySpy final : public QObject {
  public:
    KeySpy(QObject* control, const vornic::midiout::RecordingPlatform& platform)
        : platform_(platform) {
        control->installEventFilter(this);
    }
    std::vector<std::pair<QString, std::size_t>> presses;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            presses.emplace_back(static_cast<QKeyEvent*>(event)->text(), platform_.events.size());
        }
        return false;
    }

  private:
    const vornic::midiout::RecordingPlatform& platform_;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void startUp();
    void gesturesAtTheFirstShowAreTaken();
    void drag_data();
    void drag();
    void dragOverTheStripMutesNothing();
    void movesAcrossTheStrip_data();
    void movesAcrossTheStrip();
    void keyPreview_data();
    void keyPreview();
    void enterNeverPressesAButton();
    void tabPlaysNothing();
    void wheelOverAnUnfocusedListChangesNothing();
    void deviceChoice();
    void instrumentChoice();
    void shortInstrumentListShowsNoChoice();
    void closePaths_data();
    void closePaths();
    void closeDuringASong();
    void tickWaitsForTheBox();
};

void MainWindowTest::startUp() {
    ShownWindow shown;
    QCOMPARE(ToQt(shown.platform.events), ToQt({"open -1", "B0 00 00", "C0 2C"}));
    QVERIFY(shown.box.shown.empty());
    auto* devices = qobject_cast<QComboBox*>(shown.window->Control("ComDevies"));
    QCOMPARE(devices->count(), 3);
    QCOMPARE(devices->currentIndex(), 0);
    QCOMPARE(devices->itemText(0), QString("Test mapper"));
    QCOMPARE(qobject_cast<QComboBox*>(shown.window->Control("ComSounds"))->currentIndex(), 44);
    QCOMPARE(qobject_cast<QComboBox*>(shown.window->Control("Combo2"))->currentIndex(), 2);
    QCOMPARE(qobject_cast<QComboBox*>(shown.window->Control("Combo1"))->currentIndex(), 1);
    QCOMPARE(qobject_cast<QScrollBar*>(shown.window->Control("HScroll1"))->value(), 36);
    QCOMPARE(qobject_cast<QScrollBar*>(shown.window->Control("HScroll2"))->value(), 63);
    QCOMPARE(qobject_cast<QLabel*>(shown.window->Control("Label2"))->text(), QString("C"));
    QVERIFY(shown.window->Control("Command2")->isEnabled());
    // The keys hold the focus, so typing plays at once.
    QCOMPARE(QApplication::focusWidget(), shown.Keys());
    // The left button is polled every 100 ms; the song's timer waits for a song.
    QVERIFY(shown.pollTicks.IsStarted());
    QVERIFY(shown.pollTicks.IsRepeating());
    QVERIFY(shown.pollTicks.Delay() == 100ms);
    QVERIFY(!shown.songTicks.IsStarted());
}

// Start-up has run, device and all, by the time the window shows: what the player does at
// once is taken, none of it dropped or held back.
void MainWindowTest::gesturesAtTheFirstShowAreTaken() {
    ShownWindow shown;  // shown and exposed; nothing else awaited
    shown.platform.ClearRecord();
    QWindow* window = shown.Handle();
    QTest::mousePress(window, Qt::LeftButton, {}, shown.KeyPoint(4));
    QTest::mouseRelease(window, Qt::LeftButton, {}, shown.KeyPoint(4));
    QTest::mouseMove(window, shown.At("Label1", QPoint(10, 10)));
    auto* transposition = qobject_cast<QScrollBar*>(shown.window->Control("HScroll1"));
    transposition->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A typed key after a strike plays once the poll has seen the button up.
    QVERIFY(shown.pollTicks.Tick());
    QTest::keyPress(shown.Handle(), Qt::Key_1, {});
    QCOMPARE(shown.platform.events.size(), 2u + 65u + 2u);
    QCOMPARE(QString::fromStdString(shown.platform.events[1]), QString("90 28 3F"));
    QCOMPARE(transposition->value(), 37);
    QCOMPARE(qobject_cast<QLabel*>(shown.window->Control("Label2"))->text(), QString("C#"));
}

void MainWindowTest::drag_data() {
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QStringList>("messages");
    // Keys' places, in the keys widget's pixels: a low point of a white key, the centre of a
    // black one, a point above the keys (between the strip and the keys lies nothing).
    const auto low = [](int key) {
        const QRect r = vornic::ui::KeysWidget::KeyPixelRect(key);
        return QPoint(r.center().x(), r.bottom() - 5);
    };
    const auto above = [](int key) {
        return QPoint(vornic::ui::KeysWidget::KeyPixelRect(key).center().x(), -2);
    };
    const QPoint black6 = vornic::ui::KeysWidget::KeyPixelRect(6).center();
    QTest::newRow("key by key") << QList<QPoint>{low(4),   low(4) + QPoint(2, 0),
                                                 low(5),   black6,
                                                 above(6), low(5)}
                                << QStringList{"80 24 00", "90 28 3F", "80 28 00", "90 29 3F",
                                               "80 29 00", "90 2A 3F", "80 2A 00", "90 29 3F"};
    // One movement from key 4 to key 16: every white key between sounds, in order.
    QStringList glissando{"80 24 00", "90 28 3F"};
    int previous = 4 + 36;
    for (const int key : {5, 7, 9, 11, 12, 14, 16}) {
        glissando << QString("80 %1 00").arg(previous, 2, 16, QChar('0')).toUpper()
                  << QString("90 %1 3F").arg(key + 36, 2, 16, QChar('0')).toUpper();
        previous = key + 36;
    }
    QTest::newRow("one jump") << QList<QPoint>{low(4), low(16)} << glissando;
    // Off the keys and back: the segment back in crosses F# (struck last: nothing) into F.
    QTest::newRow("out and back") << QList<QPoint>{black6, above(6), low(5)}
                                  << QStringList{"80 24 00", "90 2A 3F", "80 2A 00", "90 29 3F"};
}

void MainWindowTest::drag() {
    QFETCH(QList<QPoint>, moves);
    QFETCH(QStringList, messages);
    ShownWindow shown;
    QWindow* window = shown.Handle();
    const auto inWindow = [&](QPoint inKeys) {
        return shown.Keys()->mapTo(shown.window.get(), inKeys);
    };
    // The pointer comes to the first key before the press, as a hand's does; on its way
    // from the window's corner it may cross the mute strip.
    QTest::mouseMove(window, inWindow(moves.front()));
    shown.platform.ClearRecord();
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(moves.front()));
    for (qsizetype i = 1; i < moves.size(); ++i) {
        QTest::mouseMove(window, inWindow(moves[i]));
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(moves.back()));
    QTest::mouseMove(window, shown.KeyPoint(7));  // no button: no drag
    QCOMPARE(ToQt(shown.platform.events), messages);
}

void MainWindowTest::dragOverTheStripMutesNothing() {
    ShownWindow shown;
    QWindow* window = shown.Handle();
    // Key 12 and, straight above its middle, the strip: the drag leaves the key upwards
    // through its own top, crossing no other key.
    const QPoint key12 = shown.KeyPoint(12);
    const QPoint strip(key12.x(), shown.At("Label1", QPoint(0, 10)).y());
    QTest::mouseMove(window, key12);
    shown.platform.ClearRecord();
    QTest::mousePress(window, Qt::LeftButton, {}, key12);
    QTest::mouseMove(window, strip);
    QTest::mouseMove(window, strip + QPoint(20, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, strip + QPoint(20, 0));
    QCOMPARE(shown.platform.events.size(), 2u);  // the strike of key 12 only

    // With no drag in progress every move over the strip sends all 65 note-offs.
    shown.platform.ClearRecord();
    QTest::mouseMove(window, strip + QPoint(40, 0));
    QTest::mouseMove(window, strip + QPoint(41, 0));
    QCOMPARE(shown.platform.events.size(), 130u);
    QCOMPARE(QString::fromStdString(shown.platform.events.front()), QString("80 24 00"));
    QCOMPARE(QString::fromStdString(shown.platform.events[64]), QString("80 64 00"));
    // Between the strip and the keys lies nothing.
    shown.platform.ClearRecord();
    QTest::mouseMove(window, shown.At("Picture1", QPoint(300, -2)));
    QCOMPARE(shown.platform.events.size(), 0u);
}

void MainWindowTest::movesAcrossTheStrip_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("mutes");
    // With no button held each move is judged by its whole way: one that jumps over the
    // strip, or rests on it, mutes once; one that only leaves it, or stays off it, not.
    QTest::newRow("from a key to the lists") << "key"
                                             << "lists" << 1;
    QTest::newRow("from the lists to a key") << "lists"
                                             << "key" << 1;
    QTest::newRow("from a key onto the strip") << "key"
                                               << "strip" << 1;
    QTest::newRow("from the strip to a key") << "strip"
                                             << "key" << 0;
    QTest::newRow("from a key to another key") << "key"
                                               << "other key" << 0;
    QTest::newRow("from the lists to Power") << "lists"
                                             << "power" << 0;
}

void MainWindowTest::movesAcrossTheStrip() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, mutes);
    ShownWindow shown;
    const QMap<QString, QPoint> places{
        {"key", shown.KeyPoint(12)},
        {"other key", shown.KeyPoint(40)},
        {"strip", shown.At("Label1", QPoint(300, 10))},
        {"lists", shown.At("Frame1", QPoint(100, 20))},
        {"power", shown.At("Command1", QPoint(10, 10))},
    };
    QWindow* window = shown.Handle();
    // Qt drops a move to where the pointer already is: the last row may have ended there.
    QTest::mouseMove(window, places[from] + QPoint(1, 0));
    QTest::mouseMove(window, places[from]);
    shown.platform.ClearRecord();
    QTest::mouseMove(window, places[to]);
    QCOMPARE(shown.platform.events.size(), std::size_t(65 * mutes));
    if (mutes > 0) {
        QCOMPARE(QString::fromStdString(shown.platform.events.front()), QString("80 24 00"));
        QCOMPARE(QString::fromStdString(shown.platform.events.back()), QString("80 64 00"));
    }
}

void MainWindowTest::keyPreview_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sent");
    // Layout 2, range 1 and the shipped table: '1' plays entry 3 (key 17), Esc entry 1
    // (key 14), Backspace entry 15 (key 38); a letter stops the note and plays nothing.
    QTest::newRow("keys, digit") << "Picture1" << int(Qt::Key_1) << "1"
                                 << QStringList{"80 24 00", "90 35 3F"};
    QTest::newRow("device list, digit")
        << "ComDevies" << int(Qt::Key_1) << "1" << QStringList{"80 24 00", "90 35 3F"};
    QTest::newRow("layout list, Esc")
        << "Combo2" << int(Qt::Key_Escape) << "\x1b" << QStringList{"80 24 00", "90 32 3F"};
    QTest::newRow("transposition bar, digit")
        << "HScroll1" << int(Qt::Key_1) << "1" << QStringList{"80 24 00", "90 35 3F"};
    QTest::newRow("velocity bar, Backspace")
        << "HScroll2" << int(Qt::Key_Backspace) << "\b" << QStringList{"80 24 00", "90 4A 3F"};
    QTest::newRow("song button, letter")
        << "Command2" << int(Qt::Key_A) << "a" << QStringList{"80 24 00"};
    QTest::newRow("keys, shift key alone")
        << "Picture1" << int(Qt::Key_Shift) << "" << QStringList{};
}

void MainWindowTest::keyPreview() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QStringList, sent);
    ShownWindow shown;
    QWidget* control = shown.window->Control(focus.toStdString());
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    KeySpy spy(control, shown.platform);
    shown.platform.ClearRecord();
    // A re-strike is allowed once the poll has seen the button up.
    QVERIFY(shown.pollTicks.Tick());
    QVERIFY(shown.window->Logic().State().retrigger);
    QTest::keyPress(shown.Handle(), static_cast<Qt::Key>(key), {});
    QCOMPARE(ToQt(shown.platform.events), sent);
    // The focused control still got the key, after the keyboard path had played it.
    QCOMPARE(spy.presses.size(), 1u);
    QCOMPARE(spy.presses[0].first, text);
    QCOMPARE(spy.presses[0].second, static_cast<std::size_t>(sent.size()));
    // Releasing a key plays nothing.
    QTest::keyRelease(shown.Handle(), static_cast<Qt::Key>(key), {});
    QCOMPARE(ToQt(shown.platform.events), sent);
}

void MainWindowTest::enterNeverPressesAButton() {
    ShownWindow shown;
    for (const char* name : {"Picture1", "Command1"}) {
        shown.window->Control(name)->setFocus();
        QTest::keyClick(shown.Handle(), Qt::Key_Return);
        QVERIFY2(shown.window->isVisible(), name);
        QCOMPARE(shown.unloaded, 0);
    }
}

void MainWindowTest::tabPlaysNothing() {
    ShownWindow shown;
    shown.Keys()->setFocus();
    QVERIFY(shown.pollTicks.Tick());
    QVERIFY(shown.window->Logic().State().retrigger);
    shown.platform.ClearRecord();
    QTest::keyClick(shown.Handle(), Qt::Key_Tab);
    QTest::keyClick(shown.Handle(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(shown.platform.events.empty());
    QVERIFY(shown.window->Logic().State().retrigger);
}

void MainWindowTest::wheelOverAnUnfocusedListChangesNothing() {
    ShownWindow shown;
    shown.platform.ClearRecord();
    for (const char* name : {"ComDevies", "ComSounds", "Combo1", "Combo2"}) {
        auto* list = qobject_cast<QComboBox*>(shown.window->Control(name));
        const int before = list->currentIndex();
        const QPointF inside(10, 10);
        QWheelEvent wheel(inside, list->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        QCOMPARE(list->currentIndex(), before);
        QCOMPARE(QApplication::focusWidget(), shown.Keys());
    }
    QVERIFY(shown.platform.events.empty());
    // Once the user has put the focus on a list, the wheel moves through its entries.
    auto* sounds = qobject_cast<QComboBox*>(shown.window->Control("ComSounds"));
    sounds->setFocus();
    const QPointF inside(10, 10);
    QWheelEvent wheel(inside, sounds->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(sounds, &wheel);
    QCOMPARE(ToQt(shown.platform.events), ToQt({"B0 00 00", "C0 2D"}));
}

void MainWindowTest::deviceChoice() {
    ShownWindow shown;
    auto* devices = qobject_cast<QComboBox*>(shown.window->Control("ComDevies"));
    devices->setFocus();
    shown.platform.ClearRecord();
    // The user moves to the next entry: its device opens, and no program change follows.
    QTest::keyClick(shown.Handle(), Qt::Key_Down);
    QCOMPARE(devices->currentIndex(), 1);
    QCOMPARE(ToQt(shown.platform.events), ToQt({"close", "open 0"}));
    // Picking the entry already shown re-opens it.
    shown.platform.ClearRecord();
    devices->showPopup();
    QWidget* popup = devices->view()->window();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(ToQt(shown.platform.events), ToQt({"close", "open 0"}));
}

void MainWindowTest::instrumentChoice() {
    ShownWindow shown;
    auto* sounds = qobject_cast<QComboBox*>(shown.window->Control("ComSounds"));
    sounds->setFocus();
    shown.platform.ClearRecord();
    QTest::keyClick(shown.Handle(), Qt::Key_Down);
    QTest::keyClick(shown.Handle(), Qt::Key_Home);
    QCOMPARE(ToQt(shown.platform.events), ToQt({"B0 00 00", "C0 2D", "B0 00 00", "C0 00"}));
}

void MainWindowTest::shortInstrumentListShowsNoChoice() {
    vornic::testing::TempDir data;
    for (const char* name : {"tdhao.txt", "haap.txt"}) {
        QVERIFY(QFile::copy(QString(VORNIC_DATA_DIR "/") + name,
                            QString::fromStdString((data.Path() / name).string())));
    }
    std::string tenLines;
    for (int i = 0; i < 10; ++i) {
        tenLines += "Program " + std::to_string(i) + "\r\n";
    }
    data.Write("genmidi.txt", tenLines);
    ShownWindow shown(true, data.Path());
    auto* sounds = qobject_cast<QComboBox*>(shown.window->Control("ComSounds"));
    QCOMPARE(sounds->count(), 10);
    // Start-up sent no program change, so the list must not show one as chosen.
    QCOMPARE(sounds->currentIndex(), -1);
    QCOMPARE(sounds->currentText(), QString());
    QCOMPARE(ToQt(shown.platform.Messages()), ToQt({}));
    // The user's first choice shows, and is sent.
    sounds->setFocus();
    QTest::keyClick(shown.Handle(), Qt::Key_Down);
    QCOMPARE(sounds->currentIndex(), 0);
    QCOMPARE(ToQt(shown.platform.Messages()), ToQt({"B0 00 00", "C0 00"}));
}

void MainWindowTest::closePaths_data() {
    QTest::addColumn<int>("path");
    QTest::newRow("menu item") << 0;
    QTest::newRow("Power") << 1;
    QTest::newRow("close box") << 2;
    QTest::newRow("own title bar's close button") << 3;
}

void MainWindowTest::closePaths() {
    QFETCH(int, path);
    ShownWindow shown(true, VORNIC_DATA_DIR, path == 3);
    shown.platform.ClearRecord();
    if (path == 0) {
        auto* item = shown.window->findChild<QAction*>("mnu_Close");
        QVERIFY(item != nullptr);
        item->trigger();
    } else if (path == 1) {
        QTest::mouseClick(qobject_cast<QPushButton*>(shown.window->Control("Command1")),
                          Qt::LeftButton);
    } else if (path == 2) {
        // What the windowing system delivers for the title bar's close box.
        QCloseEvent close;
        QApplication::sendEvent(shown.Handle(), &close);
    } else {
        auto* bar = shown.window->findChild<vornic::ui::TitleBar*>();
        QVERIFY(bar != nullptr);
        const QPoint button = TitleBar::ButtonRect(TitleBar::Button::kClose, bar->width()).center();
        QTest::mouseClick(shown.Handle(), Qt::LeftButton, {},
                          bar->mapTo(shown.window.get(), button));
    }
    QCOMPARE(shown.unloaded, 1);
    QVERIFY(!shown.window->isVisible());
    QCOMPARE(ToQt(shown.platform.events), ToQt({"close"}));
    // A second close, by any path, neither closes again nor unloads again.
    shown.window->close();
    QCOMPARE(shown.unloaded, 1);
    QCOMPARE(shown.platform.closeCalls, 1);
}

void MainWindowTest::closeDuringASong() {
    ShownWindow shown;
    QTest::mouseClick(qobject_cast<QPushButton*>(shown.window->Control("Command2")),
                      Qt::LeftButton);
    QVERIFY(!shown.window->Control("Command2")->isEnabled());
    // Step the song until its first notes have sounded.
    while (shown.platform.Messages().size() <= 6) {
        QVERIFY(shown.StepSong());
    }
    shown.platform.ClearRecord();
    shown.window->close();
    QCOMPARE(shown.unloaded, 1);
    QCOMPARE(ToQt(shown.platform.events), ToQt({"close"}));
    // The song has stopped: its timer no longer runs, so no step follows.
    QVERIFY(!shown.songTicks.IsStarted());
    QVERIFY(!shown.StepSong());
    QCOMPARE(ToQt(shown.platform.events), ToQt({"close"}));
}

void MainWindowTest::tickWaitsForTheBox() {
    // A song of note steps only, so every step that ran would show in the record.
    vornic::testing::TempDir data;
    for (const char* name : {"tdhao.txt", "genmidi.txt"}) {
        std::filesystem::copy_file(std::filesystem::path(VORNIC_DATA_DIR) / name,
                                   data.Path() / name);
    }
    std::string song;
    for (int step = 0; step < 200; ++step) {
        song += std::to_string(step % 20) + "\r\n";
    }
    data.Write("haap.txt", song + "End\r\n");
    // The window's own modal box, closed by the test once a song step has fallen due under it.
    ShownWindow shown(false, data.Path());
    QTest::mouseClick(qobject_cast<QPushButton*>(shown.window->Control("Command2")),
                      Qt::LeftButton);
    for (int step = 0; step < 2; ++step) {
        QVERIFY(shown.StepSong());
    }
    QVERIFY(shown.platform.Messages().size() > 6);

    std::size_t eventsWhenBoxOpened = 0;
    std::size_t eventsWhenBoxClosed = 0;
    bool tickedUnderTheBox = false;
    int boxes = 0;
    QString title;
    bool hasIcon = true;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        ++boxes;
        title = box->windowTitle();
        hasIcon = box->icon() != QMessageBox::NoIcon;
        eventsWhenBoxOpened = shown.platform.events.size();
        // The next song step falls due while the box is open; it may not run inside it.
        shown.platform.sendResult = 0;
        tickedUnderTheBox = shown.StepSong();
        eventsWhenBoxClosed = shown.platform.events.size();
        box->accept();
    });
    closer.start();

    // A typed note that the device refuses raises the box in the middle of the song.
    shown.platform.sendResult = vornic::midiout::RecordingPlatform::kInvalidHandle;
    const std::size_t before = shown.platform.events.size();
    QTest::keyClick(shown.Handle(), Qt::Key_5);
    QCOMPARE(boxes, 1);
    QVERIFY(tickedUnderTheBox);
    QCOMPARE(eventsWhenBoxOpened, before + 1);  // the refused note-off
    QCOMPARE(eventsWhenBoxClosed, eventsWhenBoxOpened);
    QCOMPARE(title, QApplication::applicationDisplayName());
    QVERIFY(!hasIcon);
    // After the box the key's handler ends with its note-on (key 24 at the song's
    // transposition of 32); only then is the waiting tick taken, once: one step, two strikes.
    QVERIFY(RunQueuedCalls());
    QCOMPARE(shown.platform.events.size(), eventsWhenBoxClosed + 5);
    QCOMPARE(QString::fromStdString(shown.platform.events[eventsWhenBoxClosed]),
             QString("90 38 3F"));
    // The song goes on.
    QVERIFY(shown.StepSong());
    QCOMPARE(shown.platform.events.size(), eventsWhenBoxClosed + 9);
    QCOMPARE(boxes, 1);
    shown.window->close();
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
