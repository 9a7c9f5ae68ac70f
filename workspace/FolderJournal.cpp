// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderJournal.h"

#include "FileBytes.h"
#include "SafeFileWriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>

namespace workspace {

namespace {

// The summary is written last, so its presence marks an entry whose before-files are all on disk.
const QString SummaryName = QStringLiteral("entry.json");
// A summary is a few lines per file; anything far larger is not ours.
constexpr qint64 MostSummaryBytes = 64 * 1024 * 1024;

QByteArray sha256(std::string_view bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256);
}

std::optional<JournalEntry> readEntry(const QString &folder)
{
    std::string text;
    QString error;
    const QString summary = QDir(folder).filePath(SummaryName);
    // A missing summary has size 0 and then fails to read; an oversized one is rejected without
    // being read.
    if (QFileInfo(summary).size() > MostSummaryBytes ||
        !readFileBytes(FilePath(summary), text, error)) {
        return std::nullopt;
    }
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    // JSON that fails to parse yields an empty object, whose format reads as 0 and is rejected
    // like any format but 1.
    if (object.value(QStringLiteral("format")).toInt() != 1) {
        return std::nullopt;
    }
    JournalEntry entry;
    entry.folder = folder;
    entry.name = object.value(QStringLiteral("name")).toString();
    entry.when = QDateTime::fromString(object.value(QStringLiteral("when")).toString(), Qt::ISODateWithMs);
    entry.openPath = object.value(QStringLiteral("openPath")).toString();
    // openStep becomes -1 when the summary has none, which is how writeSummary leaves it without
    // an open material.
    entry.openStep = object.value(QStringLiteral("openStep")).toInt(-1);
    for (const QJsonValue &value : object.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        JournalFile kept;
        kept.path = file.value(QStringLiteral("path")).toString();
        kept.beforeFile = file.value(QStringLiteral("before")).toString();
        // The size is stored as a JSON number. A missing size reads as -1, which no real file size
        // matches, so undo treats that file as changed since.
        kept.afterSize = qint64(file.value(QStringLiteral("afterSize")).toDouble(-1));
        kept.afterHash = QByteArray::fromHex(file.value(QStringLiteral("afterSha256")).toString().toLatin1());
        // Only names of our own making, inside the entry.
        if (kept.path.isEmpty() || kept.beforeFile.contains(QLatin1Char('/')) ||
            kept.beforeFile.contains(QLatin1Char('\\')) || kept.beforeFile.startsWith(QLatin1Char('.'))) {
            return std::nullopt;
        }
        entry.files.push_back(std::move(kept));
    }
    return entry;
}

} // namespace

FolderJournal::FolderJournal(QString folder) : m_folder(std::move(folder)) {}

