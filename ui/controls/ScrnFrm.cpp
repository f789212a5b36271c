/*
 * Runs the full-screen saver. Start picks a screen and shows the window, showEvent and hideEvent
 * call Begin and End, and an application-wide event filter calls Stop when the user returns. Begin
 * and End are guarded by m_running, so the timer, the filter and the override cursor are taken and
 * given back in pairs, whether the run ends through Stop, a hide or destruction. Tick draws into
 * m_image and paintEvent copies that image to the window; FitImage keeps the image the size of the
 * window. The disk counter and the random generator are file-level statics shared by every saver
 * in the process.
 */
#include "ui/controls/ScrnFrm.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kTickMs = 550;
// A move of this many pixels (in x or in y) is still no move.
constexpr int kStillPixels = 5;
// The image is cleared when a tick finds more disks than this.
constexpr int kDisksPerImage = 50;

// Shared by every TScrnFrm and never reset by Begin, so the pile carries over between showings.
int s_diskCount = 0;

QRandomGenerator& Random() {
    // Seeded once, on first use, from the global generator, so runs differ unless SeedRandom
    // reseeds this same object.
    static QRandomGenerator generator(QRandomGenerator::global()->generate());
    return generator;
}

void DrawDisk(QImage& image, int x0, int y0, int d, int r, int g, int b) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 16; ++i) {
        // Example for d = 100: d / 16 is 6, so ellipse i is inset 3i; ellipse 15 is inset 45 and
        // 10 pixels across. Since Tick keeps r, g and b below 128, the brightest channel is at
        // most 127 + 120 = 247, and the 255 cap never applies to Tick's disks.
        const int inset = (i * (d / 16)) / 2;
        painter.setBrush(
            QColor(std::min(r + 8 * i, 255), std::min(g + 8 * i, 255), std::min(b + 8 * i, 255)));
        painter.drawEllipse(QRectF(x0 + inset, y0 + inset, d - 2 * inset, d - 2 * inset));
    }
}

// Keys counted as modifiers: pressing one alone does not wake the saver, but m_modifierDown makes
// its release wake it.
bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

TScrnFrm::TScrnFrm(QWidget* over)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_over(over)
    , tmrTick(new QTimer(this)) {
    setObjectName(QStringLiteral("ScrnFrm"));
    setWindowTitle(QStringLiteral("ScrnFrm"));
    // paintEvent fills every rectangle it is given, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Tracking makes moves without a button pressed produce MouseMove events.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    tmrTick->setObjectName(QStringLiteral("tmrTick"));
    tmrTick->setInterval(kTickMs);
    connect(tmrTick, &QTimer::timeout, this, &TScrnFrm::Tick);
}

TScrnFrm::~TScrnFrm() {
    // A running saver gives back its filter, timer and override cursor; End neither hides the
    // window nor activates anything.
    End();
}

int TScrnFrm::DiskCount() {
    return s_diskCount;
}

void TScrnFrm::SeedRandom(quint32 seed) {
    Random().seed(seed);
}

void TScrnFrm::Start() {
    if (m_running)
        return;
    // m_over is a QPointer, so a destroyed window reads as null and the primary screen is used.
    QScreen* screen = m_over ? m_over->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    // A window that is already visible gets no new showEvent, so Begin is called directly;
    // otherwise the showEvent from showFullScreen calls it.
    if (isVisible()) {
        Begin();
        raise();
    } else {
        showFullScreen(); // begins in showEvent
    }
    activateWindow();
}

void TScrnFrm::Stop() {
    if (!m_running)
        return;
    // Read before End and hide, because hiding changes which window is active.
    const bool wasActive = isActiveWindow();
    End();
    hide();
    // Only when the saver itself was active, so a wake caused by another program taking focus does
    // not pull this window forward.
    if (wasActive && m_over && m_over->isVisible())
        m_over->activateWindow();
}

