#pragma once

// The text report window ("Report"): one multi-line text filling the window,
// to which a report is written line by line while it is being produced. The
// statistics' sheet area fills it and shows it modally; the database check
// shows it without being modal and writes into it as it goes.
//
// A writer adds its lines with AddReportLine, which lets the program handle
// what is pending (the window paints each line at once, the user may scroll
// or close it). Once the window is closed, or gone, AddReportLine writes
// nothing and answers false: a writer stops there.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

class TReportForm : public QDialog {
    Q_OBJECT

public:
    explicit TReportForm(QWidget* parent = nullptr);
    ~TReportForm() override;

    // The window's width in pixels (its height stays).
    void SetReportWidth(int width);
    // Scroll bars shown always; a horizontal one keeps long lines whole
    // instead of wrapping them. Without this call they appear as needed.
    void SetScrollBars(bool horizontal, bool vertical);

    // Appends a line and handles the pending events. False, and nothing
    // written, when the window has been closed (the line given then or any
    // later one). The window may be gone when this returns false: a writer
    // that shows a window it does not own uses TReportWriter.
    bool AddReportLine(const QString& text);
    // Whether the window has been closed since it was made.
    bool IsClosed() const { return m_closed; }

    // The lines written so far.
    QStringList Lines() const;

    QPlainTextEdit* Memo1;

public Q_SLOTS:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_closed = false;
};

// Writes to a report window that may be closed and freed while the report
// runs (a window shown without being modal, freed on closing): after that
// every Add answers false and touches nothing.
class TReportWriter {
public:
    explicit TReportWriter(TReportForm* form)
        : m_form(form) {}

    // As TReportForm::AddReportLine; false once the window is closed or gone.
    bool Add(const QString& text);
    bool Stopped() const { return !m_form || m_form->IsClosed(); }

private:
    QPointer<TReportForm> m_form;
};
