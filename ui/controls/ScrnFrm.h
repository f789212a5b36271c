#pragma once

// The screen saver: a black window without border over a whole screen on
// which shaded disks slowly pile up until the user comes back.
//
// The main window makes one saver and keeps it for the program's life;
// Start() shows it. While it runs:
//  - the mouse pointer is hidden (an override cursor, Qt::BlankCursor);
//  - every 550 ms the timer `tmrTick` draws one more disk (Tick());
//  - an event filter on the application sees every event first. It wakes
//    the saver (hides it) on
//      * a mouse move whose global position is more than 5 pixels away,
//        in x or in y, from where the pointer was at Start();
//      * a key press: any key but a modifier at once, a modifier alone
//        (Shift, Ctrl, Alt, Meta, AltGr) when it is let go, so that a
//        chord such as Alt+X or Ctrl+Ins wakes the saver with its last key
//        and nothing of it is left to run afterwards;
//      * the saver or the whole program losing activation (another window
//        or another program becomes active); its own activation never;
//    and it swallows the keyboard, mouse, wheel, tablet and touch input it
//    sees meanwhile, the waking event included: shortcuts and commands of
//    other windows never see a key that reaches the saver. Clicks without
//    movement and the wheel do not wake it.
// On waking the timer stops, the filter goes and the pointer comes back,
// each exactly once; the window it was shown over is made active again if
// the saver was the active one. Destroying a running saver does the same
// (without activating anything).
//
// Drawing. The disks go into an image the size of the window, which
// paintEvent shows; every showing starts on black. The disk counter is
// shared by the whole process and kept between showings: a tick that finds
// more than 50 disks drawn clears the image (black) and starts counting
// again, so the window is cleared before the 52nd disk and then before
// every 51st. Each tick takes, in this order,
// from one process-wide QRandomGenerator:
//   x = bounded(width), y = bounded(height), d = 75 + bounded(50),
//   r = bounded(128), g = bounded(128), b = bounded(128)
// and draws a disk of diameter d whose bounding square has its top-left
// corner at (x - d / 2, y - d / 2): sixteen filled ellipses without outline,
// ellipse i (0..15) inset by (i * (d / 16)) / 2 on every side and coloured
// (r + 8i, g + 8i, b + 8i), each painted over the previous one, so the disk
// is (r, g, b) at its rim and lighter toward the centre. Integer division
// throughout. SeedRandom() makes the sequence repeatable.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QTimer;

class TScrnFrm : public QWidget {
    Q_OBJECT

public:
    // `over`: the window whose screen the saver covers (the primary screen
    // when there is none). It is not the saver's parent: the saver is a
    // top-level window of its own.
    explicit TScrnFrm(QWidget* over = nullptr);
    ~TScrnFrm() override;

    // Shows the saver over the whole screen, on top of every window, and
    // makes it active. Nothing when it runs already.
    void Start();
    // Hides it as a wake event does. Nothing when it is not running.
    void Stop();
    // From Start() until it wakes.
    bool IsRunning() const { return m_running; }

    // One step of the drawing, as the timer does it every 550 ms.
    void Tick();

    // Disks drawn since the image was last cleared, over all showings and
    // all savers of the process (0 .. 51).
    static int DiskCount();
    // Reseeds the process-wide random source of the drawing.
    static void SeedRandom(quint32 seed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Remembers the pointer, blackens the image, starts the timer,
    // installs the filter, hides the pointer.
    void Begin();
    // Undoes Begin(); nothing when it is not running.
    void End();
    // Gives the image the window's size, keeping what is drawn.
    void FitImage();

    QPointer<QWidget> m_over;
    QTimer* tmrTick;
    QImage m_image;
    QPoint m_cursorAtStart;
    bool m_running = false;
    // A modifier went down while running: its release wakes the saver.
    bool m_modifierDown = false;
};
