#pragma once

// The main window's master/detail reloads. A new current build reloads its
// projects; a new current project reloads the list of the active page (or,
// while a letter or protocol is edited, writes the build into it); a new
// drawing set reloads its sheets, a new position its equipment drawings.
// (The incoming letter's id shows in its panel's data-aware edit.)
// LocateDocument moves build, project and document to a document chosen in
// a list, and the cascades follow.

#include <QObject>

#include <memory>

class TMainForm;
class TRecordWatch;

namespace platform::db {
class DataSet;
}

class TMainCascades : public QObject {
    Q_OBJECT

public:
    explicit TMainCascades(TMainForm& form);
    ~TMainCascades() override;

    void BuildChanged();
    void ProjectChanged();
    void DraftChanged();
    void PositionChanged();
    // A click or key release in the outgoing letters' grid.
    void LetterOutTouched();

    // The document id is the list's first field, its project's id the second.
    // The document is looked for in the dataset of the current kind.
    void LocateDocument(platform::db::DataSet* list);
    // The same for a kind given; false when the document's build or project
    // was not found (nothing moved then).
    bool LocateDocument(platform::db::DataSet* list, int kind);

    // How many times each cascade ran (for tests and diagnostics).
    int BuildRuns() const;
    int ProjectRuns() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ProjectChangedOnLetterOutPage();
    void ProjectChangedOnLetterInPage();

    TMainForm& m_form;
    std::unique_ptr<TRecordWatch> m_build;
    std::unique_ptr<TRecordWatch> m_project;
    std::unique_ptr<TRecordWatch> m_draft;
    std::unique_ptr<TRecordWatch> m_position;
};
