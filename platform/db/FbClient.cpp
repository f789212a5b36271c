/*
 * Wraps the Firebird object API for the dataset layer. fb::check turns a status that holds errors
 * into a DatabaseError with the formatted message, the SQL code and every GDS code. Xpb builds the
 * parameter blocks for attachments and transactions. FbAttachment creates, attaches, adopts,
 * detaches or drops a database and runs statements, each in a transaction of its own.
 * FbTransaction starts read-committed transactions and rolls back any that is still open when it
 * is destroyed. The master interface and the dispatcher are fetched once and shared by every call,
 * and each API call is followed by a check of its own Status before the next step runs.
 */
#include "db/FbClient.h"

#include "db/FbStatus.h"

#include <firebird/Interface.h>

#include <QFile>

using namespace Firebird;
using platform::db::fb::Status;

namespace platform::db {

namespace fb {

IMaster* master() {
    // A function-local static is initialised once, on first use, and the language makes that
    // initialisation thread-safe.
    static IMaster* m = fb_get_master_interface();
    return m;
}

void check(IStatus* status) {
    // A status holding only warnings, or nothing, throws nothing.
    if (!(status->getState() & IStatus::STATE_ERRORS))
        return;
    char buffer[2048];
    // formatStatus writes the whole vector as text, cut to the buffer size.
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    const ISC_STATUS* errors = status->getErrors();
    // Every code of the vector: the one that tells what happened (a lost
    // connection, a conflict) is often not the first.
    QVector<long> codes;
    // The vector is a list of argument kinds, each followed by its value, ending in isc_arg_end,
    // and only gds entries hold codes. A cstring takes three slots (kind, length, pointer) and
    // every other kind takes two. Example: {isc_arg_gds, A, isc_arg_string, s, isc_arg_gds, B,
    // isc_arg_end} yields codes {A, B}.
    for (const ISC_STATUS* p = errors; *p != isc_arg_end;) {
        switch (*p) {
        case isc_arg_gds:
            codes << long(p[1]);
            p += 2;
            break;
        case isc_arg_cstring:
            p += 3;
            break;
        default:
            p += 2;
            break;
        }
    }
    // isc_sqlcode derives the SQL code from the same vector.
    const int sqlCode = int(isc_sqlcode(errors));
    throw DatabaseError(QString::fromUtf8(buffer).trimmed(), sqlCode, codes);
}

} // namespace fb

namespace {

IProvider* dispatcher() {
    static IProvider* p = fb::master()->getDispatcher();
    return p;
}

// Owns an XPB builder for the length of one call.
class Xpb {
public:
    // kind selects the type of block (DPB for attachments, TPB for transactions); the builder
    // starts empty.
    explicit Xpb(unsigned kind) {
        Status st;
        m_xpb = fb::master()->getUtilInterface()->getXpbBuilder(&st, kind, nullptr, 0);
        st.ok();
    }
    // The pointer that buffer() returns belongs to the builder, so it must be passed on before the
    // Xpb goes out of scope. Copying is deleted so the builder is disposed of exactly once.
    ~Xpb() { m_xpb->dispose(); }
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    void tag(unsigned char tag) {
        Status st;
        m_xpb->insertTag(&st, tag);
        st.ok();
    }
    void integer(unsigned char tag, int value) {
        Status st;
        m_xpb->insertInt(&st, tag, value);
        st.ok();
    }
    void text(unsigned char tag, const QString& value) {
        Status st;
        // The string goes in as UTF-8, and the temporary byte array lives until the call returns.
        m_xpb->insertString(&st, tag, value.toUtf8().constData());
        st.ok();
    }
    unsigned length() {
        Status st;
        unsigned n = m_xpb->getBufferLength(&st);
        st.ok();
        return n;
    }
    const unsigned char* buffer() {
        Status st;
        const unsigned char* b = m_xpb->getBuffer(&st);
        st.ok();
        return b;
    }

private:
    IXpbBuilder* m_xpb = nullptr;
};

void fillConnectDpb(Xpb& dpb, const ConnectParams& p) {
    // Marks the file name as UTF-8, which matches the encoding that databaseName produces.
    dpb.tag(isc_dpb_utf8_filename);
    // An empty user, password or role is left out of the block.
    if (!p.user.isEmpty())
        dpb.text(isc_dpb_user_name, p.user);
    if (!p.password.isEmpty())
        dpb.text(isc_dpb_password, p.password);
    if (!p.role.isEmpty())
        dpb.text(isc_dpb_sql_role_name, p.role);
    // The connection charset falls back to UTF8 when none is given.
    dpb.text(isc_dpb_lc_ctype, p.charset.isEmpty() ? QStringLiteral("UTF8") : p.charset);
}

QByteArray databaseName(const QString& database) {
    return database.toUtf8();
}

} // namespace

// ---------------------------------------------------------------- transaction

FbTransaction::FbTransaction(IAttachment* attachment, TransactionKind kind, int lockTimeoutSeconds) {
    // Every transaction is read committed with record versions, so a read takes the last committed
    // version of a row instead of waiting for it. Read-only transactions never wait on locks.
    // Read-write ones wait up to lockTimeoutSeconds when it is positive and otherwise fail at once
    // on a lock conflict.
    Xpb tpb(IXpbBuilder::TPB);
    tpb.tag(isc_tpb_read_committed);
    tpb.tag(isc_tpb_rec_version);
    if (kind == TransactionKind::ReadOnly) {
        tpb.tag(isc_tpb_read);
        tpb.tag(isc_tpb_nowait);
    } else {
        tpb.tag(isc_tpb_write);
        if (lockTimeoutSeconds > 0) {
            tpb.tag(isc_tpb_wait);
            tpb.integer(isc_tpb_lock_timeout, lockTimeoutSeconds);
        } else {
            tpb.tag(isc_tpb_nowait);
        }
    }
    Status st;
    m_tra = attachment->startTransaction(&st, tpb.length(), tpb.buffer());
    st.ok();
}

FbTransaction::~FbTransaction() {
    // An open transaction is rolled back. If the rollback fails, the interface is released instead
    // of anything being thrown from the destructor.
    if (m_tra) {
        Status st;
        m_tra->rollback(&st);
        if (st.failed())
            m_tra->release();
        m_tra = nullptr;
    }
}

void FbTransaction::commit() {
    // Once the transaction has ended, commit and rollback both return without doing anything.
    if (!m_tra)
        return;
    Status st;
    m_tra->commit(&st);
    st.ok();
    m_tra = nullptr; // commit releases the interface
}

void FbTransaction::rollback() {
    if (!m_tra)
        return;
    Status st;
    m_tra->rollback(&st);
    st.ok();
    m_tra = nullptr;
}

// ----------------------------------------------------------------- attachment

FbAttachment::FbAttachment(IAttachment* att, QString database, bool owned)
    : m_att(att)
    , m_owned(owned)
    , m_database(std::move(database)) {}

// Wraps a handle owned elsewhere. addRef keeps it alive, and owned = false makes the destructor
// and detach() only drop that reference, never detaching the database.
std::unique_ptr<FbAttachment> FbAttachment::adopt(IAttachment* handle, const QString& database) {
    if (!handle)
        throw DatabaseError(QStringLiteral("База данных не подключена"));
    handle->addRef();
    return std::unique_ptr<FbAttachment>(new FbAttachment(handle, database, false));
}

FbAttachment::~FbAttachment() {
    // A borrowed handle drops its reference and is nulled, so the detach below runs only for owned
    // handles.
    if (m_att && !m_owned) {
        m_att->release();
        m_att = nullptr;
    }
    if (m_att) {
        Status st;
        m_att->detach(&st);
        if (st.failed())
            m_att->release();
        m_att = nullptr;
    }
}

// The items used only at creation (dialect, page size, default charset, forced writes) follow the
// ordinary connection items in the same block.
std::unique_ptr<FbAttachment> FbAttachment::create(const CreateParams& params) {
    Xpb dpb(IXpbBuilder::DPB);
    fillConnectDpb(dpb, params);
    dpb.integer(isc_dpb_sql_dialect, params.dialect);
    dpb.integer(isc_dpb_page_size, params.pageSize);
    dpb.text(isc_dpb_set_db_charset, params.defaultCharset);
    dpb.integer(isc_dpb_force_write, params.forcedWrites ? 1 : 0);
    Status st;
    const QByteArray name = databaseName(params.database);
    // name holds the UTF-8 bytes for the whole call.
    IAttachment* att = dispatcher()->createDatabase(&st, name.constData(), dpb.length(), dpb.buffer());
    st.ok();
    return std::unique_ptr<FbAttachment>(new FbAttachment(att, params.database));
}

std::unique_ptr<FbAttachment> FbAttachment::attach(const ConnectParams& params) {
    Xpb dpb(IXpbBuilder::DPB);
    fillConnectDpb(dpb, params);
    Status st;
    const QByteArray name = databaseName(params.database);
    IAttachment* att = dispatcher()->attachDatabase(&st, name.constData(), dpb.length(), dpb.buffer());
    st.ok();
    return std::unique_ptr<FbAttachment>(new FbAttachment(att, params.database));
}

void FbAttachment::detach() {
    if (!m_att)
        return;
    if (!m_owned) {
        m_att->release();
        m_att = nullptr;
        return;
    }
    Status st;
    m_att->detach(&st);
    // When the detach fails, the handle is still released and cleared before st.ok() reports the
    // error.
    if (st.failed()) {
        // A detach the server cannot take (the connection is gone) still
        // lets the attachment go here.
        m_att->release();
        m_att = nullptr;
        st.ok();
    }
    m_att = nullptr;
}

void FbAttachment::dropDatabase() {
    if (!m_att)
        return;
    Status st;
    m_att->dropDatabase(&st);
    st.ok();
    // This line runs only when the drop succeeded; the drop ends the attachment, so no detach
    // follows.
    m_att = nullptr;
}

std::unique_ptr<FbTransaction> FbAttachment::startTransaction(TransactionKind kind) const {
    // Throws once the attachment has been detached or dropped. Every transaction takes the
    // attachment's lock timeout.
    if (!m_att)
        throw DatabaseError(QStringLiteral("База данных не подключена"));
    return std::make_unique<FbTransaction>(m_att, kind, m_lockTimeout);
}

void FbAttachment::execute(const QString& sql) {
    // A statement without results runs in a read-write transaction of its own, and that
    // transaction is committed only after the statement succeeds. If an exception leaves the
    // method, the destructor of tra rolls the transaction back.
    auto tra = startTransaction(TransactionKind::ReadWrite);
    Status st;
    const QByteArray text = sql.toUtf8();
    // Dialect 3, with no input or output messages.
    m_att->execute(&st, tra->handle(), text.size(), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    st.ok();
    tra->commit();
}

namespace {

// Reads the whole blob in 16 KB chunks. RESULT_SEGMENT means the chunk was filled with part of a
// longer segment, so both codes append and loop. Any other result, whether the end of the data or
// an error, stops the loop, and the st.ok() after it tells the two apart.
QString readTextBlob(IAttachment* att, ITransaction* tra, ISC_QUAD* id) {
    Status st;
    fb::Ref<IBlob> blob(att->openBlob(&st, tra, id, 0, nullptr));
    st.ok();
    QByteArray data;
    char chunk[16384];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
        if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
            break;
        data.append(chunk, int(got));
    }
    st.ok();
    blob->close(&st);
    st.ok();
    blob.release(); // close released the interface
    return QString::fromUtf8(data);
}

} // namespace

// Runs a query in a read-only transaction and returns every row as strings, with NULL as a null
// QString. The output metadata is rebuilt so that the engine converts each column that is not a
// blob to VARCHAR in UTF8. Blobs keep their type and are read as UTF-8 text.
QVector<QStringList> FbAttachment::selectText(const QString& sql) {
    auto tra = startTransaction(TransactionKind::ReadOnly);
    Status st;
    const QByteArray text = sql.toUtf8();
    fb::Ref<IStatement> stmt(m_att->prepare(&st, tra->handle(), text.size(), text.constData(), 3,
                                            IStatement::PREPARE_PREFETCH_METADATA));
    st.ok();
    fb::Ref<IMessageMetadata> in(stmt->getOutputMetadata(&st));
    st.ok();
    const unsigned count = in->getCount(&st);
    fb::Ref<IMetadataBuilder> builder(in->getBuilder(&st));
    st.ok();
    // Every column but blobs arrives as UTF-8 text, converted by the engine.
    for (unsigned i = 0; i < count; ++i) {
        // The low bit of a type marks a nullable column; masking it off gives the base type.
        const unsigned type = in->getType(&st, i) & ~1u;
        if (type == SQL_BLOB)
            continue;
        const unsigned length = in->getLength(&st, i);
        const bool isText = type == SQL_TEXT || type == SQL_VARYING;
        // SQL_VARYING + 1 is VARCHAR with the nullable bit, so every column keeps a null
        // indicator.
        builder->setType(&st, i, SQL_VARYING + 1);
        builder->setCharSet(&st, i, 4 /* UTF8 */);
        // Lengths of UTF8 text are in bytes, four a character: room for 64
        // characters (a BIGINT, a NUMERIC(18,4), a timestamp) and more.
        builder->setLength(&st, i, std::max(isText ? length : 0u, 64u * 4u));
        st.ok();
    }
    fb::Ref<IMessageMetadata> out(builder->getMetadata(&st));
    st.ok();

    fb::Ref<IResultSet> rs(stmt->openCursor(&st, tra->handle(), nullptr, nullptr, out.get(), 0));
    st.ok();
    // One buffer, sized from the rebuilt metadata, is reused for every fetch.
    QByteArray buffer(int(out->getMessageLength(&st)), '\0');
    QVector<QStringList> rows;
    while (rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
        QStringList row;
        const char* base = buffer.constData();
        for (unsigned i = 0; i < count; ++i) {
            // The null indicator is a short, and any value other than zero means NULL.
            if (*reinterpret_cast<const short*>(base + out->getNullOffset(&st, i)) != 0) {
                row << QString();
                continue;
            }
            const char* data = base + out->getOffset(&st, i);
            if ((out->getType(&st, i) & ~1u) == SQL_BLOB) {
                ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(data);
                row << readTextBlob(m_att, tra->handle(), &id);
            } else {
                // A VARCHAR value starts with its byte length as an unsigned short, followed by
                // the bytes themselves.
                const unsigned short len = *reinterpret_cast<const unsigned short*>(data);
                row << QString::fromUtf8(data + 2, len);
            }
        }
        rows << row;
    }
    st.ok();
    rs->close(&st);
    st.ok();
    rs.release(); // close released the cursor
    // The commit comes after the cursor is closed. If anything before it throws, the destructor of
    // tra rolls the transaction back.
    tra->commit();
    return rows;
}

} // namespace platform::db
