/*
 * Builds the About dialog in code: an icon panel beside the name and version labels, with a
 * centred OK button below. The dialog is fixed to its layout's size and is moved to the centre of
 * the primary screen each time it is shown. ShowAbout creates the box on the stack and passes it
 * to the interaction service, so the box exists only for that call.
 */
#include "ui/dialogs/AboutBox.h"

#include "desktop/Interaction.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("  О Программе"));

    auto* iconPanel = new QFrame(this);
    iconPanel->setFrameShape(QFrame::Panel);
    iconPanel->setFrameShadow(QFrame::Sunken);
    ProgramIcon = new QLabel(iconPanel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    QIcon icon = QApplication::windowIcon();
    // Falls back to the style's desktop icon when the application has no window icon.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DesktopIcon);
    ProgramIcon->setPixmap(icon.pixmap(32, 32));
    (new QVBoxLayout(iconPanel))->addWidget(ProgramIcon);

    ProductName = new QLabel(QStringLiteral("Тессарон"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif);
    serif.setPointSize(18);
    serif.setBold(true);
    ProductName->setFont(serif);
    QPalette maroon = ProductName->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    ProductName->setPalette(maroon);
    Version = new QLabel(QStringLiteral("Версия 2.2.14"), this);
    Version->setObjectName(QStringLiteral("Version"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(iconPanel, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // SetFixedSize sets the dialog to its layout's size hint and stops the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showEvent(QShowEvent* event) {
    // The dialog is moved before the base showEvent runs. Example: an available area of 1920 by
    // 1040 at the origin has its centre at (959, 519); a 300 by 120 dialog has its centre at (149,
    // 59), so it moves to (810, 460). With no primary screen the position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void ShowAbout(QWidget* parent) {
    // A stack object: execDialog must have finished with it before this function returns.
    TAboutBox box(parent);
    platform::interaction().execDialog(&box);
}
