/*
 * Tests TScrnFrm, a full-screen saver started over a window: Start must cover that window's
 * screen, put a blank override cursor on top and run a 550 ms tick timer, and anything that wakes
 * it must hide it and give back the cursor, the timer and input to the window behind. Each test
 * gets a fresh Behind window and saver from init, and cleanup destroys them and removes any
 * override cursors left over. Drawing tests seed the saver's random generator and replay the same
 * draws through seededDisk to know where each disk lands. The disk counter read through DiskCount
 * is kept for the whole process, so the counting tests first bring it to a known value.
 */
#include "TestMain.h"

#include "ui/controls/ScrnFrm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Where the pointer rests when the saver starts.
const QPoint kRest(300, 200);

// The window the saver is shown over, with a key handler and three
// commands: Ins for this window, Alt+X and F1 for the whole program.
class Behind : public QWidget {
public:
    // Counts of key presses and clicks that reach this widget, and of its commands that fired.
    int keys = 0;
    int clicks = 0;
    int commands = 0;

    Behind() {
        // Strong focus lets the window take keyboard focus, so keys reach keyPressEvent once the
        // saver is gone.
        setFocusPolicy(Qt::StrongFocus);
        addCommand(Qt::Key_Insert, Qt::WindowShortcut);
        addCommand(QKeySequence(Qt::ALT | Qt::Key_X), Qt::ApplicationShortcut);
        addCommand(Qt::Key_F1, Qt::ApplicationShortcut);
        // Not at the screen's origin, so that a window's own coordinates
        // differ from the screen's.
        setGeometry(120, 80, 400, 300);
    }

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }

private:
    // Each command only bumps the counter, so a test can tell whether a shortcut fired.
    void addCommand(const QKeySequence& key, Qt::ShortcutContext context) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(context);
        connect(action, &QAction::triggered, this, [this] { ++commands; });
        addAction(action);
    }
};

// The disk a tick draws after TScrnFrm::SeedRandom(seed) on a window of the given size.
struct Disk {
    int x, y, d;
    QColor base;
    // The disk is centred on (x, y): for x = 100 and d = 80 the box starts at 60 and is 80 wide.
    QRect bounds() const { return QRect(x - d / 2, y - d / 2, d, d); }
    // Each shade adds 8 per step to every channel; with base channels below 128, shade 15 adds
    // 120, so 127 becomes 247 and stays within range.
    QColor shade(int i) const {
        return QColor(base.red() + 8 * i, base.green() + 8 * i, base.blue() + 8 * i);
    }
};

// Takes the same draws, in the same order, that the saver's tick is expected to make: centre
// inside the window, diameter from 75 to 124, then red, green and blue each from 0 to 127.
Disk seededDisk(quint32 seed, QSize size) {
    QRandomGenerator random(seed);
    Disk disk;
    disk.x = random.bounded(size.width());
    disk.y = random.bounded(size.height());
    disk.d = 75 + random.bounded(50);
    const int r = random.bounded(128);
    const int g = random.bounded(128);
    const int b = random.bounded(128);
    disk.base = QColor(r, g, b);
    return disk;
}

// Samples every second pixel in each direction and reports any pixel other than black outside the
// area; an empty QRect contains nothing, so the whole image is searched.
bool hasColourOutside(const QImage& image, const QRect& area) {
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (!area.contains(x, y) && image.pixel(x, y) != qRgb(0, 0, 0))
                return true;
        }
    }
    return false;
}

// The tick timer is reached by its object name.
QTimer* tickTimer(const TScrnFrm& saver) {
    return saver.findChild<QTimer*>(QStringLiteral("tmrTick"));
}

void moveCursorTo(const QPoint& at) {
    QCursor::setPos(at);
    // Processing events lets the pointer move be delivered before the test goes on.
    QCoreApplication::processEvents();
}

} // namespace

class TestScrnFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void wakesOrStaysOn_data();
    void wakesOrStaysOn();
    void wakingKeyRunsNothing_data();
    void wakingKeyRunsNothing();
    void startedByItsKeyStaysOn();
    void destroyedWhileRunningGivesEverythingBack();

    void seededDiskIsShadedTowardItsCentre_data();
    void seededDiskIsShadedTowardItsCentre();
    void clearedBeforeDisk52AndEvery51After();
    void counterKeptBetweenShowings();

private:
    bool startSaver();
    // The saver is hidden and has given back the pointer, the timer and the application's events.
    void verifyAllGivenBack();

    std::unique_ptr<Behind> m_behind;
    std::unique_ptr<TScrnFrm> m_saver;
};

