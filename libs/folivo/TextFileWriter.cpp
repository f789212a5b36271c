#include "TextFileWriter.h"

#include <QStringEncoder>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace folivo {

namespace {

// Pieces waiting for the thread at most: enough to keep it busy, little memory.
constexpr size_t kWaiting = 4;
// Written bytes the disk is asked to start on, so the final sync waits for the last of them only.
constexpr qint64 kStartWriteback = 1024 * 1024;

} // namespace

TTextFileWriter::TTextFileWriter(const QString& fileName)
    : m_file(fileName) {}

TTextFileWriter::~TTextFileWriter() {
    stop();
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool TTextFileWriter::open() {
    // Unbuffered: a write that fails shows in its own result, not in a later flush.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

QString TTextFileWriter::write(QString piece) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pieces.size() < kWaiting || m_failed; });
    if (m_failed || !m_thread.joinable()) {
        piece.resize(0);
        return piece;
    }
    m_pieces.push_back(std::move(piece));
    QString next;
    if (!m_spare.empty()) {
        next = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    m_changed.notify_all();
    return next;
}

void TTextFileWriter::stop() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool TTextFileWriter::commit() {
    stop();
    if (!m_file.isOpen())
        return false;
    if (m_failed || !m_file.commit()) {
        if (m_error.isEmpty())
            m_error = m_file.errorString();
        m_file.cancelWriting();
        return false;
    }
    return true;
}

void TTextFileWriter::run() {
    qint64 offset = 0, started = 0;
    QStringEncoder encoder(QStringConverter::Utf8);
    QByteArray bytes;
    QString piece;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (piece.capacity() > 0) {
                piece.resize(0);
                m_spare.push_back(std::move(piece));
            }
            m_changed.wait(lock, [this] { return !m_pieces.empty() || m_closing; });
            if (m_pieces.empty())
                return;
            piece = std::move(m_pieces.front());
            m_pieces.pop_front();
        }
        m_changed.notify_all();
        // Encoded into one buffer used again for every piece.
        bytes.resize(encoder.requiredSpace(piece.size()));
        const qsizetype length = encoder.appendToBuffer(bytes.data(), piece) - bytes.data();
        if (m_file.write(bytes.constData(), length) != length) {
            std::lock_guard lock(m_mutex);
            m_failed = true;
            m_error = m_file.errorString();
            m_pieces.clear();
            m_changed.notify_all();
            return;
        }
        offset += length;
#ifdef Q_OS_LINUX
        if (offset - started >= kStartWriteback) {
            ::sync_file_range(m_file.handle(), started, offset - started, SYNC_FILE_RANGE_WRITE);
            started = offset;
        }
#endif
    }
}

} // namespace folivo