FolderJournal::Recording FolderJournal::begin(const QString &name) const
{
    Recording recording;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Sorted by name is sorted by time; the process and a random part keep two editors'
    // entries of the same millisecond apart.
    recording.m_entry.folder = QDir(m_folder).filePath(
        now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
        QStringLiteral("-%1-%2").arg(QCoreApplication::applicationPid())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    recording.m_entry.name = name;
    recording.m_entry.when = now;
    return recording;
}

bool FolderJournal::Recording::add(const WrittenFile &written, QString *error)
{
    // The folder is made on the first add, so begin alone leaves nothing on disk.
    if (!QDir().mkpath(m_entry.folder)) {
        *error = QStringLiteral("cannot make %1").arg(m_entry.folder);
        return false;
    }
    JournalFile file;
    file.path = written.path;
    // Before-files are numbered by position: the first file kept is "0.before", the second
    // "1.before".
    file.beforeFile = QStringLiteral("%1.before").arg(m_entry.files.size());
    file.afterSize = qint64(written.after.size());
    file.afterHash = sha256(written.after);
    // The bytes are stored before the summary lists them, so a summary never names a before-file
    // that is not yet on disk.
    if (!SafeFileWriter::replace(QDir(m_entry.folder).filePath(file.beforeFile), written.before, error)) {
        return false;
    }
    m_entry.files.push_back(std::move(file));
    // The whole summary is rewritten after each file, listing every file kept so far.
    return writeSummary(error);
}

bool FolderJournal::Recording::setOpenMaterial(const QString &path, int undoIndex, QString *error)
{
    if (!QDir().mkpath(m_entry.folder)) {
        *error = QStringLiteral("cannot make %1").arg(m_entry.folder);
        return false;
    }
    m_entry.openPath = path;
    m_entry.openStep = undoIndex;
    return writeSummary(error);
}

bool FolderJournal::Recording::writeSummary(QString *error)
{
    QJsonArray files;
    for (const JournalFile &file : m_entry.files) {
        files.append(QJsonObject{
            {QStringLiteral("path"), file.path},
            {QStringLiteral("before"), file.beforeFile},
            {QStringLiteral("afterSize"), double(file.afterSize)},
            {QStringLiteral("afterSha256"), QString::fromLatin1(file.afterHash.toHex())},
        });
    }
    QJsonObject object{
        {QStringLiteral("format"), 1},
        {QStringLiteral("name"), m_entry.name},
        {QStringLiteral("when"), m_entry.when.toString(Qt::ISODateWithMs)},
        {QStringLiteral("files"), files},
    };
    // Without an open material both keys are left out, and readEntry then gives an empty path and
    // -1.
    if (!m_entry.openPath.isEmpty()) {
        object.insert(QStringLiteral("openPath"), m_entry.openPath);
        object.insert(QStringLiteral("openStep"), m_entry.openStep);
    }
    return SafeFileWriter::replace(QDir(m_entry.folder).filePath(SummaryName),
                                   QJsonDocument(object).toJson().toStdString(), error);
}

std::optional<JournalEntry> FolderJournal::latest() const
{
    // Sorting by name and then reversing puts the newest first. An entry without a readable
    // summary is passed over for the next older one.
    QStringList names = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::reverse(names.begin(), names.end());
    for (const QString &name : names) {
        if (std::optional<JournalEntry> entry = readEntry(QDir(m_folder).filePath(name))) {
            return entry;
        }
    }
    return std::nullopt;
}

JournalUndo FolderJournal::undo(const JournalEntry &entry) const
{
    JournalUndo done;
    for (const JournalFile &file : entry.files) {
        std::string now;
        QString error;
        if (!readFileBytes(FilePath(file.path), now, error)) {
            done.failed.append(file.path + QStringLiteral(": ") + error);
            continue;
        }
        std::string before;
        if (!readFileBytes(FilePath(QDir(entry.folder).filePath(file.beforeFile)), before, error)) {
            done.failed.append(file.path + QStringLiteral(": ") + error);
            continue;
        }
        // The size is compared first; the hash is the fuller test of whether the file is still
        // what was written.
        if (qint64(now.size()) != file.afterSize || sha256(now) != file.afterHash) {
            // Put back by an earlier try that failed on another file: nothing to do.
            if (now == before) {
                done.restored.append(file.path);
            } else {
                done.changedSince.append(file.path);
            }
            continue;
        }
        if (!SafeFileWriter::replace(file.path, before, &error)) {
            done.failed.append(file.path + QStringLiteral(": ") + error);
            continue;
        }
        done.restored.append(file.path);
    }
    // A file that could not be written keeps the entry, to try again.
    if (done.failed.isEmpty()) {
        // Files changed since do not keep the entry; only write or read failures do.
        discard(entry);
    }
    return done;
}

bool FolderJournal::discard(const JournalEntry &entry) const
{
    // Only a folder inside the journal's own.
    if (QFileInfo(entry.folder).absolutePath() != QFileInfo(m_folder).absoluteFilePath()) {
        return false;
    }
    return QDir(entry.folder).removeRecursively();
}

bool FolderJournal::discardAll() const
{
    bool removed = true;
    for (const QString &name : QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The removal comes before `&& removed`, so every folder is tried even after one fails.
        removed = QDir(QDir(m_folder).filePath(name)).removeRecursively() && removed;
    }
    return removed;
}

} // namespace workspace
