// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecoveryStore.h"

#include "FileBytes.h"
#include "SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// File names inside each session folder: the lock, the material's summary and bytes, and the list
// of open files.
const QString LockName = QStringLiteral("lock");
const QString InfoName = QStringLiteral("material.json");
const QString BytesName = QStringLiteral("material._xmat");
const QString OpenName = QStringLiteral("open.json");
// What a session's summaries may weigh; anything larger is not ours.
constexpr qint64 MostInfoBytes = 4 * 1024 * 1024;

// The size check runs before any bytes are read. An oversized, unreadable or non-object file gives
// an empty object, which callers treat like a missing file.
QJsonObject readJson(const QString &path)
{
    if (QFileInfo(path).size() > MostInfoBytes) {
        return {};
    }
    std::string text;
    QString error;
    if (!readFileBytes(FilePath(path), text, error)) {
        return {};
    }
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// A non-array value gives an empty list. Non-string items become empty strings.
QStringList toStrings(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &item : value.toArray()) {
        strings.append(item.toString());
    }
    return strings;
}

} // namespace

RecoveryStore::RecoveryStore(QString folder) : m_folder(std::move(folder)) {}

RecoveryStore::~RecoveryStore() = default;

// `error` must not be null. The name begins with a UTC timestamp, so names sort by start time. The
// random 32-bit value, written as 8 zero-padded hex digits, separates editors started in the same
// second.
bool RecoveryStore::start(QString *error)
{
    const QString name = QStringLiteral("%1-%2")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QString session = QDir(m_folder).filePath(name);
    if (!QDir().mkpath(session)) {
        *error = QStringLiteral("cannot make %1").arg(session);
        return false;
    }
    auto lock = std::make_unique<QLockFile>(QDir(session).filePath(LockName));
    // Held for the editor's life: only a dead owner makes it stale.
    lock->setStaleLockTime(0);
    // Timeout 0 means no wait. A folder that cannot be locked is deleted again, so no half-made
    // session is left behind.
    if (!lock->tryLock(0)) {
        *error = QStringLiteral("cannot lock %1").arg(session);
        QDir(session).removeRecursively();
        return false;
    }
    m_session = session;
    m_lock = std::move(lock);
    return true;
}

// Does nothing before `start()` or after an earlier `finish()`. The lock is released before the
// folder is deleted.
void RecoveryStore::finish()
{
    if (m_session.isEmpty()) {
        return;
    }
    m_lock.reset(); // unlocks and removes the lock file
    QDir(m_session).removeRecursively();
    m_session.clear();
}

// Folder names sort by their timestamp prefix, so reversing the ascending listing gives newest
// first. This editor's own session is skipped.
std::vector<RecoveryStore::LeftBehind> RecoveryStore::leftBehind() const
{
    std::vector<LeftBehind> found;
    QStringList names = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::reverse(names.begin(), names.end());
    for (const QString &name : names) {
        const QString folder = QDir(m_folder).filePath(name);
        if (folder == m_session) {
            continue;
        }
        // Shared so that copies of a `LeftBehind` keep the same lock held. It is released only by
        // `remove()` or when the last copy goes.
        auto lock = std::make_shared<QLockFile>(QDir(folder).filePath(LockName));
        lock->setStaleLockTime(0);
        // A lock held by a running editor is refused; one whose owner died is taken over.
        if (!lock->tryLock(0)) {
            continue;
        }
        LeftBehind session;
        session.folder = folder;
        session.lock = lock;
        session.openFiles = toStrings(readJson(QDir(folder).filePath(OpenName)).value(QStringLiteral("files")));
        const QJsonObject info = readJson(QDir(folder).filePath(InfoName));
        // A material counts only when the summary says format 1 and the bytes file exists. A
        // missing `open.json` just gives no open files.
        if (info.value(QStringLiteral("format")).toInt() == 1 &&
            QFileInfo::exists(QDir(folder).filePath(BytesName))) {
            session.hasMaterial = true;
            session.material.originalPath = info.value(QStringLiteral("path")).toString();
            session.material.written =
                QDateTime::fromString(info.value(QStringLiteral("written")).toString(), Qt::ISODateWithMs);
            session.material.changes = toStrings(info.value(QStringLiteral("changes")));
        }
        if (!session.hasMaterial && session.openFiles.isEmpty()) {
            // Nothing worth offering: an editor that died before it had anything.
            remove(session);
            continue;
        }
        found.push_back(std::move(session));
    }
    return found;
}

// Only builds the path; it does not check that the file exists.
QString RecoveryStore::materialFile(const LeftBehind &session)
{
    return QDir(session.folder).filePath(BytesName);
}

// Unlocks before deleting, and also works for a session that holds no lock.
void RecoveryStore::remove(LeftBehind &session)
{
    if (session.lock) {
        session.lock->unlock();
        session.lock.reset();
    }
    QDir(session.folder).removeRecursively();
}

bool RecoveryStore::writeMaterial(const QString &sessionFolder, const Material &material,
                                  QString *error)
{
    // The bytes first, then what they are: a summary always names whole bytes.
    if (!SafeFileWriter::replace(QDir(sessionFolder).filePath(BytesName), material.bytes, error)) {
        return false;
    }
    const QJsonObject info{
        {QStringLiteral("format"), 1},
        {QStringLiteral("path"), material.originalPath},
        {QStringLiteral("written"), material.written.toString(Qt::ISODateWithMs)},
        {QStringLiteral("changes"), QJsonArray::fromStringList(material.changes)},
    };
    return SafeFileWriter::replace(QDir(sessionFolder).filePath(InfoName),
                                   QJsonDocument(info).toJson().toStdString(), error);
}

// Results are ignored. Removing either file is enough for `leftBehind()` to see no material, since
// it needs both.
void RecoveryStore::removeMaterial(const QString &sessionFolder)
{
    QFile::remove(QDir(sessionFolder).filePath(InfoName));
    QFile::remove(QDir(sessionFolder).filePath(BytesName));
}

// Replaces the whole list under the key `files`, which `leftBehind()` reads back.
bool RecoveryStore::writeOpenFiles(const QString &sessionFolder, const QStringList &files,
                                   QString *error)
{
    const QJsonObject open{{QStringLiteral("files"), QJsonArray::fromStringList(files)}};
    return SafeFileWriter::replace(QDir(sessionFolder).filePath(OpenName),
                                   QJsonDocument(open).toJson().toStdString(), error);
}
