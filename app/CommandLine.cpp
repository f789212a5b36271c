/*
 * Turns the argument list into a TCommandLine decision before any application object exists.
 * ParseCommandLine removes the debug switch itself, registers help, version and Qt's own options
 * on a QCommandLineParser, and maps the outcome to Run, ShowHelp, ShowVersion or Refuse with the
 * text to print. HandleCommandLine prints that text to stdout or stderr and returns an exit code,
 * or -1 to go on.
 */
#include "app/CommandLine.h"

#include "app/ArchiveCore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#ifndef ARCHIVE_VERSION
#define ARCHIVE_VERSION "0.0.0"
#endif

namespace {

// The options the application object takes itself (QGuiApplication,
// QApplication and the X11 platform plugin), with whether they take a value.
struct QtOption {
    const char* name;
    bool value;
};
// Registered hidden so the parser accepts these options instead of refusing them; the valued ones
// consume their value.
const QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"sync", false},
    {"nograb", false},
    {"dograb", false},
    {"testability", false},
};

// Adds a missing final newline, converts to the local 8-bit encoding and flushes at once.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = (text.endsWith(u'\n') ? text : text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString ProgramVersion() {
    return QStringLiteral(ARCHIVE_VERSION);
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    TCommandLine result;
    // With an empty list, "archive" names the program in the version and refusal texts.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("archive") : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    // Single-dash words count as long options, so "-style x" equals "--style x", and "-hv" is one
    // unknown option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Архив проектной документации: регистрация, поиск, выдача и рассылка документов.\n"
        "\n"
        "Ключ -debug (или /debug, в любом регистре) включает режим отладки: страницу \"Log\",\n"
        "таблицу приказов и дополнительные столбцы.\n"
        "Стандартные ключи Qt (-platform, -style, -display и другие) передаются Qt.\n"
        "Файл конфигурации: archive.ini рядом с программой, иначе\n"
        "$XDG_CONFIG_HOME/archive/archive.ini, иначе archive/archive.ini в каждой папке\n"
        "$XDG_CONFIG_DIRS (по умолчанию /etc/xdg/archive/archive.ini)."));
    const QCommandLineOption help(
        QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("Показать эту справку и выйти."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию программы и выйти."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption& o : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString(),
                                  o.value ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // The debug switch in the forms the program has always known; Qt's parser
    // would take "/DEBUG" for a word and "-DeBuG" for an unknown option.
    QStringList rest;
    // Argument 0 is the program and is kept even when it looks like the switch; later debug
    // switches are dropped so the parser never sees them.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0 && TArchiveCore::IsDebugSwitch(arguments[i]))
            result.Debug = true;
        else
            rest << arguments[i];
    }
    // QCommandLineParser skips the first entry as the program name, so that entry must exist.
    if (rest.isEmpty())
        rest << program;

    const bool parsed = parser.parse(rest);
    // Help and version are checked before the parse result, so "--help --bogus" still prints the
    // help.
    if (parser.isSet(help)) {
        result.Action = TCommandLine::ShowHelp;
        result.Text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.Action = TCommandLine::ShowVersion;
        result.Text = program + u' ' + ProgramVersion();
        return result;
    }
    if (!parsed) {
        result.Action = TCommandLine::Refuse;
        // Empty when the error is of another kind, such as a missing value.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // Named as they were typed.
            QStringList shown;
            // Each unknown name is shown as the argument that gave it, cut at "=": "-foo=1" shows
            // as "-foo"; without such an argument the double-dash form is used, and duplicates
            // appear once.
            for (const QString& name : unknown) {
                QString typed = QStringLiteral("--") + name;
                for (const QString& argument : rest) {
                    const QString bare = argument.section(u'=', 0, 0);
                    if (bare == u'-' + name || bare == QStringLiteral("--") + name) {
                        typed = bare;
                        break;
                    }
                }
                if (!shown.contains(typed))
                    shown << typed;
            }
            result.Text = QStringLiteral("Неизвестный ключ командной строки: %1").arg(shown.join(u", "));
        } else {
            result.Text = QStringLiteral("Ошибка в командной строке: %1").arg(parser.errorText());
        }
        result.Text += QStringLiteral("\nСправка: %1 --help").arg(program);
    }
    return result;
}

// argv is decoded with the local 8-bit encoding; for Run nothing is printed and -1 is returned at
// once.
int HandleCommandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    TCommandLine line = ParseCommandLine(arguments);
    if (line.Action == TCommandLine::Run)
        return -1;
    if (line.Action == TCommandLine::ShowHelp && !QCoreApplication::instance()) {
        // The help's usage line names the program as it was called, which
        // Qt's parser takes from an application object; a plain one needs no
        // display.
        auto app = std::make_unique<QCoreApplication>(argc, argv);
        // Parses again with the application's argument list; the object is destroyed when the
        // block ends, after the text is taken.
        line = ParseCommandLine(QCoreApplication::arguments());
    }
    switch (line.Action) {
    case TCommandLine::ShowHelp:
    case TCommandLine::ShowVersion:
        print(stdout, line.Text);
        return 0;
    case TCommandLine::Refuse:
        print(stderr, line.Text);
        return TCommandLine::ExitBadCommandLine;
    case TCommandLine::Run:
        break;
    }
    return -1;
}
