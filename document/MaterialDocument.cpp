// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialDocument.h"

#include "ChangeValueCommand.h"
#include "ListEntryCommands.h"
#include "ObjectWalker.h"
#include "SafeFileWriter.h"
#include "vxFileStream.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QFile>
#include <QUndoStack>

#include <algorithm>
#include <vector>
#include <atomic>
#include <cstring>
#include <exception>
#include <ios>
#include <new>
#include <thread>

namespace {

// Window size handed to both the input stream and the in-memory output stream.
constexpr std::uint32_t StreamBufferSize = 200000;

// The reason an operation stopped: the report that threw, else the exception's own text.
QString failureReason(const std::exception &exception)
{
    // An allocation failure leaves no report of its own, so it gets a fixed text.
    if (dynamic_cast<const std::bad_alloc *>(&exception) != nullptr) {
        return QStringLiteral("Not enough memory.");
    }
    // The report text is cleared at the start of each read, write and size refresh, so a message
    // found here belongs to the current operation; when it is empty, the exception's own text is
    // used.
    const std::string &message = vxLastErrorMessage();
    return QString::fromLatin1(message.empty() ? exception.what() : message);
}

void setError(QString *error, const QString &text)
{
    if (error != nullptr) {
        *error = text;
    }
}

// Atomic because tests set it while reads and writes on other threads read it in ProgressSteps.
std::atomic<std::int64_t> stepDelayMilliseconds{0};

// Thrown out of a read whose Progress said stop; it never leaves this file.
class Cancelled : public std::exception
{
public:
    // Cancelled derives from std::exception, so every catch that also catches std::exception must
    // catch Cancelled first.
    const char *what() const noexcept override { return "Cancelled."; }
};

// Tells a Progress how far the work is. A step delay is waited out in short slices,
// asking again after each, so that a stop is seen at once.
class ProgressSteps
{
public:
    // Keeps only a reference: the Progress passed in must outlive this object, as it does in
    // read() and writeTo(), where both live on the stack.
    explicit ProgressSteps(const MaterialDocument::Progress &progress) : m_progress(progress) {}

    // False when the work is to stop.
    bool step(std::uint64_t done, std::uint64_t total) const
    {
        // With no Progress there is nothing to ask and no delay to wait out; stepDelay only slows
        // work that reports progress.
        if (!m_progress) {
            return true;
        }
        if (!m_progress(done, total)) {
            return false;
        }
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + MaterialDocument::stepDelay();
        // Example: a 12 ms delay is slept as 5, 5 and 2 ms, and the Progress is asked after each
        // slice, so a stop is seen within about 5 ms.
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
            std::this_thread::sleep_for(
                std::min<Clock::duration>(end - now, std::chrono::milliseconds(5)));
            if (!m_progress(done, total)) {
                return false;
            }
        }
        return true;
    }

private:
    const MaterialDocument::Progress &m_progress;
};

// Counts what the reader has taken from the file each time it moves its window on.
class ProgressStream : public vxInFileStream
{
public:
    explicit ProgressStream(const ProgressSteps &steps) : m_steps(steps) {}

    void fill(std::uint32_t position) override
    {
        // The base class moves the window first, so tell() already counts the bytes just made
        // available.
        vxInFileStream::fill(position);
        if (!m_steps.step(tell(), size())) {
            // Throwing is the only way out of the reader's call chain; read() turns it into the
            // cancelled text.
            throw Cancelled();
        }
    }

private:
    const ProgressSteps &m_steps;
};

} // namespace

