#pragma once

// What the main window's tests start from: a program folder holding a fresh
// archive and dictionaries database (made from the project's scripts) and the
// archive.ini that names them, the settings store cleared; then the program
// core started on that folder and a login answered through the scripted
// interaction service.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <memory>

class TMainForm;

class ArchiveFixture {
public:
    // Clears the settings store, makes both databases, runs `archiveRows` (SQL
    // in UTF-8) on the archive and writes archive.ini, with `iniExtra` after
    // its [Main] section. False, the reason recorded as a test failure, when
    // anything could not be made.
    bool create(std::initializer_list<const char*> archiveRows = {}, const QString& iniExtra = QString());
    // Drops the databases (the program folder stays for the test case).
    void reset();

    TempDatabase& archive() { return *m_archive; }
    TempDatabase& sprav() { return *m_sprav; }
    // A path in the program folder.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Starts the core on the program folder with `arguments` and answers the
    // next login window as `user`.
    void prepareLogin(ScriptedInteraction& ui, const QStringList& arguments = {},
                      const QString& user = QStringLiteral("ARCHOP"),
                      const QString& password = QStringLiteral("fadqeo"));

    // prepareLogin, then a main window started (`before` called on it first, to
    // set its clock, say); null when it did not start.
    std::unique_ptr<TMainForm> startMainForm(ScriptedInteraction& ui, const QStringList& arguments = {},
                                             const std::function<void(TMainForm&)>& before = {},
                                             const QString& user = QStringLiteral("ARCHOP"),
                                             const QString& password = QStringLiteral("fadqeo"));

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
};
