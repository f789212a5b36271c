/*
 * Builds a throwaway program folder for main-window tests and starts the program on it. create
 * makes both databases from the project's SQL scripts, adds the caller's rows and writes an
 * archive.ini that names them. prepareLogin initialises the core and scripts the login answer, and
 * startMainForm then opens a main window.
 */
#include "ArchiveFixture.h"

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "app/RegistrySettings.h"
#include "ui/main/MainForm.h"

#include <QDialog>
#include <QFile>
#include <QtTest>

bool ArchiveFixture::create(std::initializer_list<const char*> archiveRows, const QString& iniExtra) {
    // QVERIFY returns from the function it appears in, which must return void; the lambda gives it
    // one, so create can still report a bool.
    [&]() {
        QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString()));
        TRegistrySettings::OpenStore()->clear();
        m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
        m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
        QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
        QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
        m_archive->runScriptFile(QStringLiteral("archive.sql"));
        m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
        // The caller's rows run after the scripts, so they can use the tables those create.
        for (const char* sql : archiveRows)
            m_archive->exec(QString::fromUtf8(sql));
        QFile ini(m_dir.filePath(QStringLiteral("archive.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n%3")
                      .arg(m_archive->path(), m_sprav->path(), iniExtra)
                      .toUtf8());
    }();
    // Also false when the current test had already failed before create was called.
    return !QTest::currentTestFailed();
}

void ArchiveFixture::reset() {
    m_archive.reset();
    m_sprav.reset();
}

void ArchiveFixture::prepareLogin(ScriptedInteraction& ui, const QStringList& arguments, const QString& user,
                                  const QString& password) {
    TArchiveCore::Instance().Initialize(m_dir.filePath(QStringLiteral("archive")), arguments);
    ui.expectDialog([user, password](QDialog& dialog) {
        // dynamic_cast on a reference throws std::bad_cast if the next dialog is not the login
        // form.
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        login.SetUserName(user);
        login.SetPassword(password);
        return int(QDialog::Accepted);
    });
}

std::unique_ptr<TMainForm> ArchiveFixture::startMainForm(ScriptedInteraction& ui,
                                                         const QStringList& arguments,
                                                         const std::function<void(TMainForm&)>& before,
                                                         const QString& user, const QString& password) {
    prepareLogin(ui, arguments, user, password);
    auto form = std::make_unique<TMainForm>();
    if (before)
        before(*form);
    // Only a Startup result of -1 counts as started; for any other value the form is destroyed and
    // null is returned.
    if (form->Startup() != -1)
        return nullptr;
    return form;
}