void TestScrnFrm::init() {
    m_behind = std::make_unique<Behind>();
    m_behind->show();
    m_behind->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_behind.get()));
    m_saver = std::make_unique<TScrnFrm>(m_behind.get());
}

void TestScrnFrm::cleanup() {
    m_saver.reset();
    m_behind.reset();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// Starts the saver with the pointer resting at kRest, so later moves are measured from there; it
// returns false instead of using QVERIFY so that the caller's QVERIFY ends the test itself.
bool TestScrnFrm::startSaver() {
    moveCursorTo(kRest);
    m_saver->Start();
    if (!QTest::qWaitForWindowActive(m_saver.get()))
        return false;
    return m_saver->IsRunning() && m_saver->geometry() == m_behind->screen()->geometry() &&
           QGuiApplication::overrideCursor() &&
           QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor && tickTimer(*m_saver)->isActive() &&
           tickTimer(*m_saver)->interval() == 550;
}

void TestScrnFrm::verifyAllGivenBack() {
    QVERIFY(!m_saver->IsRunning());
    QVERIFY(!m_saver->isVisible());
    QVERIFY(!tickTimer(*m_saver)->isActive());
    QVERIFY(!QGuiApplication::overrideCursor());
    // Input flows again: the window behind gets its keys and clicks.
    QVERIFY(QTest::qWaitForWindowActive(m_behind.get()));
    // One key and one click must reach the window behind, each counted exactly once.
    const int keys = m_behind->keys;
    const int clicks = m_behind->clicks;
    QTest::keyClick(m_behind->windowHandle(), Qt::Key_A);
    QTest::mouseClick(m_behind->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(m_behind->keys, keys + 1);
    QCOMPARE(m_behind->clicks, clicks + 1);
}

// The inputs and activation changes that may reach a running saver.
enum class Happening {
    Move,
    Click,
    Key,
    ModifierAlone,
    OtherWindowActive,
    ProgramDeactivated,
    ProgramInactive
};
Q_DECLARE_METATYPE(Happening)

void TestScrnFrm::wakesOrStaysOn_data() {
    QTest::addColumn<Happening>("happening");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("wakes");

    // Movement is judged per axis: up to 5 pixels either way keeps the saver on, even diagonally
    // (-5, -5), whose straight distance is about 7; 6 pixels on one axis wakes it.
    QTest::newRow("5 pixels right") << Happening::Move << QPoint(5, 0) << false;
    QTest::newRow("5 pixels up and left") << Happening::Move << QPoint(-5, -5) << false;
    QTest::newRow("6 pixels left") << Happening::Move << QPoint(-6, 0) << true;
    QTest::newRow("6 pixels down") << Happening::Move << QPoint(0, 6) << true;
    // Clicks where the pointer rests do not wake the saver; keys, a lone modifier and any loss of
    // activation do.
    QTest::newRow("click without moving") << Happening::Click << QPoint() << false;
    QTest::newRow("key") << Happening::Key << QPoint() << true;
    QTest::newRow("Shift alone") << Happening::ModifierAlone << QPoint() << true;
    QTest::newRow("another window of the program") << Happening::OtherWindowActive << QPoint() << true;
    QTest::newRow("program deactivated") << Happening::ProgramDeactivated << QPoint() << true;
    QTest::newRow("program inactive") << Happening::ProgramInactive << QPoint() << true;
}

void TestScrnFrm::wakesOrStaysOn() {
    QFETCH(Happening, happening);
    QFETCH(QPoint, offset);
    QFETCH(bool, wakes);
    QVERIFY(startSaver());
    QWindow* window = m_saver->windowHandle();
    // The resting point in the saver's own coordinates, so the clicks below happen without moving
    // the pointer.
    const QPoint rest = window->mapFromGlobal(kRest);

    switch (happening) {
    case Happening::Move:
        moveCursorTo(kRest + offset);
        break;
    case Happening::Click:
        QTest::mouseClick(window, Qt::LeftButton, {}, rest);
        QTest::mouseDClick(window, Qt::LeftButton, {}, rest);
        break;
    case Happening::Key:
        QTest::keyClick(window, Qt::Key_Space);
        break;
    case Happening::ModifierAlone:
        QTest::keyPress(window, Qt::Key_Shift);
        QVERIFY2(m_saver->IsRunning(), "a modifier wakes the saver when it is let go, not before");
        QTest::keyRelease(window, Qt::Key_Shift);
        break;
    case Happening::OtherWindowActive:
        m_behind->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_behind.get()));
        break;
    case Happening::ProgramDeactivated: {
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        break;
    }
    case Happening::ProgramInactive: {
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QApplication::sendEvent(qApp, &inactive);
        break;
    }
    }
    QCoreApplication::processEvents();

    QCOMPARE(m_saver->IsRunning(), !wakes);
    QCOMPARE(m_saver->isVisible(), !wakes);
    // Whatever reached the saver reached nothing behind it.
    QCOMPARE(m_behind->keys, 0);
    QCOMPARE(m_behind->clicks, 0);
    if (!wakes) {
        QVERIFY(tickTimer(*m_saver)->isActive());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        // A saver that stayed on is stopped here, so the same checks of what was given back apply
        // to every row.
        m_saver->Stop();
    }
    verifyAllGivenBack();
}

