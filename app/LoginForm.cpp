/*
 * Shows a modal login dialog with a user-name field and a masked password field, OK accepting and
 * Cancel rejecting it. The caller can fill both fields through the setters before showing it and
 * reads them back after it closes. Each time it is shown, focus goes to the password when a user
 * name is already there, else to the user name.
 */
#include "app/LoginForm.h"

#include "app/ArchiveCore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLoginForm::TLoginForm(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Подключение к базе данных"));
    m_user = new QLineEdit(this);
    // QLineEdit cuts text longer than the limit, so a longer name given to SetUserName arrives
    // shortened.
    m_user->setMaxLength(TArchiveCore::MaxUserNameLength);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is pressed by Enter in either field.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Имя пользователя:"), this), 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль пользователя:"), this), 1, 0);
    grid->addWidget(m_password, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TLoginForm::UserName() const {
    return m_user->text();
}
void TLoginForm::SetUserName(const QString& name) {
    m_user->setText(name);
}
QString TLoginForm::Password() const {
    return m_password->text();
}
void TLoginForm::SetPassword(const QString& password) {
    m_password->setText(password);
}

void TLoginForm::showEvent(QShowEvent* event) {
    // The base handler runs first and focus is set afterwards, so the choice is made anew on every
    // show.
    QDialog::showEvent(event);
    if (!m_user->text().isEmpty())
        m_password->setFocus();
    else
        m_user->setFocus();
}
