#pragma once

// The pages the program adds to the main window's page control at run time.
// A TPage makes a tab sheet with a caption in the page control and calls
// Init, which a page type overrides to fill the sheet. The log page of
// debug mode shows diagnostic lines in a read-only memo.

#include <QString>

class QPlainTextEdit;
class QTabWidget;
class QWidget;

class TPage {
public:
    TPage(QTabWidget* pageControl, const QString& caption);
    virtual ~TPage();
    TPage(const TPage&) = delete;
    TPage& operator=(const TPage&) = delete;

    QWidget* Sheet() const { return m_sheet; }
    // Fills the sheet; called once after construction by the page's maker.
    virtual void Init();

protected:
    QWidget* m_sheet;
};

class TLogPage : public TPage {
public:
    TLogPage(QTabWidget* pageControl, const QString& caption);
    void Init() override;
    // Appends a line; its index among the memo's lines.
    int AddLine(const QString& text);
    QPlainTextEdit* Memo() const { return m_memo; }

private:
    QPlainTextEdit* m_memo = nullptr;
};