// Each of the three commands is sent both to the saver and straight to the window behind; in
// either case the key that wakes the saver must run nothing.
void TestScrnFrm::wakingKeyRunsNothing_data() {
    QTest::addColumn<bool>("toSaver");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // The saver is active and gets the keys; a key may still be routed to the
    // window behind (a program-wide shortcut, a window manager that keeps the
    // focus there).
    for (bool toSaver : {true, false}) {
        const char* target = toSaver ? "to the saver" : "to the window behind";
        QTest::addRow("Ins %s", target) << toSaver << int(Qt::Key_Insert) << Qt::KeyboardModifiers();
        QTest::addRow("Alt+X %s", target)
            << toSaver << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::addRow("F1 %s", target) << toSaver << int(Qt::Key_F1) << Qt::KeyboardModifiers();
    }
}

// The waking key must be swallowed: no command fires and no key reaches the window behind, while
// sending the same key again once the saver is gone fires its command exactly once.
void TestScrnFrm::wakingKeyRunsNothing() {
    QFETCH(bool, toSaver);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QVERIFY(startSaver());

    QWindow* target = toSaver ? m_saver->windowHandle() : m_behind->windowHandle();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();

    QVERIFY(!m_saver->IsRunning());
    QCOMPARE(m_behind->keys, 0);
    QCOMPARE(m_behind->commands, 0);

    // The same key once the saver is gone does run its command.
    QVERIFY(QTest::qWaitForWindowActive(m_behind.get()));
    QTest::keyClick(m_behind->windowHandle(), Qt::Key(key), modifiers);
    QCOMPARE(m_behind->commands, 1);
}

// Start is triggered by an F12 shortcut of the window behind, and the saver must not mistake that
// key's release or its own activation, arriving after it is shown, for a wake-up.
void TestScrnFrm::startedByItsKeyStaysOn() {
    // As the main window starts it: F12 is pressed in the window behind; the
    // saver's activation and the key's release come after it is shown.
    auto* start = new QAction(m_behind.get());
    start->setShortcut(Qt::Key_F12);
    connect(start, &QAction::triggered, m_saver.get(), &TScrnFrm::Start);
    m_behind->addAction(start);
    moveCursorTo(kRest);

    QTest::keyClick(m_behind->windowHandle(), Qt::Key_F12);
    QVERIFY(QTest::qWaitForWindowActive(m_saver.get()));
    // The short wait lets those later events arrive before the checks.
    QTest::qWait(50);
    QVERIFY(m_saver->IsRunning());
    QVERIFY(m_saver->isVisible());
}

// The saver is started twice over a busy cursor set by someone else and destroyed while running;
// afterwards only the busy cursor may remain, and the commands of the window behind work again.
void TestScrnFrm::destroyedWhileRunningGivesEverythingBack() {
    // Somebody else's busy cursor under the saver's blank one.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QVERIFY(startSaver());
    m_saver->Start();
    m_saver.reset();

    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());

    m_behind->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_behind.get()));
    QTest::keyClick(m_behind->windowHandle(), Qt::Key_Insert);
    QCOMPARE(m_behind->commands, 1);
}

void TestScrnFrm::seededDiskIsShadedTowardItsCentre_data() {
    QTest::addColumn<quint32>("seed");
    QTest::newRow("1") << 1u;
    QTest::newRow("77") << 77u;
    QTest::newRow("20240601") << 20240601u;
}

