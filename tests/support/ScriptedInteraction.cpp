/*
 * Implements a test double for the platform interaction service that answers dialogs, file
 * choosers, program launches and progress windows from a queue of answers scripted by a test
 * beforehand. The expect* methods build a Scripted entry, stamp it with the running test function
 * and data row, and append it to m_script. Each service method builds a Call and passes it to
 * take(). take() first drops answers left over from other tests, then pops the head answer if its
 * kind matches, and records the call in m_calls either way. When no answer fits, the running test
 * is failed and the method returns a negative fallback: No, Cancel, an empty path, false or a null
 * process. ScriptedInteractionScope installs a fresh instance, restores the previous service on
 * exit and checks that the queue was emptied.
 */
#include "ScriptedInteraction.h"

#include <QDialog>

#include "HarnessFailure.h"

#include <QTest>

using platform::Answer;
using platform::ProgramResult;

namespace {

// Where an answer is scripted: the running test function and data row.
QByteArray currentOwner() {
    // With no test function running the owner is empty, and dropStale compares owners, so such
    // answers only ever match calls that are also made outside a test function.
    const char* function = QTest::currentTestFunction();
    if (!function)
        return {};
    QByteArray owner(function);
    // The data tag is appended only when it is non-empty, so function "load" with row "big" gives
    // "load(big)" while a test without data rows stays "load".
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        owner += '(' + QByteArray(tag) + ')';
    return owner;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString answerName(Answer answer) {
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("Yes");
    case Answer::No:
        return QStringLiteral("No");
    case Answer::Cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

// Builds the failure text for a call the script could not answer, picking fields by kind; a
// RunProgram of "git" with arguments {"log","-1"} reads: runProgram of "git" with arguments "log
// -1". Message, Confirm, Ask, Error, Dialog and Progress fall to the default branch and show
// caption and text.
QString describeCall(const ScriptedInteraction::Call& call) {
    using Kind = ScriptedInteraction::Kind;
    QString text = ScriptedInteraction::kindName(call.kind);
    switch (call.kind) {
    case Kind::OpenPath:
        return text + QStringLiteral(" of ") + quoted(call.path);
    case Kind::RunProgram:
    case Kind::StartProgram:
        return text + QStringLiteral(" of ") + quoted(call.program) + QStringLiteral(" with arguments ") +
               quoted(call.arguments.join(QLatin1Char(' ')));
    case Kind::OpenFile:
    case Kind::SaveFile:
    case Kind::Folder:
        return text + QStringLiteral(" with caption ") + quoted(call.caption) + QStringLiteral(" in ") +
               quoted(call.dir);
    default:
        return text + QStringLiteral(" with caption ") + quoted(call.caption) + QStringLiteral(" and text ") +
               quoted(call.text);
    }
}

} // namespace

// Every answer starts from the struct defaults (yes false, answer Cancel, empty path and filter,
// cancelAt 0); each expect method then sets only the fields its kind reads.
ScriptedInteraction::Scripted ScriptedInteraction::scripted(Kind kind) {
    Scripted answer;
    answer.kind = kind;
    return answer;
}

// Fills the fields all calls share; the service methods then set the kind-specific ones (dir,
// filter, path, program, arguments) on the returned copy before handing it to take().
ScriptedInteraction::Call ScriptedInteraction::makeCall(Kind kind, QWidget* parent, const QString& caption,
                                                        const QString& text, const QString& details) {
    Call call;
    call.kind = kind;
    call.parent = parent;
    call.caption = caption;
    call.text = text;
    call.details = details;
    return call;
}

ScriptedInteraction::ScriptedInteraction() = default;
ScriptedInteraction::~ScriptedInteraction() = default;

// These names appear in every failure text and in verifyAllUsed's list, so they follow the service
// method each kind answers, such as showError or beginProgress.
QString ScriptedInteraction::kindName(Kind kind) {
    switch (kind) {
    case Kind::Message:
        return QStringLiteral("message");
    case Kind::Confirm:
        return QStringLiteral("confirm");
    case Kind::Ask:
        return QStringLiteral("ask");
    case Kind::Error:
        return QStringLiteral("showError");
    case Kind::OpenFile:
        return QStringLiteral("chooseOpenFile");
    case Kind::SaveFile:
        return QStringLiteral("chooseSaveFile");
    case Kind::Folder:
        return QStringLiteral("chooseFolder");
    case Kind::OpenPath:
        return QStringLiteral("openPath");
    case Kind::RunProgram:
        return QStringLiteral("runProgram");
    case Kind::StartProgram:
        return QStringLiteral("startProgram");
    case Kind::Dialog:
        return QStringLiteral("dialog");
    case Kind::Progress:
        return QStringLiteral("beginProgress");
    }
    return {};
}

// The dynamic_cast yields null whenever the installed service is of another type, so callers must
// check the result before use.
ScriptedInteraction* ScriptedInteraction::current() {
    return dynamic_cast<ScriptedInteraction*>(&platform::interaction());
}

// Scripting -----------------------------------------------------------------

ScriptedInteraction& ScriptedInteraction::push(Scripted answer) {
    // Stamping the owner when the answer is scripted is what lets dropStale later tell an earlier
    // test's leftovers from the running test's answers.
    answer.owner = currentOwner();
    // Answers queue in scripting order and take() consumes them strictly from the front.
    m_script.append(std::move(answer));
    return *this;
}

ScriptedInteraction& ScriptedInteraction::expectMessage() {
    return push(scripted(Kind::Message));
}

ScriptedInteraction& ScriptedInteraction::expectConfirm(bool yes) {
    Scripted answer = scripted(Kind::Confirm);
    answer.yes = yes;
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectAsk(Answer value) {
    Scripted answer = scripted(Kind::Ask);
    answer.answer = value;
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectError() {
    return push(scripted(Kind::Error));
}

ScriptedInteraction& ScriptedInteraction::expectOpenFile(const QString& path) {
    Scripted answer = scripted(Kind::OpenFile);
    answer.path = path;
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectSaveFile(const QString& path, const QString& filter) {
    Scripted answer = scripted(Kind::SaveFile);
    answer.path = path;
    answer.filter = filter;
    return push(answer);
}

// Leaves filter empty, so chooseSaveFileWithFilter derives the selected filter from the answered
// path instead.
ScriptedInteraction& ScriptedInteraction::expectSaveFile(const QString& path) {
    Scripted answer = scripted(Kind::SaveFile);
    answer.path = path;
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectFolder(const QString& path) {
    Scripted answer = scripted(Kind::Folder);
    answer.path = path;
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectOpenPath(bool opened) {
    Scripted answer = scripted(Kind::OpenPath);
    // yes serves as the "opened" flag here, as "start" for StartProgram and as Yes/No for Confirm,
    // since each kind reads only its own fields.
    answer.yes = opened;
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectRunProgram(const ProgramResult& result) {
    Scripted answer = scripted(Kind::RunProgram);
    answer.program = result;
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectStartProgram(bool start) {
    Scripted answer = scripted(Kind::StartProgram);
    answer.yes = start;
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectDialog(DialogHandler handler) {
    Scripted answer = scripted(Kind::Dialog);
    answer.dialog = std::move(handler);
    return push(answer);
}

ScriptedInteraction& ScriptedInteraction::expectProgress(int cancelAtUpdate) {
    Scripted answer = scripted(Kind::Progress);
    // Zero, the default, makes Progress::update never report cancellation.
    answer.cancelAt = cancelAtUpdate;
    return push(answer);
}

// Checking ------------------------------------------------------------------

const ScriptedInteraction::Call& ScriptedInteraction::last() const {
    // With no calls recorded, the test is failed and a reference to a function-static default Call
    // is returned, so callers still get a valid object to read.
    if (m_calls.isEmpty()) {
        static const Call none;
        testsupport::failCurrentTest(QStringLiteral("No call was made to the interaction service"), __FILE__,
                                     __LINE__);
        return none;
    }
    return m_calls.constLast();
}

int ScriptedInteraction::pendingCount() const {
    // Counts every answer still queued, including stale ones dropStale would discard at the next
    // call.
    return int(m_script.size());
}

static QString describeAnswer(ScriptedInteraction::Kind kind, bool yes, Answer answer, const QString& path,
                              const ProgramResult& program) {
    using Kind = ScriptedInteraction::Kind;
    const QString name = ScriptedInteraction::kindName(kind);
    switch (kind) {
    case Kind::Confirm:
        return name + (yes ? QStringLiteral(" -> Yes") : QStringLiteral(" -> No"));
    case Kind::OpenPath:
        return name + (yes ? QStringLiteral(" -> opened") : QStringLiteral(" -> not opened"));
    case Kind::StartProgram:
        return name + (yes ? QStringLiteral(" -> started") : QStringLiteral(" -> not started"));
    case Kind::Ask:
        return name + QStringLiteral(" -> ") + answerName(answer);
    case Kind::OpenFile:
    case Kind::SaveFile:
    case Kind::Folder:
        return name + QStringLiteral(" -> ") + quoted(path);
    case Kind::RunProgram:
        return name + (program.started ? QStringLiteral(" -> exit code %1").arg(program.exitCode)
                                       : QStringLiteral(" -> not started"));
    default:
        return name;
    }
}

// Describes and then clears all queued answers before failing, so a later check or a later test
// does not report the same leftovers again.
bool ScriptedInteraction::verifyAllUsed() {
    if (m_script.isEmpty())
        return true;
    QStringList left;
    for (const Scripted& answer : std::as_const(m_script))
        left << describeAnswer(answer.kind, answer.yes, answer.answer, answer.path, answer.program);
    m_script.clear();
    testsupport::failCurrentTest(QStringLiteral("Scripted interaction answers were not used: ") +
                                     left.join(QStringLiteral(", ")),
                                 __FILE__, __LINE__);
    return false;
}

// Pops answers from the front while their owner differs from the running test, so a leftover
// answer of one test never answers a call made in another. Only the owner of the last popped
// answer ends up in the message.
void ScriptedInteraction::dropStale() {
    const QByteArray owner = currentOwner();
    QStringList stale;
    QByteArray staleOwner;
    while (!m_script.isEmpty() && m_script.constFirst().owner != owner) {
        const Scripted& answer = m_script.constFirst();
        stale << describeAnswer(answer.kind, answer.yes, answer.answer, answer.path, answer.program);
        staleOwner = answer.owner;
        m_script.removeFirst();
    }
    if (stale.isEmpty())
        return;
    // An empty owner means the dropped answers were scripted while no test function was running.
    testsupport::failCurrentTest(
        QStringLiteral("Scripted interaction answers left over from %1 were not used: %2")
            .arg(staleOwner.isEmpty() ? QStringLiteral("outside the tests") : QString::fromUtf8(staleOwner),
                 stale.join(QStringLiteral(", "))),
        __FILE__, __LINE__);
}

// Every service method passes through here: the call is recorded in m_calls in all three outcomes,
// but an answer is returned only when the queue head has the call's kind. On a kind mismatch the
// head stays queued, so one unexpected call does not shift later answers onto the wrong calls.
std::optional<ScriptedInteraction::Scripted> ScriptedInteraction::take(Call call) {
    dropStale();
    std::optional<Scripted> answer;
    if (m_script.isEmpty()) {
        testsupport::failCurrentTest(QStringLiteral("Unscripted interaction: ") + describeCall(call) +
                                         QStringLiteral(" (nothing was scripted; answered with the safe "
                                                        "negative)"),
                                     __FILE__, __LINE__);
    } else if (m_script.constFirst().kind != call.kind) {
        testsupport::failCurrentTest(QStringLiteral("Unexpected interaction: ") + describeCall(call) +
                                         QStringLiteral(" while the next scripted answer is for ") +
                                         kindName(m_script.constFirst().kind) +
                                         QStringLiteral(" (answered with the safe negative)"),
                                     __FILE__, __LINE__);
    } else {
        // The answer is taken before the call is recorded so that call.scripted and the chooser
        // path below reflect the outcome in calls().
        answer = m_script.takeFirst();
        call.scripted = true;
        // For the three choosers the recorded path is the answered one; for OpenPath the call
        // keeps the path the program asked to open.
        if (call.kind == Kind::OpenFile || call.kind == Kind::SaveFile || call.kind == Kind::Folder)
            call.path = answer->path;
    }
    m_calls.append(std::move(call));
    return answer;
}

// The service -----------------------------------------------------------------

void ScriptedInteraction::message(QWidget* parent, const QString& caption, const QString& text,
                                  platform::MessageIcon icon) {
    Call call = makeCall(Kind::Message, parent, caption, text);
    call.icon = icon;
    take(std::move(call));
}

bool ScriptedInteraction::confirm(QWidget* parent, const QString& caption, const QString& text,
                                  bool defaultYes) {
    Call call = makeCall(Kind::Confirm, parent, caption, text);
    call.defaultYes = defaultYes;
    const auto answer = take(std::move(call));
    // Without a matching answer this is false, whatever defaultYes says.
    return answer && answer->yes;
}

Answer ScriptedInteraction::ask(QWidget* parent, const QString& caption, const QString& text) {
    const auto answer = take(makeCall(Kind::Ask, parent, caption, text));
    // An unanswered ask returns Cancel.
    return answer ? answer->answer : Answer::Cancel;
}

void ScriptedInteraction::showError(QWidget* parent, const platform::ErrorReport& report) {
    Call call = makeCall(Kind::Error, parent, report.caption, report.text, report.details);
    // showError takes no icon argument, so its call is recorded with Critical.
    call.icon = platform::MessageIcon::Critical;
    take(std::move(call));
}

QString ScriptedInteraction::chooseOpenFile(QWidget* parent, const QString& caption, const QString& dir,
                                            const QString& filter) {
    Call call = makeCall(Kind::OpenFile, parent, caption);
    call.dir = dir;
    call.filter = filter;
    const auto answer = take(std::move(call));
    return answer ? answer->path : QString();
}

QString ScriptedInteraction::chooseSaveFile(QWidget* parent, const QString& caption, const QString& dir,
                                            const QString& filter) {
    Call call = makeCall(Kind::SaveFile, parent, caption);
    call.dir = dir;
    call.filter = filter;
    const auto answer = take(std::move(call));
    return answer ? answer->path : QString();
}

// The unnamed bool is the overwrite-confirmation flag; no chooser is shown, so it plays no part in
// the answer.
platform::SaveChoice ScriptedInteraction::chooseSaveFileWithFilter(QWidget* parent, const QString& caption,
                                                                   const QString& dir, const QString& filter,
                                                                   bool) {
    Call call = makeCall(Kind::SaveFile, parent, caption);
    call.dir = dir;
    call.filter = filter;
    const auto answer = take(std::move(call));
    platform::SaveChoice choice;
    // An unanswered call returns the default-constructed SaveChoice.
    if (!answer)
        return choice;
    choice.path = answer->path;
    // An empty scripted filter falls back to platform::filterMatching on the offered filter list
    // and the answered path; a filter given to expectSaveFile(path, filter) is returned as is.
    choice.filter =
        answer->filter.isEmpty() ? platform::filterMatching(filter, answer->path) : answer->filter;
    return choice;
}

QString ScriptedInteraction::chooseFolder(QWidget* parent, const QString& caption, const QString& dir) {
    Call call = makeCall(Kind::Folder, parent, caption);
    call.dir = dir;
    const auto answer = take(std::move(call));
    return answer ? answer->path : QString();
}

// The dialog is never shown: the call records its window title as caption and its class name as
// text, and the scripted handler plays the user and supplies the result code.
int ScriptedInteraction::execDialog(QDialog* dialog) {
    Call call = makeCall(Kind::Dialog, nullptr, dialog->windowTitle());
    call.text = dialog->metaObject()->className();
    const auto answer = take(std::move(call));
    // No matching answer, or an answer scripted with an empty handler, gives Rejected.
    if (!answer || !answer->dialog)
        return QDialog::Rejected;
    return answer->dialog(*dialog);
}

bool ScriptedInteraction::openPath(const QString& path) {
    Call call = makeCall(Kind::OpenPath);
    call.path = path;
    const auto answer = take(std::move(call));
    return answer && answer->yes;
}

ProgramResult ScriptedInteraction::runProgram(const QString& program, const QStringList& arguments,
                                              const QString& workingDir) {
    Call call = makeCall(Kind::RunProgram);
    call.program = program;
    call.arguments = arguments;
    call.workingDir = workingDir;
    const auto answer = take(std::move(call));
    // An unanswered run returns a default-constructed ProgramResult.
    return answer ? answer->program : ProgramResult{};
}

QProcess* ScriptedInteraction::startProgram(const QString& program, const QStringList& arguments,
                                            const QString& workingDir, QObject* owner) {
    Call call = makeCall(Kind::StartProgram);
    call.program = program;
    call.arguments = arguments;
    call.workingDir = workingDir;
    const auto answer = take(std::move(call));
    // Only an answer with yes set reaches the base class below, where the program is started for
    // real; anything else returns null as if the start failed.
    if (!answer || !answer->yes)
        return nullptr;
    return IInteraction::startProgram(program, arguments, workingDir, owner);
}

// Records each update into its call (found by position, so clear() only stops the recording).
class ScriptedInteraction::Progress : public platform::IProgress {
public:
    // callIndex is the position of this progress call in m_calls when it was created.
    Progress(ScriptedInteraction* owner, int callIndex, int cancelAt)
        : m_owner(owner)
        , m_callIndex(callIndex)
        , m_cancelAt(cancelAt) {}
    bool update(const QString& text) override {
        ++m_count;
        // Index and kind are both checked because clear() may have emptied m_calls, or later calls
        // may have refilled that slot; the update is then not recorded, but counting goes on.
        if (m_callIndex < m_owner->m_calls.size() && m_owner->m_calls[m_callIndex].kind == Kind::Progress)
            m_owner->m_calls[m_callIndex].updates << text;
        // With cancelAt 3, updates 1 and 2 return true, and update 3 and every later one return
        // false, since m_cancelled stays set.
        if (m_cancelAt > 0 && m_count >= m_cancelAt)
            m_cancelled = true;
        return !m_cancelled;
    }

private:
    // update() dereferences this pointer, so a progress object needs its ScriptedInteraction to
    // still exist.
    ScriptedInteraction* m_owner;
    int m_callIndex;
    int m_cancelAt;
    int m_count = 0;
    bool m_cancelled = false;
};

std::unique_ptr<platform::IProgress>
ScriptedInteraction::beginProgress(QWidget* parent, const QString& caption, const QString& text) {
    // take() has just appended this call, so size() - 1 is its index; an unanswered call gets
    // cancelAt 0 and never cancels.
    const auto answer = take(makeCall(Kind::Progress, parent, caption, text));
    // An unscripted progress window (already failed) lets the task run on.
    return std::make_unique<Progress>(this, int(m_calls.size()) - 1, answer ? answer->cancelAt : 0);
}

// The scope -------------------------------------------------------------------

ScriptedInteractionScope::ScriptedInteractionScope() {
    // The raw pointer is kept before ownership moves to the platform, so the scope can still reach
    // the service while it is installed.
    auto service = std::make_unique<ScriptedInteraction>();
    m_service = service.get();
    // setInteraction hands back the service it replaces, which the scope keeps until it puts it
    // back.
    m_previous = platform::setInteraction(std::move(service));
}

ScriptedInteractionScope::~ScriptedInteractionScope() {
    // Reinstalling the previous service hands ours back, and ours is destroyed when this
    // destructor ends, after verifyAllUsed has run.
    std::unique_ptr<platform::IInteraction> ours = platform::setInteraction(std::move(m_previous));
    if (ours.get() != m_service) {
        // Someone installed another service inside the scope and so already
        // destroyed ours; there is nothing left to check.
        testsupport::failCurrentTest(QStringLiteral("The interaction service was replaced inside a "
                                                    "ScriptedInteractionScope and not restored"),
                                     __FILE__, __LINE__);
        return;
    }
    m_service->verifyAllUsed();
}
