/*
 * Parses the admin tool's command line and carries out its one command, create. That command
 * builds the archive and reference databases from schema scripts, can set up and fill a document
 * store, and writes the program's configuration file. run turns the arguments into a CreateOptions
 * value and maps the outcome to an exit code: 0 for success, help or version; 2 for command-line
 * mistakes; 1 for setup or database failures. create then does the work in a fixed order. Messages
 * go out through the optional output and error callbacks. If any step inside create throws, the
 * databases this run made are dropped before the error is passed on.
 */
#include "AdminCommand.h"

#include "ArchiveSetup.h"
#include "DemoArchive.h"
#include "DemoStore.h"

#include "app/CommandLine.h"
#include "app/ProgramFiles.h"
#include "db/Errors.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

using namespace platform::db;

namespace admin {

AdminCommand::AdminCommand(QString programDir)
    : m_programDir(std::move(programDir)) {}

// With no output callback set, the line is simply discarded, so a caller that wants silence leaves
// m_out empty.
void AdminCommand::say(const QString& line) const {
    if (m_out)
        m_out(line);
}

int AdminCommand::run(const QStringList& arguments) {
    // Sends the message to the error callback when one is set and returns the given code, so each
    // check can end with a single return fail(...).
    auto fail = [&](const QString& message, int code) {
        if (m_err)
            m_err(message);
        return code;
    };

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Администрирование архива: создание баз данных и демо-архива.\n"
                       "\n"
                       "Команды:\n"
                       "  create  Создать базу архива и базу справочников из схемы, записать файл\n"
                       "          конфигурации программы и, с --store или --dir, корень хранилища\n"
                       "          документов; с --demo заполнить демонстрационный архив."));
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Команда: create."),
                                 QStringLiteral("create"));
    const QCommandLineOption archive(QStringLiteral("archive"),
                                     QStringLiteral("База архива: файл или сервер:путь."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption sprav(QStringLiteral("sprav"),
                                   QStringLiteral("База справочников: файл или сервер:путь."),
                                   QStringLiteral("PATH"));
    const QCommandLineOption dir(
        QStringLiteral("dir"), QStringLiteral("Папка: DIR/archive.fdb, DIR/sprav.fdb и хранилище DIR/store."),
        QStringLiteral("DIR"));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Файл конфигурации программы. По умолчанию первый доступный для записи из: "
                       "archive.ini рядом с программой (кроме установленной в /usr), "
                       "$XDG_CONFIG_HOME/archive/archive.ini, archive/archive.ini в папках "
                       "$XDG_CONFIG_DIRS (/etc/xdg)."),
        QStringLiteral("FILE"));
    const QCommandLineOption store(QStringLiteral("store"), QStringLiteral("Корень хранилища документов."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption user(
        QStringLiteral("user"), QStringLiteral("Учётная запись (по умолчанию ARCHOP)."), QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Пароль учётной записи."),
                                      QStringLiteral("P"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Пересоздать существующие базы."));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Заполнить демонстрационный архив."));
    const QCommandLineOption notes(QStringLiteral("notes"),
                                   QStringLiteral("Размер демо-архива: число пояснительных записок."),
                                   QStringLiteral("N"));
    const QCommandLineOption noStore(QStringLiteral("no-store"),
                                     QStringLiteral("Не создавать файлы хранилища."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать справку."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию."));
    parser.addOptions(
        {archive, sprav, dir, config, store, user, password, force, demo, notes, noStore, help, version});

    if (!parser.parse(arguments))
        return fail(QStringLiteral("Ошибка в командной строке: %1").arg(parser.errorText()), 2);
    // Help and version are checked before the positional command, so --help or --version succeed
    // without naming create and return 0.
    if (parser.isSet(help)) {
        say(parser.helpText() +
            QStringLiteral(
                "\nПримеры:\n"
                "  Демонстрационный архив в папке demo (базы, хранилище и файл конфигурации):\n"
                "    archive-admin create --demo --dir demo --config demo/archive.ini\n"
                "  Базы на сервере Firebird, общий файл конфигурации рабочих мест:\n"
                "    archive-admin create --archive fbserver:/srv/archive/archive.fdb \\\n"
                "        --sprav fbserver:/srv/archive/sprav.fdb --user ARCHOP --password fadqeo \\\n"
                "        --store /srv/archive/store --config /etc/xdg/archive/archive.ini\n"
                "  Пересоздать существующие локальные базы:\n"
                "    archive-admin create --dir /srv/archive --force\n"));
        return 0;
    }
    if (parser.isSet(version)) {
        say(QStringLiteral("archive-admin ") + ProgramVersion());
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return fail(
            QStringLiteral("Не указана команда. Использование: archive-admin create --dir DIR [--demo]"), 2);
    if (positional.size() > 1)
        return fail(QStringLiteral("Лишние аргументы: %1").arg(positional.mid(1).join(u' ')), 2);
    if (positional[0] != QStringLiteral("create"))
        return fail(QStringLiteral("Неизвестная команда: %1. Доступна команда create.").arg(positional[0]),
                    2);

    // --dir fills all three paths first, and the single options applied after it override them one
    // by one. For example, --dir demo --sprav other.fdb gives demo/archive.fdb, other.fdb and
    // demo/store.
    CreateOptions o;
    if (parser.isSet(dir)) {
        const QDir d(parser.value(dir));
        o.archive = d.filePath(QStringLiteral("archive.fdb"));
        o.sprav = d.filePath(QStringLiteral("sprav.fdb"));
        o.store = d.filePath(QStringLiteral("store"));
    }
    if (parser.isSet(archive))
        o.archive = parser.value(archive);
    if (parser.isSet(sprav))
        o.sprav = parser.value(sprav);
    if (parser.isSet(store))
        o.store = parser.value(store);
    if (o.archive.isEmpty() || o.sprav.isEmpty())
        return fail(
            QStringLiteral("Не заданы базы данных: укажите --dir или оба параметра --archive и --sprav."), 2);
    // The check compares the two values as text, exactly as they were given.
    if (o.archive == o.sprav)
        return fail(QStringLiteral("База архива и база справочников должны быть разными."), 2);
    if (parser.isSet(config)) {
        o.config = parser.value(config);
    } else {
        // Without --config, the first writable candidate is used. An empty result means none of
        // them is writable, which is reported with every candidate listed and exit code 1 rather
        // than 2.
        o.config = programfiles::WritableConfigFile(m_programDir, QStringLiteral("archive"));
        if (o.config.isEmpty())
            return fail(QStringLiteral("Нет папки для файла конфигурации, доступной для записи: %1. "
                                       "Укажите файл параметром --config.")
                            .arg(programfiles::ConfigCandidates(m_programDir, QStringLiteral("archive"))
                                     .join(QStringLiteral(", "))),
                        1);
    }
    // Unset options give empty strings here, and those are passed on to connectParams unchanged.
    o.user = parser.value(user);
    o.password = parser.value(password);
    o.force = parser.isSet(force);
    // --notes on its own turns the demo on.
    o.demo = parser.isSet(demo) || parser.isSet(notes);
    if (parser.isSet(notes)) {
        bool ok = false;
        o.notes = parser.value(notes).toInt(&ok);
        // Values such as "0", "-3" or "12x" are rejected with code 2. When --notes is absent,
        // o.notes keeps its CreateOptions default, and create uses DemoArchive::kDefaultNotes for
        // any value that is not positive.
        if (!ok || o.notes <= 0)
            return fail(
                QStringLiteral("Число записок должно быть положительным целым: %1").arg(parser.value(notes)),
                2);
    }
    o.writeStore = !parser.isSet(noStore);

    // Only AdminError and database errors become exit code 1; any other exception leaves run
    // uncaught.
    try {
        create(o);
    } catch (const AdminError& e) {
        return fail(e.message(), 1);
    } catch (const platform::db::Error& e) {
        return fail(QStringLiteral("Ошибка базы данных: %1").arg(e.message()), 1);
    }
    return 0;
}

void AdminCommand::create(const CreateOptions& o) {
    const QString scripts = schemaScriptsDir(m_programDir);
    const ConnectParams archiveParams = connectParams(o.archive, o.user, o.password);
    const ConnectParams spravParams = connectParams(o.sprav, o.user, o.password);

    // Both are checked before either is made, so a refusal leaves nothing behind.
    for (const ConnectParams* p : {&archiveParams, &spravParams})
        if (!o.force && databaseExists(*p))
            throw AdminError(
                QStringLiteral("База данных %1 уже существует. Чтобы пересоздать её, укажите --force.")
                    .arg(p->database));

    // Store files are written only when a demo is requested, --no-store is absent and a store root
    // is known. The root is checked before any database exists, so a rejected root leaves nothing
    // behind.
    const bool demoStore = o.demo && o.writeStore && !o.store.isEmpty();
    if (demoStore)
        DemoStore::checkRoot(o.store, o.force);

    QElapsedTimer timer;
    timer.start();
    // A non-null handle marks a database that this run created, which is how cleanUp knows what it
    // may drop.
    std::unique_ptr<FbAttachment> archiveDb;
    std::unique_ptr<FbAttachment> spravDb;
    // A failure half-way removes what this run has made, so the command can
    // simply be repeated.
    auto cleanUp = [&]() {
        // Errors from dropDatabase are swallowed so that the original exception is the one
        // rethrown. reset runs whether the drop worked or not.
        for (auto* att : {&archiveDb, &spravDb}) {
            if (*att) {
                try {
                    (*att)->dropDatabase();
                } catch (const platform::db::Error&) {
                }
                att->reset();
            }
        }
    };
    try {
        say(QStringLiteral("Схема баз данных: %1").arg(QDir::toNativeSeparators(scripts)));
        // The archive database is made first. If creating the reference database then fails, only
        // archiveDb is set, and only it is dropped.
        archiveDb = createDatabase(archiveParams, QDir(scripts).filePath(QStringLiteral("archive.sql")),
                                   o.force, false);
        say(QStringLiteral("Создана база архива: %1").arg(archiveParams.database));
        spravDb =
            createDatabase(spravParams, QDir(scripts).filePath(QStringLiteral("sprav.sql")), o.force, false);
        say(QStringLiteral("Создана база справочников: %1").arg(spravParams.database));

        if (!o.store.isEmpty()) {
            // Earlier demo files are cleared only once both databases exist, so a failed database
            // creation leaves the old store untouched.
            if (demoStore)
                DemoStore::clearEarlierDemo(o.store);
            // The store root is recorded in the archive database whenever a path is known, even
            // with --no-store.
            setStoreRoot(*archiveDb, o.store);
            say(QStringLiteral("Хранилище документов: %1")
                    .arg(QDir::toNativeSeparators(QFileInfo(o.store).absoluteFilePath())));
        }

        if (o.demo) {
            QElapsedTimer step;
            step.start();
            // A non-positive note count selects DemoArchive::kDefaultNotes.
            const DemoArchive demo(o.notes > 0 ? o.notes : DemoArchive::kDefaultNotes);
            auto progress = [this](const QString& line) {
                say(QStringLiteral("  ") + line);
            };
            // Reference data goes into the reference database and archive data into the archive
            // database. Progress lines from both are indented by two spaces.
            demo.writeReference(*spravDb, progress);
            demo.writeArchive(*archiveDb, progress);
            say(QStringLiteral("Демо-архив записан за %1 с").arg(double(step.elapsed()) / 1000.0, 0, 'f', 1));
            if (o.writeStore && !o.store.isEmpty()) {
                step.restart();
                // The folder layout is read back from the archive database after writeArchive, so
                // the files follow what was stored there.
                const StoreFolders folders = readStoreFolders(*archiveDb);
                const DemoStore::Result r = DemoStore::write(demo.model(), folders, o.store);
                // Bytes are rounded up to whole kilobytes: 1 byte gives 1, 1024 gives 1, and 1025
                // gives 2. Elapsed milliseconds are shown as seconds with one decimal, so 2345 ms
                // prints as 2.3.
                say(QStringLiteral("Хранилище: папок %1, файлов %2 (%3 КБ) за %4 с")
                        .arg(r.folders)
                        .arg(r.files)
                        .arg((r.bytes + 1023) / 1024)
                        .arg(double(step.elapsed()) / 1000.0, 0, 'f', 1));
            } else if (o.writeStore) {
                // A demo without a store root only prints this notice; the run still succeeds.
                say(QStringLiteral(
                    "Файлы хранилища не созданы: не указан корень хранилища (--store или --dir)."));
            }
        }

        // The configuration file is written last and still inside the try block, so a failed write
        // also drops both new databases. configDatabaseName is applied to the database names as
        // they were given.
        writeConfigFile(o.config, configDatabaseName(o.archive), configDatabaseName(o.sprav));
        say(QStringLiteral("Файл конфигурации: %1")
                .arg(QDir::toNativeSeparators(QFileInfo(o.config).absoluteFilePath())));
    } catch (...) {
        cleanUp();
        throw;
    }
    // From here on, failures no longer trigger cleanUp, so the databases stay in place. The
    // attachments are closed first, because setForcedWrites works from the connection parameters
    // rather than an open attachment.
    archiveDb->detach();
    spravDb->detach();
    // Loaded without them; the archive in use runs with forced writes.
    setForcedWrites(archiveParams, true);
    setForcedWrites(spravParams, true);
    // The total covers every step since the timer started, including switching on forced writes.
    say(QStringLiteral("Готово за %1 с").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
}

} // namespace admin