MaterialDocument::MaterialDocument(QString path, std::unique_ptr<vxDummyClass::xmatFile> file)
    : m_path(std::move(path)), m_file(std::move(file)), m_undoStack(std::make_unique<QUndoStack>())
{
    // "Modified" is derived solely from the undo stack, so undoing back to the saved index also
    // reports the document unmodified.
    connect(m_undoStack.get(), &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
    // The stack moves its index once a step is pushed, undone or redone, after all the
    // commands of a macro have run; connected first, so that every view sees the sizes.
    connect(m_undoStack.get(), &QUndoStack::indexChanged, this, [this] {
        if (m_sizesPending) {
            refreshSizes();
        }
    });
}

MaterialDocument::~MaterialDocument()
{
    // The commands point into the file's objects: they go first.
    m_undoStack.reset();
}

QString MaterialDocument::cancelledText()
{
    return tr("Cancelled.");
}

void MaterialDocument::setStepDelay(std::chrono::milliseconds delay)
{
    // Only whole milliseconds are kept; zero turns the wait in ProgressSteps into no wait at all.
    stepDelayMilliseconds = delay.count();
}

std::chrono::milliseconds MaterialDocument::stepDelay()
{
    return std::chrono::milliseconds(stepDelayMilliseconds.load());
}

std::unique_ptr<MaterialDocument>
MaterialDocument::open(const FilePath &path, QString *error,
                       std::unique_ptr<vxDummyClass::xmatFile> file, const Progress &progress)
{
    // On failure, read() has already filled *error; open() adds nothing to it.
    std::optional<Contents> contents = read(path, error, std::move(file), progress);
    if (!contents) {
        return nullptr;
    }
    return adopt(path.text(), std::move(*contents));
}

std::unique_ptr<MaterialDocument>
MaterialDocument::open(const QString &path, QString *error,
                       std::unique_ptr<vxDummyClass::xmatFile> file, const Progress &progress)
{
    return open(FilePath(path), error, std::move(file), progress);
}

std::optional<MaterialDocument::Contents>
MaterialDocument::read(const QString &path, QString *error,
                       std::unique_ptr<vxDummyClass::xmatFile> file, const Progress &progress)
{
    return read(FilePath(path), error, std::move(file), progress);
}

std::optional<MaterialDocument::Contents>
MaterialDocument::read(const FilePath &path, QString *error,
                       std::unique_ptr<vxDummyClass::xmatFile> file, const Progress &progress)
{
    if (!file) {
        // The caller may hand in its own file object to read into; without one, a fresh one is
        // made here.
        file = std::make_unique<vxDummyClass::xmatFile>();
    }
    // Cleared so failureReason() cannot report a message left over from an earlier operation.
    vxClearLastErrorMessage();
    bool opened = false;
    QString openFailureText;
    const ProgressSteps steps(progress);
    try {
        ProgressStream stream(steps);
        stream.open(path.native().toStdString(), StreamBufferSize,
                    std::ios_base::in | std::ios_base::binary);
        // When the open fails, the read still goes on, so that the failure surfaces as an
        // exception and is handled by the same catch as any read error.
        opened = stream.isOpen();
        if (!opened) {
            // The stream's own warning names the reason (a folder, a pipe, too big, missing).
            openFailureText = QFile::decodeName(QByteArray::fromStdString(stream.openFailure()));
            // Ensures the text ends with a full stop, whatever the stream's warning ended with.
            if (!openFailureText.endsWith(QLatin1Char('.'))) {
                openFailureText += QLatin1Char('.');
            }
        }
        // Gives the Progress its first call, with the total known, before any parsing starts; a
        // stop here leaves the handed-in file unread.
        if (!steps.step(0, stream.size())) {
            throw Cancelled();
        }
        // A closed stream's first read reports (and logs) the failure; the reason shown is
        // that the file could not be opened.
        file->read(stream);
        if (!steps.step(stream.tell(), stream.size())) {
            throw Cancelled();
        }
        Contents contents;
        contents.file = std::move(file);
        contents.openedSize = stream.size();
        // Bytes after the point where the reader stopped: a 1000-byte file that the reader leaves
        // at 960 gives trailingBytes 40.
        contents.trailingBytes = stream.size() - stream.tell();
        return contents;
    } catch (const Cancelled &) {
        setError(error, cancelledText());
        return std::nullopt;
    } catch (const std::exception &exception) {
        // If the file never opened, the stream's open failure is shown in place of whatever the
        // read threw on the closed stream.
        setError(error, opened ? failureReason(exception) : openFailureText);
        return std::nullopt;
    }
}

std::unique_ptr<MaterialDocument> MaterialDocument::adopt(const QString &path, Contents contents)
{
    // Built with new because the constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<MaterialDocument> document(
        new MaterialDocument(path, std::move(contents.file)));
    document->m_openedSize = contents.openedSize;
    document->m_trailingBytes = contents.trailingBytes;
    return document;
}

