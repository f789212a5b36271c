/*
 * Handles letters and protocols for the main window. It makes an outgoing letter from a docx
 * template, attaches a chosen file to a letter, switches the letter lists to a whole year, and
 * opens a letter's or protocol's file from the document store. The file mark W_FILE follows what
 * is found. Opening a file sets the mark to '+'. A missing file clears a mark that was set,
 * through SetMark, which then re-reads the list and returns it to the same key. Each hook runs
 * inside TDocumentEditing::Guarded.
 */
#include "ui/main/LetterCommands.h"

#include "ui/dialogs/PeriodForm.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "app/ProgramFiles.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "office/DocxTemplate.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/FileBrowsing.h"
#include "ui/dialogs/LetterFls.h"
#include "ui/main/DocumentEditing.h"
#include "ui/main/EditingValues.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainEditing.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/PageSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUuid>

using editing::CurrentInt;
using editing::CurrentText;
using editing::CurrentValue;
using editing::DataSetOf;
using platform::db::DataSet;

namespace {

constexpr QChar kQuote = u'"';

// A function-local static shared by every instance. It defaults to AskYear, and SetYearPrompt
// replaces it; an empty prompt turns ShowLettersOfYear into a no-op.
TLetterYearPrompt& yearPrompt() {
    static TLetterYearPrompt prompt = [](QWidget* parent) {
        return AskYear(parent);
    };
    return prompt;
}

// Accepts a date or a date-time value. A null value gives an invalid date, which every caller
// replaces with the form's current date.
QDate dateOf(const DataSet* ds, const QString& field) {
    const QVariant value = CurrentValue(ds, field);
    if (value.isNull())
        return QDate();
    return value.userType() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

bool hasRows(const DataSet* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}

QString pathNotFound(const QString& path) {
    return QStringLiteral("Путь ") + kQuote + path + kQuote + QStringLiteral(" не найден.");
}

// Copies `from` onto `to`: into a temporary file beside the target first, so
// that an existing target is replaced only once the copy is complete.
bool copyReplacing(const QString& from, const QString& to) {
    const QFileInfo target(to);
    // The temporary name starts with ".~" and carries a fresh UUID, so it does not clash with
    // files already in the target folder.
    const QString temporary = target.absoluteDir().filePath(
        QStringLiteral(".~") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp"));
    if (!QFile::copy(from, temporary))
        return false;
    // An existing target is removed first because QFile::rename does not overwrite an existing
    // file.
    if (target.exists() && !QFile::remove(to)) {
        QFile::remove(temporary);
        return false;
    }
    if (!QFile::rename(temporary, to)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

// The form owns this object as its QObject parent, which keeps the hooks' captured this valid as
// long as the form holds them.
TLetterCommands::TLetterCommands(TMainForm& form)
    : QObject(&form)
    , m_form(form) {
    using Guard = TDocumentEditing;
    TCommandHooks& hooks = form.Hooks();
    hooks.MakeLetter = [this] {
        Guard::Guarded([this] { MakeLetter(); });
    };
    hooks.AttachLetter = [this] {
        Guard::Guarded([this] { AttachLetter(); });
    };
    hooks.ShowLettersOfYear = [this] {
        Guard::Guarded([this] { ShowLettersOfYear(); });
    };
    hooks.ViewLetterSource = [this](int page) {
        Guard::Guarded([this, page] { ViewSource(page); });
    };
    hooks.ViewLetterScan = [this](int kind) {
        Guard::Guarded([this, kind] { ViewScan(kind); });
    };
}

void TLetterCommands::SetYearPrompt(TLetterYearPrompt prompt) {
    yearPrompt() = std::move(prompt);
}

void TLetterCommands::Message(const QString& text) {
    platform::interaction().message(&m_form, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Information);
}

// Picks a blank by the padded build code: "702" and "703" each have their own blank, and every
// other code uses the general template.
QString TLetterCommands::TemplateName(int shifrnom) {
    const QString code = docstore::Pad3(shifrnom);
    if (code == u"702")
        return QStringLiteral("Бланк письма-Кварцелит-1.docx");
    if (code == u"703")
        return QStringLiteral("Бланк письма_ДЕЛМА.docx");
    return QStringLiteral("Шаблон письма.docx");
}

QString TLetterCommands::TemplatePath(int shifrnom) {
    const QString exePath = TArchiveCore::Instance().ExePath();
    const QString relative = QStringLiteral("templates/") + TemplateName(shifrnom);
    const QString found = programfiles::FindDataFile(exePath, relative);
    // When the data file is not found, the path under the program folder is still returned in
    // native form, so later errors name the path that was looked for.
    return found.isEmpty() ? QDir::toNativeSeparators(QDir(exePath).filePath(relative)) : found;
}

// Setting writes '+'. Clearing writes an empty string, and only where W_FILE is not already empty.
// The list is then re-read and sent back to the key; activity is checked again before the locate
// because the re-read can leave the list closed.
void TLetterCommands::SetMark(const QString& table, const QString& keyColumn, int key, bool set,
                              DataSet* list) {
    // The names are this file's own; the values are bound.
    const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET W_FILE = ? WHERE ") +
                        keyColumn + QStringLiteral(" = ?") +
                        (set ? QString() : QStringLiteral(" AND W_FILE IS NOT NULL AND W_FILE <> ''"));
    m_form.DM()->ExecArchiveSQL(sql, {set ? QStringLiteral("+") : QString(QLatin1String("")), key});
    if (list && list->isActive())
        RefreshAndLocate(list, keyColumn);
    if (list && list->isActive())
        list->locate(keyColumn, key);
}

// ------------------------------------------------------ letter from template

void TLetterCommands::MakeLetter() {
    const TMainView& v = m_form.View();
    // Works only on the outgoing letters page, and needs a saved letter row. Without one it asks
    // for the letter to be registered and switches the form back to browsing.
    if (m_form.CurrentKind() != ekLetterOut) {
        Message(QStringLiteral("Выберите документ!"));
        return;
    }
    DataSet* letters = DataSetOf(v.LetIshGrid);
    if (!hasRows(letters)) {
        Message(QStringLiteral("Необходимо зарегистрировать письмо в базе!"));
        m_form.SetEditMode(emBrowse);
        return;
    }
    const int letId = CurrentInt(letters, QStringLiteral("LETID"));
    const int shifrnom = CurrentInt(letters, QStringLiteral("SHIFRNOM"));
    const QString shifrpodr = TrimTrailingBlanks(CurrentText(letters, QStringLiteral("SHIFRPODR")));
    const QString invnum = TrimTrailingBlanks(CurrentText(letters, QStringLiteral("INVNUM")));
    QDate date = dateOf(letters, QStringLiteral("DATA"));
    if (!date.isValid())
        date = m_form.Today();
    const TLetterTarget target = TArchiveApplication::Instance().OutgoingLetterTarget(
        shifrpodr, shifrnom, invnum, CurrentText(letters, QStringLiteral("WHOM")), date,
        QStringLiteral(".docx"));
    const TArchiveCore& core = TArchiveCore::Instance();
    // Without a build folder the path names the one that is missing.
    const QString folder = target.Folder.isEmpty()
                               ? core.GetDocumentRoot() + docstore::Pad3(shifrnom) + u'_' +
                                     docstore::Separator() + core.OutLettersFolder() + docstore::Separator() +
                                     docstore::DocumentsFolderName(date)
                               : target.Folder;
    const QString file = docstore::WithSeparator(folder) + target.FileName;
    // An existing letter file is never overwritten; the command only reports it.
    if (docstore::FolderExists(folder) && QFileInfo::exists(file)) {
        Message(QStringLiteral("Файл уже существует"));
        return;
    }
    const QString templatePath = TemplatePath(shifrnom);
    try {
        // A missing folder is thrown as a DocxError, so it reaches the same error window as
        // template errors, with both paths shown.
        if (!docstore::FolderExists(folder))
            throw platform::office::DocxError(pathNotFound(folder));
        platform::office::FillDocxTemplate(
            templatePath, file,
            {{QStringLiteral("Date"), DateToDMY(date)},
             {QStringLiteral("Number"), shifrpodr + u'-' + QString::number(shifrnom) + u'-' + invnum}});
    } catch (const platform::office::DocxError& e) {
        // The "file exists" text from the filler is shown as a plain message rather than as an
        // error.
        if (e.message() == u"Файл уже существует")
            Message(e.message());
        else
            ShowErrorWindow(QStringLiteral("Archive"), e.message(),
                            QStringLiteral("Шаблон: ") + templatePath + QStringLiteral("\r\nФайл: ") + file);
        return;
    }
    // The mark is set and the file opened only once the file is really there.
    if (!QFileInfo(file).isFile())
        return;
    SetMark(QStringLiteral("LETTERISH"), QStringLiteral("LETID"), letId, true, letters);
    platform::interaction().openPath(file);
}

// --------------------------------------------------------- attach a letter

void TLetterCommands::AttachLetter() {
    const TMainView& v = m_form.View();
    // Unlike MakeLetter, this does not check the current kind; it only needs a row in the outgoing
    // letters grid.
    DataSet* letters = DataSetOf(v.LetIshGrid);
    if (!hasRows(letters)) {
        Message(QStringLiteral("Необходимо зарегистрировать письмо в базе!"));
        m_form.SetEditMode(emBrowse);
        return;
    }
    const int letId = CurrentInt(letters, QStringLiteral("LETID"));
    QDate date = dateOf(letters, QStringLiteral("DATA"));
    if (!date.isValid())
        date = m_form.Today();
    TLetterFls window(&m_form);
    window.SetDirectory(TArchiveCore::Instance().LetterDraftsDir());
    window.SetAttachVisible(true);
    window.PrepareLetter(letters, CurrentInt(letters, QStringLiteral("SHIFRNOM")), date, letId);
    if (platform::interaction().execDialog(&window) != FileWindowOk)
        return;
    const QString chosen = window.ChosenFile();
    if (chosen.isEmpty())
        return;
    // The name suggested keeps the chosen file's own extension.
    const QString suffix = QFileInfo(chosen).suffix();
    // The suggested name drops a trailing ".doc" and takes the chosen file's extension. For
    // example, "x.doc" with "scan.pdf" chosen becomes "x.pdf".
    QString name = window.LetterFileName();
    if (name.endsWith(QLatin1String(".doc")))
        name.chop(4);
    if (!suffix.isEmpty())
        name += u'.' + suffix;
    const QString folder = window.LetterFolder();
    const QString suggested = folder.isEmpty() ? name : docstore::WithSeparator(folder) + name;
    const QString filter = suffix.isEmpty() ? QStringLiteral("Все файлы (*)")
                                            : QStringLiteral("*.") + suffix + QStringLiteral(" (*.") +
                                                  suffix + QStringLiteral(")");
    QString target = platform::interaction().chooseSaveFile(&m_form, QStringLiteral("Сохранить письмо"),
                                                            suggested, filter);
    if (target.isEmpty())
        return;
    target = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    // canonicalFilePath is empty for a file that does not exist, so the target is checked for
    // existence first. Saving a file onto itself skips the copy but still records it.
    const bool itself = QFileInfo(target).exists() &&
                        QFileInfo(target).canonicalFilePath() == QFileInfo(chosen).canonicalFilePath();
    if (!itself && !copyReplacing(chosen, target)) {
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка копирования"),
                        chosen + QStringLiteral(" -> ") + target);
        return;
    }
    try {
        // DIRECTORY stores the full target path, and W_FILE is set to '+'. A database error is
        // shown and the list is left as it was.
        m_form.DM()->ExecArchiveSQL(
            QStringLiteral("UPDATE LETTERISH SET DIRECTORY = ?, W_FILE = '+' WHERE LETID = ?"),
            {target, letId});
        RefreshAndLocate(letters, QStringLiteral("LETID"));
        letters->locate(QStringLiteral("LETID"), letId);
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка изменения!"), e.message());
    }
}

// ---------------------------------------------------------- letters of a year

void TLetterCommands::ShowLettersOfYear() {
    const auto& prompt = yearPrompt();
    if (!prompt)
        return;
    const std::optional<int> year = prompt(&m_form);
    if (!year)
        return;
    // Only years from 1900 to 9999 are accepted.
    if (*year < 1900 || *year > 9999) {
        Message(QStringLiteral("Неверно указан год!"));
        return;
    }
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    const QDate first(*year, 1, 1);
    const QDate last(*year, 12, 31);
    const int page = v.Notebook->currentIndex();
    // On either letters page, the all-letters query is closed before its period parameters change,
    // then reopened. The grid and its data source are bound to it, and the edit panel is rebound
    // to the grid. Other pages are left unchanged.
    if (page == pgLettersOut) {
        platform::db::Query* all = dm->qLetterOutAll();
        all->close();
        all->paramByName(QStringLiteral("Data1")).setValue(first);
        all->paramByName(QStringLiteral("Data2")).setValue(last);
        all->open();
        v.LetIshGrid->setDataSource(v.DSLetIsh);
        v.DSLetIsh->setDataSet(all);
        m_form.Editing().RebindPanel(v.PanelISH, v.LetIshGrid);
    } else if (page == pgLettersIn) {
        platform::db::Query* all = dm->qLetterInAll();
        all->close();
        all->paramByName(QStringLiteral("data1")).setValue(first);
        all->paramByName(QStringLiteral("data2")).setValue(last);
        all->open();
        v.LetVhGrid->setDataSource(v.DSLetVh);
        v.DSLetVh->setDataSet(all);
        m_form.Editing().RebindPanel(v.PanelVH, v.LetVhGrid);
    }
}

// ------------------------------------------------------------ file views

void TLetterCommands::ViewSource(int page) {
    // Other pages have no source file to open and are ignored.
    switch (page) {
    case pgLettersOut:
        ViewLetterOutSource();
        break;
    case pgLettersIn:
        ViewLetterIn(false);
        break;
    case pgProtocols:
        ViewProtocol(false);
        break;
    default:
        break;
    }
}

void TLetterCommands::ViewScan(int kind) {
    if (kind == ekLetterIn)
        ViewLetterIn(true);
    else if (kind == ekProtocol)
        ViewProtocol(true);
}

void TLetterCommands::ViewLetterOutSource() {
    const TMainView& v = m_form.View();
    DataSet* letters = DataSetOf(v.LetIshGrid);
    if (m_form.NeedRow(v.LetIshGrid))
        return;
    const TArchiveCore& core = TArchiveCore::Instance();
    const int letId = CurrentInt(letters, QStringLiteral("LETID"));
    const bool marked = !CurrentText(letters, QStringLiteral("W_FILE")).trimmed().isEmpty();
    auto fail = [&](const QString& text) {
        Message(text);
        if (marked)
            SetMark(QStringLiteral("LETTERISH"), QStringLiteral("LETID"), letId, false, letters);
    };
    QDate date = dateOf(letters, QStringLiteral("DATA"));
    if (!date.isValid())
        date = m_form.Today();
    const QString root = core.GetDocumentRoot();
    const QString prefix = docstore::Pad3(CurrentInt(letters, QStringLiteral("SHIFRNOM")));
    QString entry;
    if (!docstore::FindEntryByKey(root, prefix, &entry))
        return fail(pathNotFound(root + prefix + u'*'));
    // The folder is the build's outgoing letters folder for the letter's date. Its first entry
    // matching "*-INVNUM_*" is opened; for example, INVNUM "12  " gives the pattern "*-12_*".
    const QString r = root + entry + docstore::Separator() + core.OutLettersFolder() + docstore::Separator() +
                      docstore::DocumentsFolderName(date);
    if (!docstore::FolderExists(r))
        return fail(pathNotFound(r));
    const QString part = u'-' + TrimTrailingBlanks(CurrentText(letters, QStringLiteral("INVNUM"))) + u'_';
    if (!docstore::FindFirstMatch(r, u'*' + docstore::WildcardLiteral(part) + u'*', &entry))
        return fail(QStringLiteral("Файл ") + kQuote + r + docstore::Separator() + u'*' + part + u'*' +
                    kQuote + QStringLiteral(" не найден."));
    const QString file = r + docstore::Separator() + entry;
    if (!docstore::FileExists(file))
        return fail(QStringLiteral("Файл не найден!!!"));
    // A file that was found sets the mark, even when it was already set.
    SetMark(QStringLiteral("LETTERISH"), QStringLiteral("LETID"), letId, true, letters);
    platform::interaction().openPath(file);
}

void TLetterCommands::ViewLetterIn(bool scan) {
    const TMainView& v = m_form.View();
    DataSet* letters = DataSetOf(v.LetVhGrid);
    if (m_form.NeedRow(v.LetVhGrid))
        return;
    const TArchiveCore& core = TArchiveCore::Instance();
    const int letvhid = CurrentInt(letters, QStringLiteral("LETVHID"));
    const bool marked = !CurrentText(letters, QStringLiteral("W_FILE")).trimmed().isEmpty();
    auto fail = [&](const QString& text) {
        Message(text);
        if (marked)
            SetMark(QStringLiteral("LETTERVH"), QStringLiteral("LETVHID"), letvhid, false, letters);
    };
    QDate date = dateOf(letters, QStringLiteral("DATE_RECIVE"));
    if (!date.isValid())
        date = m_form.Today();
    const QString root = core.GetDocumentRoot();
    const QString prefix = docstore::Pad3(CurrentInt(letters, QStringLiteral("SHIFRNOM_VH")));
    QString entry;
    // The scan and source views differ only in their messages and in this branch, where the scan
    // view does not clear the mark.
    if (!docstore::FindEntryByKey(root, prefix, &entry)) {
        // The scan view leaves the mark as it is when the build has no folder.
        if (scan)
            Message(QStringLiteral("Путь ") + root + QStringLiteral(" не найден"));
        else
            fail(pathNotFound(root + prefix + u'*'));
        return;
    }
    // This path already ends with a separator, so the entry found is appended directly.
    const QString r = root + entry + docstore::Separator() + core.InLettersFolder() + docstore::Separator() +
                      docstore::DocumentsFolderName(date) + docstore::Separator();
    const QString part = u'-' + TrimTrailingBlanks(CurrentText(letters, QStringLiteral("INVNUM"))) + u'_';
    if (!docstore::FindFirstMatch(r, u'*' + docstore::WildcardLiteral(part) + u'*', &entry)) {
        if (scan)
            fail(QStringLiteral("Файл ") + r + u'*' + part + u'*' + QStringLiteral(" не найден"));
        else
            fail(QStringLiteral("Файл ") + kQuote + r + u'*' + part + u'*' + kQuote +
                 QStringLiteral(" не найден."));
        return;
    }
    const QString file = r + entry;
    if (!docstore::FileExists(file))
        return fail(QStringLiteral("Файл не найден!!!"));
    SetMark(QStringLiteral("LETTERVH"), QStringLiteral("LETVHID"), letvhid, true, letters);
    platform::interaction().openPath(file);
}

void TLetterCommands::ViewProtocol(bool scan) {
    const TMainView& v = m_form.View();
    DataSet* protocols = DataSetOf(v.GridProt);
    if (m_form.NeedRow(v.GridProt))
        return;
    const TArchiveCore& core = TArchiveCore::Instance();
    const QString directory = CurrentText(protocols, QStringLiteral("DIRECTORY")).trimmed();
    // A protocol with a DIRECTORY is opened from there by the core, and its mark is left
    // untouched.
    if (!directory.isEmpty()) {
        core.OpenProtocolDocument(directory);
        return;
    }
    const int id = CurrentInt(protocols, QStringLiteral("ID"));
    const bool marked = !CurrentText(protocols, QStringLiteral("W_FILE")).trimmed().isEmpty();
    auto fail = [&] {
        Message(QStringLiteral("Файл не найден!"));
        if (marked)
            SetMark(QStringLiteral("PROTOCOLS"), QStringLiteral("ID"), id, false, protocols);
    };
    const int bkey = CurrentInt(protocols, QStringLiteral("BKEY"));
    const QString prefix = docstore::Pad3(bkey);
    // Without the build's folder there is no protocols folder to look in
    // (never the store's root).
    QString entry;
    if (!docstore::FindEntryByKey(core.GetDocumentRoot(), prefix, &entry))
        return fail();
    const QString folder = docstore::WithSeparator(core.GetProtocolsPath(prefix));
    const QString number = docstore::Pad2(CurrentInt(protocols, QStringLiteral("INVNUM")));
    // The scan is "BKEY-NN.pdf" and the source is "NN.pdf", where NN is the padded INVNUM. For
    // example, BKEY 5 with INVNUM 3 gives "5-03.pdf" if Pad2 gives "03".
    const QString file =
        folder + (scan ? QString::number(bkey) + u'-' + number : number) + QStringLiteral(".pdf");
    if (!docstore::FileExists(file))
        return fail();
    // A scan whose mark is already '+' skips the update and the re-read of the list.
    if (!(scan && CurrentText(protocols, QStringLiteral("W_FILE")).trimmed() == u"+"))
        SetMark(QStringLiteral("PROTOCOLS"), QStringLiteral("ID"), id, true, protocols);
    platform::interaction().openPath(file);
}
