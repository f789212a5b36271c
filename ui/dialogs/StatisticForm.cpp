/*
 * Counts a project's documents for a read-only statistics window and reports the total area of its
 * drawing sheets. ShowStatistics makes the form, names the build and project, and calls Fill,
 * which reads every count from the data module inside one guarded block and also collects the
 * drawing sheet format lines into m_formats. The "?" button turns those lines into a report
 * through SheetAreaReport. The area is summed in A4 sheets and shown in A1 sheets (eight A4 each),
 * printed by FormatGeneralFloat, which writes a double in general notation with decimal rounding,
 * half away from zero.
 */
#include "ui/dialogs/StatisticForm.h"

#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/ReportForm.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

// ===================================================================== area

namespace {

// The Cyrillic letters that look like the Latin A and x, so that formats typed in either alphabet
// are read.
constexpr char16_t kCyrillicA = u'\u0410';
constexpr char16_t kCyrillicX = u'\u0445';

// The size of a sheet format in A4 sheets, or nothing for another format.
std::optional<int> sizeInA4(const QString& format) {
    // Exactly two characters, A0 to A4, with a Latin or Cyrillic A; each step down halves the
    // sheet, so A0 is 16 A4 sheets and A3 is 2.
    if (format.size() != 2)
        return std::nullopt;
    if (format.at(0) != u'A' && format.at(0) != kCyrillicA)
        return std::nullopt;
    switch (format.at(1).unicode()) {
    case u'0':
        return 16;
    case u'1':
        return 8;
    case u'2':
        return 4;
    case u'3':
        return 2;
    case u'4':
        return 1;
    default:
        return std::nullopt;
    }
}

// A multiplier: digits with "." or "," as the decimal separator.
std::optional<double> multiplier(const QString& text) {
    // Accepts forms such as 3, 3., 2,5 or .5, but no sign, blank or exponent; the comma becomes a
    // point, and the C locale parses it whatever the user's locale.
    static const QRegularExpression decimal(QStringLiteral("^(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    QString plain = text;
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The area of one line of the format list in A4 sheets, or nothing when
// the line is not counted.
std::optional<double> lineArea(const QString& line) {
    // The last = splits the format from the count, so A1x3=2 reads the format A1x3 and the count
    // 2; a count that is not an integer leaves the line uncounted.
    const int equals = line.lastIndexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    bool ok = false;
    const int count = line.mid(equals + 1).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    const QString format = line.left(equals);
    // The Latin x is sought first; the Cyrillic mark is used only when the Latin one is absent.
    int mark = format.indexOf(u'x');
    if (mark < 0)
        mark = format.indexOf(QChar(kCyrillicX));
    const auto size = sizeInA4((mark < 0 ? format : format.left(mark)).trimmed());
    if (!size)
        return std::nullopt;
    double times = 1;
    if (mark >= 0) {
        const auto m = multiplier(format.mid(mark + 1).trimmed());
        if (!m)
            return std::nullopt;
        times = *m;
    }
    // Worked example: "A1x2,5 = 4" gives 8 × 2.5 × 4 = 80 A4 sheets.
    return *size * times * count;
}

} // namespace

QStringList SheetAreaReport(const QStringList& formats, const QLocale& locale) {
    // The report repeats the input lines, then the heading, then one line for each line not
    // counted, then the total.
    QStringList lines = formats;
    lines << QStringLiteral("--- Сумма площади всех листов (в формате A1) ---");
    double totalA4 = 0;
    for (const QString& line : formats) {
        if (const auto area = lineArea(line))
            totalA4 += *area;
        else
            lines << QStringLiteral("Листы ") + line + QStringLiteral(" не учтены");
    }
    // Divided by 8 for A1 sheets, with three significant digits and a two-digit exponent: 80 A4
    // sheets print as 10, and no counted lines print as 0.
    lines << QStringLiteral("ИТОГО ") + FormatGeneralFloat(totalA4 / 8, 3, 2, locale);
    return lines;
}

QString FormatGeneralFloat(double value, int precision, int exponentDigits, const QLocale& locale) {
    // NaN, the infinities and zero are spelled out before the digit work, which needs a finite,
    // non-zero value.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // At most 17 significant digits; %.17e writes 18, so digits.at(precision) always exists.
    precision = std::clamp(precision, 1, 17);
    // The value's decimal digits, more than needed, and its exponent: the
    // rounding is then done on the decimal digits, half away from zero.
    char buffer[64];
    // For example, 1234.5 is written as 1.23450000000000000e+03, which gives the digits
    // 123450000000000000 and the exponent 3.
    std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
    const QString written = QString::fromLatin1(buffer);
    const int e = written.indexOf(u'e');
    QString digits = written.left(e);
    digits.remove(u'.');
    int exponent = written.mid(e + 1).toInt();

    QString kept = digits.left(precision);
    // Rounding looks at the first dropped digit: with precision 3, 1234.5 keeps 123 because the
    // next digit is 4, while 1995 keeps 199 and its 5 carries the result to 200.
    if (digits.at(precision) >= u'5') {
        int i = precision - 1;
        for (; i >= 0; --i) {
            if (kept.at(i) == u'9') {
                kept[i] = u'0';
            } else {
                kept[i] = QChar(kept.at(i).unicode() + 1);
                break;
            }
        }
        // Every kept digit was a 9: 9996 at precision 3 becomes the digits 100 with the exponent
        // raised from 3 to 4.
        if (i < 0) {
            kept = QStringLiteral("1") + kept.left(precision - 1);
            ++exponent;
        }
    }
    // Trailing zeros are dropped but one digit is always kept, so the digits 200 become 2 with the
    // exponent unchanged.
    while (kept.size() > 1 && kept.endsWith(u'0'))
        kept.chop(1);

    // Only the decimal point follows the given locale; the signs and the exponent letter do not.
    const QString point = locale.decimalPoint();
    QString result = value < 0 ? QStringLiteral("-") : QString();
    // Scientific notation is used when the exponent reaches the precision or the value is under
    // 1E-5: 9996 at precision 3 (digits 1, exponent 4) prints 1E+04.
    if (exponent >= precision || exponent < -5) {
        result += kept.left(1);
        if (kept.size() > 1)
            result += point + kept.mid(1);
        result += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        result += QString::number(std::abs(exponent)).rightJustified(exponentDigits, u'0');
    } else if (exponent < 0) {
        // A negative exponent in fixed form: 0.0125 (digits 125, exponent -2) gets 0, the point,
        // one zero, and then 125.
        result += QStringLiteral("0") + point + QString(-exponent - 1, u'0') + kept;
    } else if (kept.size() <= exponent + 1) {
        // Whole numbers are padded with zeros up to the exponent: 200 (digits 2, exponent 2) gets
        // two zeros.
        result += kept + QString(exponent + 1 - kept.size(), u'0');
    } else {
        // Otherwise the point goes after exponent+1 digits: 12.5 (digits 125, exponent 1) prints
        // 12, the point, and 5.
        result += kept.left(exponent + 1) + point + kept.mid(exponent + 1);
    }
    return result;
}

// =============================================================== the window

namespace {

QLineEdit* readOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QGroupBox* group(QWidget* parent, const QString& title,
                 std::initializer_list<std::pair<QString, QWidget*>> rows) {
    // The box is parented to the form, so the grid and row layouts only place it; each
    // label-widget pair becomes one form row.
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QFormLayout(box);
    for (const auto& [label, widget] : rows)
        layout->addRow(label, widget);
    return box;
}

QString number(int n) {
    return QString::number(n);
}

} // namespace

TStatisticForm::TStatisticForm(TDM& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dm(dm) {
    setObjectName(QStringLiteral("StatisticForm"));
    setWindowTitle(QStringLiteral("Статистика"));

    BuildName = readOnlyEdit(this, "BuildName");
    ProjectName = readOnlyEdit(this, "ProjectName");
    NotesCount = readOnlyEdit(this, "NotesCount");
    NotesPages = readOnlyEdit(this, "NotesPages");
    SmetsCount = readOnlyEdit(this, "SmetsCount");
    SmetsPages = readOnlyEdit(this, "SmetsPages");
    DraftSets = readOnlyEdit(this, "DraftSets");
    DraftRows = readOnlyEdit(this, "DraftRows");
    DraftSheets = readOnlyEdit(this, "DraftSheets");
    Positions = readOnlyEdit(this, "Positions");
    PositionDrafts = readOnlyEdit(this, "PositionDrafts");
    PositionSheets = readOnlyEdit(this, "PositionSheets");
    LettersOut = readOnlyEdit(this, "LettersOut");
    LettersIn = readOnlyEdit(this, "LettersIn");
    Protocols = readOnlyEdit(this, "Protocols");
    AreaButton = new QPushButton(QStringLiteral("?"), this);
    AreaButton->setObjectName(QStringLiteral("AreaButton"));
    // Not auto-default, so Enter in the dialog does not open the area report.
    AreaButton->setAutoDefault(false);
    AreaButton->setFixedWidth(25);
    connect(AreaButton, &QPushButton::clicked, this, &TStatisticForm::ShowSheetArea);

    auto* sheets = new QWidget(this);
    auto* sheetsRow = new QHBoxLayout(sheets);
    sheetsRow->setContentsMargins(0, 0, 0, 0);
    sheetsRow->addWidget(DraftSheets);
    sheetsRow->addWidget(AreaButton);

    auto* build = new QGroupBox(QStringLiteral("Стройка"), this);
    (new QVBoxLayout(build))->addWidget(BuildName);
    auto* project = new QGroupBox(QStringLiteral("Проект"), this);
    (new QVBoxLayout(project))->addWidget(ProjectName);

    const QString total = QStringLiteral("Всего");
    const QString pages = QStringLiteral("Всего страниц");
    const QString drawings = QStringLiteral("Всего чертежей");
    const QString sheetsLabel = QStringLiteral("Всего листов");
    auto* grid = new QGridLayout;
    grid->addWidget(group(this, QStringLiteral("Пояснительные записки"),
                          {{QStringLiteral("Всего ПЗ"), NotesCount}, {pages, NotesPages}}),
                    0, 0);
    grid->addWidget(group(this, QStringLiteral("Сметы"),
                          {{QStringLiteral("Всего смет"), SmetsCount}, {pages, SmetsPages}}),
                    0, 1);
    grid->addWidget(
        group(
            this, QStringLiteral("Чертежи"),
            {{QStringLiteral("Всего комплектов"), DraftSets}, {drawings, DraftRows}, {sheetsLabel, sheets}}),
        1, 0);
    grid->addWidget(group(this, QStringLiteral("Чертежи Н.О."),
                          {{QStringLiteral("Всего позиций"), Positions},
                           {drawings, PositionDrafts},
                           {sheetsLabel, PositionSheets}}),
                    1, 1);
    auto* letters = new QHBoxLayout;
    letters->addWidget(group(this, QStringLiteral("Исходящие"), {{total, LettersOut}}));
    letters->addWidget(group(this, QStringLiteral("Входящие"), {{total, LettersIn}}));
    letters->addWidget(group(this, QStringLiteral("Протоколы"), {{total, Protocols}}));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(build);
    layout->addWidget(project);
    layout->addLayout(grid);
    layout->addLayout(letters);
    // A fixed dialog border: the window keeps the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    BuildName->setMinimumWidth(420);
}

TStatisticForm::~TStatisticForm() = default;

void TStatisticForm::SetBuildId(int buildId) {
    m_buildId = buildId;
    // The name is looked up by id in the data module and trimmed of surrounding blanks.
    BuildName->setText(m_dm.BuildName(buildId).trimmed());
}

void TStatisticForm::SetProjectId(int projId) {
    m_projId = projId;
    ProjectName->setText(m_dm.ProjectName(projId).trimmed());
}

bool TStatisticForm::Fill() {
    // Cleared first, so a failed count leaves no formats from an earlier fill for the area report.
    m_formats.clear();
    // Counts with no rule of their own.
    for (QLineEdit* edit : {SmetsPages, LettersOut, LettersIn, Protocols})
        edit->setText(QStringLiteral("-"));
    // RunGuarded shows the error and returns false when any count throws; counts set before the
    // throw stay shown.
    return RunGuarded(
        [this] {
            NotesCount->setText(number(m_dm.NoteCount(m_projId)));
            NotesPages->setText(number(m_dm.ProjectPages(m_projId)));
            SmetsCount->setText(number(m_dm.SmetCount(m_projId)));

            TDraftStatistics drafts;
            if (m_dm.DraftStatistics(m_projId, drafts, &m_formats)) {
                DraftSets->setText(number(drafts.Sets));
                DraftRows->setText(number(drafts.SheetRows));
                DraftSheets->setText(number(drafts.Sheets));
            } else {
                DraftSets->clear();
                DraftRows->clear();
                DraftSheets->clear();
            }

            const TPositionStatistics positions = m_dm.PositionStatistics(m_projId);
            Positions->setText(number(positions.Positions));
            PositionDrafts->setText(number(positions.Drawings));
            PositionSheets->setText(number(positions.Sheets));
        },
        QStringLiteral("Ошибка при подсчёте статистики!"));
}

void TStatisticForm::ShowSheetArea() {
    RunGuarded(
        [this] {
            TReportForm report(this);
            // When the report refuses a line, the report stops and is not shown.
            for (const QString& line : SheetAreaReport(m_formats))
                if (!report.AddReportLine(line))
                    return;
            platform::interaction().execDialog(&report);
        },
        QStringLiteral("Ошибка при подсчёте площади листов!"));
}

void ShowStatistics(QWidget* parent, TDM& dm, int buildId, int projId) {
    RunGuarded(
        [&] {
            TStatisticForm form(dm, parent);
            form.SetBuildId(buildId);
            form.SetProjectId(projId);
            // Fill's result is not checked: a failed count has already shown its error, and the
            // window still opens with what was filled.
            form.Fill();
            platform::interaction().execDialog(&form);
        },
        QStringLiteral("Произошла ошибка в окне статистики"));
}
