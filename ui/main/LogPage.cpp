/*
 * Adds tab pages at run time: TPage puts an empty sheet under its caption into the page control,
 * and the log page fills it with a read-only, full-size memo. AddLine calls Init itself when the
 * memo is not yet made.
 */
#include "ui/main/LogPage.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

TPage::TPage(QTabWidget* pageControl, const QString& caption)
    : m_sheet(new QWidget(pageControl)) {
    pageControl->addTab(m_sheet, caption);
}

TPage::~TPage() = default;

void TPage::Init() {}

TLogPage::TLogPage(QTabWidget* pageControl, const QString& caption)
    : TPage(pageControl, caption) {}

void TLogPage::Init() {
    m_memo = new QPlainTextEdit(m_sheet);
    m_memo->setObjectName(QStringLiteral("LogMemo"));
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
}

int TLogPage::AddLine(const QString& text) {
    if (!m_memo)
        Init();
    m_memo->appendPlainText(text);
    // The index of the memo's last block, where the appended text ends.
    return m_memo->document()->blockCount() - 1;
}