bool MaterialDocument::writeToMemory(std::string &bytes, QString *error) const
{
    vxClearLastErrorMessage();
    try {
        vxOutFileStream stream;
        // The document's path is only passed as the stream's name; the bytes are collected in
        // memory and taken out below.
        stream.openMemory(QFile::encodeName(m_path).toStdString(), StreamBufferSize);
        m_file->write(stream);
        // `bytes` is assigned only on success; after a failure it holds whatever it held before
        // the call.
        bytes = stream.memoryBytes();
        return true;
    } catch (const std::exception &exception) {
        setError(error, failureReason(exception));
        return false;
    }
}

bool MaterialDocument::save(const FilePath &path, QString *error, const Progress &progress)
{
    if (!writeTo(path, error, progress)) {
        return false;
    }
    // The path and the clean state change only after the file has been written in full.
    savedAs(path.text());
    return true;
}

bool MaterialDocument::save(const QString &path, QString *error, const Progress &progress)
{
    return save(FilePath(path), error, progress);
}

bool MaterialDocument::writeTo(const FilePath &path, QString *error, const Progress &progress) const
{
    const ProgressSteps steps(progress);
    // A first call with 0 of 0 lets the caller stop before the whole file is serialised into
    // memory.
    if (!steps.step(0, 0)) {
        setError(error, cancelledText());
        return false;
    }
    std::string bytes;
    if (!writeToMemory(bytes, error)) {
        return false;
    }
    SafeFileWriter writer(path);
    SafeFileWriter::Progress report;
    // Without a Progress, the writer gets an empty callback, so no step delay is waited out during
    // the write.
    if (progress) {
        report = [&steps](std::uint64_t done, std::uint64_t total) {
            return steps.step(done, total);
        };
    }
    if (!writer.writeFile(bytes, report)) {
        // The writer's own stop flag tells a cancelled write from a failed one, so the two get
        // different reasons.
        setError(error, writer.wasStopped() ? cancelledText() : writer.errorString());
        return false;
    }
    return true;
}

bool MaterialDocument::writeTo(const QString &path, QString *error, const Progress &progress) const
{
    return writeTo(FilePath(path), error, progress);
}

void MaterialDocument::savedAs(const QString &path)
{
    m_path = path;
    markSaved();
    // Re-summed after the save, so the rows show the sizes the saved file holds.
    refreshSizes();
}

bool MaterialDocument::isModified() const
{
    return !m_undoStack->isClean();
}

void MaterialDocument::markSaved()
{
    m_undoStack->setClean();
}

void MaterialDocument::restoredAs(const QString &path)
{
    m_path = path;
    // No state of its undo stack is the saved one.
    m_undoStack->resetClean();
}

void MaterialDocument::announceChange(const void *member)
{
    emit memberChanged(member);
}

