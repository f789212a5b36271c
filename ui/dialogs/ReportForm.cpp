/*
 * Keeps a read-only text window and a closed flag. AddReportLine appends a line and then handles
 * pending events. Both done and an accepted close event set the flag, and once it is set every
 * later append is refused. TReportWriter makes the same calls through a QPointer, so if the window
 * is freed during a report, every further Add answers false without touching it.
 */
#include "ui/dialogs/ReportForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

TReportForm::TReportForm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(QStringLiteral("Report"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(312, 363);
}

TReportForm::~TReportForm() = default;

void TReportForm::SetReportWidth(int width) {
    resize(width, height());
}

void TReportForm::SetScrollBars(bool horizontal, bool vertical) {
    Memo1->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    Memo1->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

bool TReportForm::AddReportLine(const QString& text) {
    if (m_closed)
        return false;
    Memo1->appendPlainText(text);
    // The handling of pending events may close the window, or free it.
    const QPointer<TReportForm> self(this);
    // The pointer is taken before processEvents, so a deletion during it leaves self null and no
    // member of the freed window is read.
    QCoreApplication::processEvents();
    return self && !self->m_closed;
}

QStringList TReportForm::Lines() const {
    QStringList lines;
    // Each block of the document is one line appended by appendPlainText.
    for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    // An empty window holds one empty block, which is no line.
    if (lines.size() == 1 && lines.first().isEmpty() && Memo1->document()->isEmpty())
        lines.clear();
    return lines;
}

void TReportForm::done(int result) {
    // The flag is set before QDialog::done, so accept, reject and done(result) all mark the window
    // closed, even while done is still running.
    m_closed = true;
    QDialog::done(result);
}

void TReportForm::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // A close that was ignored leaves the flag unset and the window writable.
    if (event->isAccepted())
        m_closed = true;
}

bool TReportWriter::Add(const QString& text) {
    // The null check comes first, because a window freed by its own close leaves the QPointer
    // null.
    if (!m_form)
        return false;
    if (!m_form->AddReportLine(text))
        return false;
    return !Stopped();
}