// Draws one seeded disk and checks its colours: the centre pixel has the lightest shade, 15, and
// walking a radius meets all sixteen shades in order.
void TestScrnFrm::seededDiskIsShadedTowardItsCentre() {
    QFETCH(quint32, seed);
    QVERIFY(startSaver());
    const Disk disk = seededDisk(seed, m_saver->size());
    TScrnFrm::SeedRandom(seed);
    m_saver->Tick();
    const QImage image = m_saver->grab().toImage();
    QCOMPARE(image.size(), m_saver->size());

    QCOMPARE(image.pixelColor(disk.x, disk.y), disk.shade(15));

    // Along the vertical radius from just inside the rim to the centre the
    // sixteen shades follow one another, lightest in the middle, shade i
    // beginning (i * (d / 16)) / 2 pixels in (give or take the pixel the
    // edge of an ellipse falls on). Walked from the top, or from the bottom
    // when the top lies outside the window.
    const QRect bounds = disk.bounds();
    // The disk's centre always lies inside the window, but its top may not; then the walk starts
    // from the bottom rim.
    const bool fromTop = bounds.top() >= 0;
    QVERIFY(fromTop || bounds.bottom() < image.height());
    const int rim = fromTop ? bounds.top() : bounds.bottom();
    const int step = fromTop ? 1 : -1;
    QList<QColor> seen;
    QList<int> depths;
    // The walk goes from the pixel after the rim up to and including the centre, recording each
    // new colour and how far in it began.
    for (int y = rim + step; y != disk.y + step; y += step) {
        const QColor colour = image.pixelColor(disk.x, y);
        if (seen.isEmpty() || seen.last() != colour) {
            seen << colour;
            depths << (y - rim) * step;
        }
    }
    QList<QColor> shades;
    for (int i = 0; i < 16; ++i)
        shades << disk.shade(i);
    QCOMPARE(seen, shades);
    for (int i = 1; i < 16; ++i) {
        // For d = 80, each step is 80 / 16 = 5, so shade 3 should begin (3 * 5) / 2 = 7 pixels in,
        // within one pixel.
        const int inset = (i * (disk.d / 16)) / 2;
        QVERIFY2(
            qAbs(depths[i] - inset) <= 1,
            qPrintable(
                QStringLiteral("shade %1 begins %2 pixels in, not %3").arg(i).arg(depths[i]).arg(inset)));
    }
}

// After 51 disks, the next tick clears the screen before drawing, restarting the count at 1, so
// nothing shows outside the new disk; the check is done twice, 51 disks apart.
void TestScrnFrm::clearedBeforeDisk52AndEvery51After() {
    QVERIFY(startSaver());
    // The counter belongs to the process; bring it to 51 disks drawn.
    while (TScrnFrm::DiskCount() < 51)
        m_saver->Tick();

    for (int round = 0; round < 2; ++round) {
        QCOMPARE(TScrnFrm::DiskCount(), 51);
        const quint32 seed = 5 + round;
        const Disk next = seededDisk(seed, m_saver->size());
        // Before that tick, earlier disks still show outside where the next one will fall.
        QVERIFY(hasColourOutside(m_saver->grab().toImage(), next.bounds()));

        TScrnFrm::SeedRandom(seed);
        m_saver->Tick();
        QCOMPARE(TScrnFrm::DiskCount(), 1);
        QVERIFY(!hasColourOutside(m_saver->grab().toImage(), next.bounds()));

        // Fifty more ticks bring the counter back to 51 for the second round.
        for (int disk = 2; disk <= 51; ++disk)
            m_saver->Tick();
    }
}

// The counter survives stopping and starting again, while the new showing begins on a black screen
// until its first tick draws disk 31.
void TestScrnFrm::counterKeptBetweenShowings() {
    QVERIFY(startSaver());
    // The loop always ends: the count wraps from 51 back to 1, so from 40 it goes 41 to 51 and
    // then 1 to 30.
    while (TScrnFrm::DiskCount() != 30)
        m_saver->Tick();
    m_saver->Stop();
    verifyAllGivenBack();

    QVERIFY(startSaver());
    QCOMPARE(TScrnFrm::DiskCount(), 30);
    QVERIFY(!hasColourOutside(m_saver->grab().toImage(), QRect()));
    m_saver->Tick();
    QCOMPARE(TScrnFrm::DiskCount(), 31);
    QVERIFY(hasColourOutside(m_saver->grab().toImage(), QRect()));
}

ARCHIVE_TEST_MAIN(TestScrnFrm)
#include "tst_scrnfrm.moc"