bool MaterialDocument::changeBytes(void *member, const void *value, std::size_t size,
                                   const QString &label, bool merge)
{
    // An unchanged value pushes nothing, so a redundant edit does not mark the document modified.
    if (std::memcmp(member, value, size) == 0) {
        return false;
    }
    const auto length = static_cast<qsizetype>(size);
    // The before bytes are copied from the member now, so undo restores exactly these bytes.
    // Example: label "Unknown1" names the step "Change 'Unknown1'".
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
    // A GUID is a plain 16-byte change, so it goes through the same byte comparison and command.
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

bool MaterialDocument::insertEntry(const ModelList &list, int index, ListEntry entry,
                                   const QString &text)
{
    // index may equal size(): that appends. A list with no owner, or an entry of the wrong kind,
    // pushes nothing.
    if (list.owner == nullptr || index < 0 || static_cast<std::size_t>(index) > list.size() ||
        !entry.fits(list.kind)) {
        return false;
    }
    m_undoStack->push(new ListEntryCommand(this, list, index, ListEntryCommand::Direction::Insert,
                                           std::move(entry), text));
    return true;
}

bool MaterialDocument::removeEntry(const ModelList &list, int index, const QString &text)
{
    // Unlike insertion, removal needs an existing entry, so index must be below size().
    if (list.owner == nullptr || index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return false;
    }
    m_undoStack->push(new ListEntryCommand(this, list, index, ListEntryCommand::Direction::Remove,
                                           ListEntry(), text));
    return true;
}

bool MaterialDocument::moveEntry(const ModelList &list, int from, int to, const QString &text)
{
    const auto size = static_cast<int>(list.owner == nullptr ? 0 : list.size());
    // A list with no owner counts as size 0, so every move on it is refused; from == to is refused
    // as well, since that move would push a step that changes nothing.
    if (from < 0 || to < 0 || from >= size || to >= size || from == to) {
        return false;
    }
    m_undoStack->push(new MoveEntryCommand(this, list, from, to, text));
    return true;
}

void MaterialDocument::announceEntryInserted(const ModelList &list, int index)
{
    emit entryInserted(list, index);
}

void MaterialDocument::announceEntryAboutToBeRemoved(const ModelList &list, int index)
{
    emit entryAboutToBeRemoved(list, index);
}

void MaterialDocument::announceEntryRemoved(const ModelList &list, int index)
{
    emit entryRemoved(list, index);
}

void MaterialDocument::announceEntryMoved(const ModelList &list, int from, int to)
{
    emit entryMoved(list, from, to);
}

namespace {

// Finds every property object of a file and sets its stored DataSize to the written one.
class StoredSizes : public ObjectWalker
{
public:
    // Addresses of the members that took a new value, announced by refreshSizes once every size is
    // set.
    std::vector<const void *> changed;


    void visit(vxDummyClass::WrittenClassBase &object) override
    {
        // A dynamic cast, since a property object can sit anywhere among the visited objects.
        if (auto *owner = dynamic_cast<vxDummyClass::bCAccessorPropertyObject *>(&object);
            owner != nullptr && owner->HasPropertyObject) {
            const std::uint32_t nameSize =
                2 + static_cast<std::uint32_t>(
                        std::min<std::size_t>(owner->ClassName.Value.size(), 0xFFFF));
            set(owner->DataSize, owner->getWriteSize() - nameSize - 17);
        }
        // Descends into the object's fields, so nested property objects get their sizes set as
        // well.
        object.visitFields(*this);
    }

    void set(std::uint32_t &member, std::uint32_t value)
    {
        // Only a real change is recorded, so refreshing twice announces nothing the second time.
        if (member != value) {
            member = value;
            changed.push_back(&member);
        }
    }
};

} // namespace

void MaterialDocument::refreshSizes()
{
    // Cleared first, so a refresh that throws is not retried on every later index change.
    m_sizesPending = false;
    vxClearLastErrorMessage();
    try {
        // One write's worth of sizes: each object is summed once however deep it sits.
        vxDummyClass::WriteSizeScope scope;
        StoredSizes sizes;
        vxDummyClass::xmatFile &file = *m_file;
        const std::uint32_t headerSize = file.Header.getWriteSize();
        // The header starts at 40, and the resource data follows it. Example: a header write size
        // of 300 gives ResourceDataOffset 340.
        sizes.set(file.PropertyObjectOffset, 40);
        sizes.set(file.PropertyObjectSize, headerSize);
        sizes.set(file.ResourceDataOffset, 40 + headerSize);
        sizes.set(file.ResourceDataSize, file.Data.getWriteSize());
        sizes.visit(file.Header);
        sizes.visit(file.Data);
        // Views are told only after every size is set, so none sees an offset updated while the
        // size it depends on is still old.
        for (const void *member : sizes.changed) {
            emit memberChanged(member);
        }
    } catch (const std::exception &) {
        // An object that cannot say its size cannot be written either; the save says why.
    }
}
