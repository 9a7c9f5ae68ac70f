#include "MaterialDocument.h"

#include "ChangeValueCommand.h"
#include "vxFileStream.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QUndoStack>

#include <cerrno>
#include <cstring>
#include <exception>
#include <ios>
#include <new>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr std::uint32_t StreamBufferSize = 200000;

// The reason an operation stopped: the report that threw, else the exception's own text.
QString failureReason(const std::exception &exception)
{
    if (dynamic_cast<const std::bad_alloc *>(&exception) != nullptr) {
        return QStringLiteral("Not enough memory.");
    }
    const std::string &message = vxLastErrorMessage();
    return QString::fromLatin1(message.empty() ? exception.what() : message);
}

void setError(QString *error, const QString &text)
{
    if (error != nullptr) {
        *error = text;
    }
}

// After the rename, the folder's entry must reach the disk too, or a power cut may bring
// back the old file (or none).
void syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
#else
    Q_UNUSED(path);
#endif
}

struct NativePaths
{
    QMutex mutex;
    QHash<QString, QByteArray> bytes;
};

NativePaths &nativePaths()
{
    static NativePaths paths;
    return paths;
}

} // namespace

void MaterialDocument::rememberNativePath(const QString &path, const QByteArray &bytes)
{
    NativePaths &paths = nativePaths();
    const QMutexLocker locker(&paths.mutex);
    paths.bytes.insert(path, bytes);
}

QByteArray MaterialDocument::nativePath(const QString &path)
{
    NativePaths &paths = nativePaths();
    {
        const QMutexLocker locker(&paths.mutex);
        const auto found = paths.bytes.constFind(path);
        if (found != paths.bytes.constEnd()) {
            return *found;
        }
    }
    return QFile::encodeName(path);
}

MaterialDocument::MaterialDocument(QString path, std::unique_ptr<vxDummyClass::xmatFile> file)
    : m_path(std::move(path)), m_file(std::move(file)), m_undoStack(std::make_unique<QUndoStack>())
{
    connect(m_undoStack.get(), &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
}

MaterialDocument::~MaterialDocument()
{
    // The commands point into the file's objects: they go first.
    m_undoStack.reset();
}

std::unique_ptr<MaterialDocument>
MaterialDocument::open(const QString &path, QString *error,
                       std::unique_ptr<vxDummyClass::xmatFile> file)
{
    if (!file) {
        file = std::make_unique<vxDummyClass::xmatFile>();
    }
    vxClearLastErrorMessage();
    bool opened = false;
    QString openFailureText;
    try {
        vxInFileStream stream(nativePath(path).toStdString(), StreamBufferSize,
                              std::ios_base::in | std::ios_base::binary);
        opened = stream.isOpen();
        if (!opened) {
            // The stream's own warning names the reason (a folder, a pipe, too big, missing).
            openFailureText = QFile::decodeName(QByteArray::fromStdString(stream.openFailure()));
            if (!openFailureText.endsWith(QLatin1Char('.'))) {
                openFailureText += QLatin1Char('.');
            }
        }
        // A closed stream's first read reports (and logs) the failure; the reason shown is
        // that the file could not be opened.
        file->read(stream);
        std::unique_ptr<MaterialDocument> document(new MaterialDocument(path, std::move(file)));
        document->m_openedSize = stream.size();
        document->m_trailingBytes = stream.size() - stream.tell();
        return document;
    } catch (const std::exception &exception) {
        setError(error, opened ? failureReason(exception) : openFailureText);
        return nullptr;
    }
}

bool MaterialDocument::writeToMemory(std::string &bytes, QString *error)
{
    vxClearLastErrorMessage();
    try {
        vxOutFileStream stream;
        stream.openMemory(QFile::encodeName(m_path).toStdString(), StreamBufferSize);
        m_file->write(stream);
        bytes = stream.memoryBytes();
        return true;
    } catch (const std::exception &exception) {
        setError(error, failureReason(exception));
        return false;
    }
}

bool MaterialDocument::save(const QString &path, QString *error)
{
    std::string bytes;
    if (!writeToMemory(bytes, error)) {
        return false;
    }
    QSaveFile output(path);
    const auto size = static_cast<qint64>(bytes.size());
    // commit() syncs the temporary file before it takes the old file's place.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        output.write(bytes.data(), size) != size || !output.commit()) {
        setError(error, output.errorString());
        return false;
    }
    syncFolderOf(path);
    m_path = path;
    markSaved();
    return true;
}

bool MaterialDocument::isModified() const
{
    return !m_undoStack->isClean();
}

void MaterialDocument::markSaved()
{
    m_undoStack->setClean();
}

void MaterialDocument::announceChange(const void *member)
{
    emit memberChanged(member);
}

bool MaterialDocument::changeBytes(void *member, const void *value, std::size_t size,
                                   const QString &label, bool merge)
{
    if (std::memcmp(member, value, size) == 0) {
        return false;
    }
    const auto length = static_cast<qsizetype>(size);
    m_undoStack->push(new ChangeValueCommand(this, member, ChangeValueCommand::Storage::Bytes,
                                             QByteArray(static_cast<const char *>(member), length),
                                             QByteArray(static_cast<const char *>(value), length),
                                             tr("Change '%1'").arg(label),
                                             merge ? m_editNumber : -1));
    return true;
}

bool MaterialDocument::changeString(std::string &member, const std::string &value,
                                    const QString &label, bool merge)
{
    if (member == value) {
        return false;
    }
    m_undoStack->push(
        new ChangeValueCommand(this, &member, ChangeValueCommand::Storage::String,
                               QByteArray(member.data(), static_cast<qsizetype>(member.size())),
                               QByteArray(value.data(), static_cast<qsizetype>(value.size())),
                               tr("Change '%1'").arg(label), merge ? m_editNumber : -1));
    return true;
}

bool MaterialDocument::changeGuid(std::uint8_t *guid16, const std::uint8_t *value,
                                  const QString &label, bool merge)
{
    return changeBytes(guid16, value, 16, label, merge);
}

void MaterialDocument::beginMacro(const QString &text)
{
    m_undoStack->beginMacro(text);
}

void MaterialDocument::endMacro()
{
    m_undoStack->endMacro();
}
