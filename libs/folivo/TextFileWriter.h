#pragma once

// A text file written as UTF-8 on a thread of its own: the caller hands over
// pieces of text and goes on making the next ones while the last are encoded
// and written. The file is replaced only when every piece is written and the
// whole is on the disk; until then, and after any failure, the old file stays.

#include <QSaveFile>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace folivo {

class TTextFileWriter {
public:
    explicit TTextFileWriter(const QString& fileName);
    // Stops the thread; the file stays as it was unless committed.
    ~TTextFileWriter();
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;

    // Creates the temporary file and starts the thread; false when the file cannot be created.
    bool open();
    // Hands a piece over, waiting while several are still to be written, and
    // gives back an empty string to fill next (one written before, so its
    // room is used again).
    QString write(QString piece);
    // Waits for the pieces, then puts the file in place. False, with the
    // reason in errorString, when a write or the replacement failed.
    bool commit();
    QString errorString() const { return m_error; }

private:
    void run();
    void stop();

    QSaveFile m_file;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_pieces;
    std::vector<QString> m_spare; // written pieces, emptied
    bool m_closing = false;
    bool m_failed = false;
    QString m_error;
};

} // namespace folivo