void TScrnFrm::Begin() {
    if (m_running)
        return;
    m_running = true;
    m_modifierDown = false;
    // The reference point for the 5-pixel test is taken when running begins.
    m_cursorAtStart = QCursor::pos();
    // Every showing starts on black; the disk count goes on.
    FitImage();
    m_image.fill(Qt::black);
    tmrTick->start(kTickMs);
    // A filter on qApp sees events for every object before they reach that object.
    qApp->installEventFilter(this);
    // Pushed once here and popped once in End; m_running keeps the two in step.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void TScrnFrm::End() {
    if (!m_running)
        return;
    m_running = false;
    qApp->removeEventFilter(this);
    tmrTick->stop();
    QGuiApplication::restoreOverrideCursor();
}

void TScrnFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows made by the program run Begin; spontaneous shows come from the window system.
    if (!event->spontaneous())
        Begin();
}

void TScrnFrm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // After Stop, End has already run, so this call returns at once.
    if (!event->spontaneous())
        End();
}

void TScrnFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitImage();
}

void TScrnFrm::FitImage() {
    // A size change makes a new black image with the old drawing copied to its top-left corner,
    // cropped when the window shrinks.
    if (m_image.size() == size())
        return;
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!m_image.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, m_image);
    }
    m_image = image;
}

void TScrnFrm::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Any part that the image does not cover is painted black.
    if (m_image.size() == size())
        painter.drawImage(event->rect(), m_image, event->rect());
    else
        painter.fillRect(event->rect(), Qt::black);
}

void TScrnFrm::Tick() {
    FitImage();
    // The check comes before the increment, so the counter runs from 1 to 51: when the count is 51
    // the next tick clears the image, resets the count and draws disk 1.
    if (s_diskCount > kDisksPerImage) {
        m_image.fill(Qt::black);
        s_diskCount = 0;
    }
    ++s_diskCount;

    QRandomGenerator& random = Random();
    // bounded needs a positive bound; for a window of width or height 0 the bound is 1, so x or y
    // is 0.
    const int x = random.bounded(std::max(width(), 1));
    const int y = random.bounded(std::max(height(), 1));
    // The diameter is 75 to 124.
    const int d = 75 + random.bounded(50);
    const int r = random.bounded(128);
    const int g = random.bounded(128);
    const int b = random.bounded(128);
    // The random values are drawn even when nothing is painted, so the sequence advances the same
    // way for an empty window.
    if (!m_image.isNull())
        DrawDisk(m_image, x - d / 2, y - d / 2, d, r, g, b);
    update();
}

bool TScrnFrm::eventFilter(QObject* watched, QEvent* event) {
    // Events that reach the filter after running has ended pass through untouched.
    if (!m_running)
        return false;
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // Only the saver's own deactivation counts; other windows losing activation are ignored
        // here.
        if (watched == this)
            Stop();
        return false;
    case QEvent::ApplicationDeactivate:
        Stop();
        return false;
    case QEvent::ApplicationStateChange:
        // Any state other than active wakes the saver.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            Stop();
        return false;

    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Example: from (100, 100), a move to (105, 104) stays asleep and a move to (106, 100)
        // wakes it.
        if (std::abs(at.x() - m_cursorAtStart.x()) > kStillPixels ||
            std::abs(at.y() - m_cursorAtStart.y()) > kStillPixels)
            Stop();
        // The move is swallowed even when it wakes the saver.
        return true;
    }
    case QEvent::KeyPress:
        if (IsModifierKey(static_cast<QKeyEvent*>(event)->key()))
            m_modifierDown = true;
        else
            Stop();
        return true;
    case QEvent::KeyRelease:
        // A modifier held before Begin and released afterwards is swallowed without waking, since
        // m_modifierDown starts false.
        if (m_modifierDown && IsModifierKey(static_cast<QKeyEvent*>(event)->key()))
            Stop();
        return true;
    case QEvent::ShortcutOverride:
        // Accepted: the key is not a shortcut and comes as a key press.
        event->accept();
        return true;

    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Swallowed without waking, so clicks, the wheel, touch and tablet input never reach other
        // windows while the saver runs.
        return true;
    default:
        return false;
    }
}
