// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"
#include "ModelList.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

class QUndoStack;

namespace vxDummyClass {
class xmatFile;
}

// One opened material: the file's objects, its path and its undo stack, and the one way
// to open and save it. Every change of a member's value goes through changeValue (and its
// string and GUID forms) as one undoable command, so every view can follow it through
// memberChanged, and "modified" is simply the undo stack not being clean.
class MaterialDocument : public QObject
{
    Q_OBJECT

public:
    ~MaterialDocument() override;
    MaterialDocument(const MaterialDocument &) = delete;
    MaterialDocument &operator=(const MaterialDocument &) = delete;

    // How far a long read or write is, and whether to go on: called now and then, on the
    // thread doing the work, with the bytes done of the bytes to do (0 of 0 while the amount
    // is not known yet). Returning false stops the work, which then fails with
    // cancelledText() as its reason and changes nothing.
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
    static QString cancelledText();

    // Reads the material at `path`. Null, with the reason in *error (the message of the report
    // that stopped the read, e.g. "Read over end of file."), when it cannot be read. `file`
    // lets a caller hand in the object to read into (tests use one that fails on purpose).
    // The FilePath forms reach the file by the bytes the path carries, for a name that is no
    // valid text; a QString path is the file QFile names by it.
    static std::unique_ptr<MaterialDocument>
    open(const FilePath &path, QString *error,
         std::unique_ptr<vxDummyClass::xmatFile> file = nullptr, const Progress &progress = {});
    static std::unique_ptr<MaterialDocument>
    open(const QString &path, QString *error,
         std::unique_ptr<vxDummyClass::xmatFile> file = nullptr, const Progress &progress = {});

    // open() in two halves, so that the reading may run on another thread: read() touches
    // nothing shared, and adopt() makes the document on the thread that is to own it.
    struct Contents
    {
        std::unique_ptr<vxDummyClass::xmatFile> file;
        std::uint64_t openedSize = 0;
        std::uint64_t trailingBytes = 0;
    };
    static std::optional<Contents> read(const FilePath &path, QString *error,
                                        std::unique_ptr<vxDummyClass::xmatFile> file = nullptr,
                                        const Progress &progress = {});
    static std::optional<Contents> read(const QString &path, QString *error,
                                        std::unique_ptr<vxDummyClass::xmatFile> file = nullptr,
                                        const Progress &progress = {});
    static std::unique_ptr<MaterialDocument> adopt(const QString &path, Contents contents);

    // Every progress step of a read or write with a Progress lasts at least this long; zero
    // (the default) adds nothing. Tests make opens and saves slow with it.
    static void setStepDelay(std::chrono::milliseconds delay);
    static std::chrono::milliseconds stepDelay();

    // Writes the whole file into memory first, then replaces `path` through SafeFileWriter:
    // a failure anywhere, or a Progress that stops the write, leaves the old file as it was.
    // On success the document is clean and has this path.
    bool save(const FilePath &path, QString *error, const Progress &progress = {});
    bool save(const QString &path, QString *error, const Progress &progress = {});
    bool writeToMemory(std::string &bytes, QString *error) const;
    // save() in two halves: writeTo() reads the document but changes nothing in it, so it may
    // run on another thread while this one waits; savedAs() then records the new state.
    bool writeTo(const FilePath &path, QString *error, const Progress &progress = {}) const;
    bool writeTo(const QString &path, QString *error, const Progress &progress = {}) const;
    void savedAs(const QString &path);

    vxDummyClass::xmatFile &file() const { return *m_file; }
    const QString &path() const { return m_path; }
    QUndoStack *undoStack() const { return m_undoStack.get(); }
    bool isModified() const;
    // Bytes of the opened file after the material's end; the writer does not keep them.
    std::uint64_t trailingBytes() const { return m_trailingBytes; }
    std::uint64_t openedSize() const { return m_openedSize; }

    // One undoable change of a member's value, named "Change 'label'". Nothing is pushed
    // when the new value equals the member's bytes. With `merge`, consecutive changes of the
    // same member within one edit (see endEdit) fold into one step.
    template <class T>
    bool changeValue(T &member, const std::type_identity_t<T> &value, const QString &label,
                     bool merge = false)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return changeBytes(&member, &value, sizeof(T), label, merge);
    }
    bool changeBytes(void *member, const void *value, std::size_t size, const QString &label,
                     bool merge = false);
    bool changeString(std::string &member, const std::string &value, const QString &label,
                      bool merge = false);
    bool changeGuid(std::uint8_t *guid16, const std::uint8_t *value, const QString &label,
                    bool merge = false);

    // Ends the edit in progress: the next change starts a new undo step even if it is of the
    // same member (an editor closed, another row became current).
    void endEdit() { ++m_editNumber; }

    // Several changes as one undo step (the four numbers of a moved node, an import).
    void beginMacro(const QString &text);
    void endMacro();

    // Makes the current state the saved one (after a save).
    void markSaved();
    // A new material made from a template: it has no path yet, so Save asks for one.
    void makeUntitled() { m_path.clear(); }
    // A material restored from a recovery file: it is the file at `path`, with changes not
    // saved there (an empty path: one never saved).
    void restoredAs(const QString &path);

    // The shape of the material: one undoable step each, named `text` ("Add 'eCColorSrcSampler'").
    // False, with nothing pushed, when the index is out of range or the entry does not fit
    // the list. The command owns `entry` while it is out of the list.
    bool insertEntry(const ModelList &list, int index, ListEntry entry, const QString &text);
    bool removeEntry(const ModelList &list, int index, const QString &text);
    // Entry `from` ends at `to`, the entries between shifting by one.
    bool moveEntry(const ModelList &list, int from, int to, const QString &text);

    // Sets every stored size (each property object's DataSize, the file's offsets and sizes)
    // to what the writer computes now, announcing those that change. The shape commands,
    // text edits and a save call it, so the rows show what the file holds.
    void refreshSizes();
    // The shape changed: refreshSizes once the undo step is done, so that a step of many
    // entries (a paste) sums the sizes once, not once per entry.
    void refreshSizesLater() { m_sizesPending = true; }

    // Called by the commands: the bytes of `member` changed.
    void announceChange(const void *member);
    // Called by the shape commands around their changes of a list.
    void announceEntryInserted(const ModelList &list, int index);
    void announceEntryAboutToBeRemoved(const ModelList &list, int index);
    void announceEntryRemoved(const ModelList &list, int index);
    void announceEntryMoved(const ModelList &list, int from, int to);

signals:
    // After any change, undo or redo: the value of `member` changed.
    void memberChanged(const void *member);
    void modifiedChanged(bool modified);

    // An entry is now at `index` of `list` (the entries from there on moved one further);
    // its object is list.entryObject(index). Emitted before the list's count and the sizes
    // above it are announced through memberChanged.
    void entryInserted(const ModelList &list, int index);
    // Entry `index` of `list` is about to go; it and its object are still there, so a view
    // can find and release what shows it.
    void entryAboutToBeRemoved(const ModelList &list, int index);
    // Entry `index` of `list` is gone (the entries after it moved one back).
    void entryRemoved(const ModelList &list, int index);
    // Entry `from` of `list` is now at `to`; the entries between moved by one toward `from`.
    void entryMoved(const ModelList &list, int from, int to);

private:
    MaterialDocument(QString path, std::unique_ptr<vxDummyClass::xmatFile> file);

    QString m_path;
    std::unique_ptr<vxDummyClass::xmatFile> m_file;
    std::unique_ptr<QUndoStack> m_undoStack;
    std::uint64_t m_trailingBytes = 0;
    std::uint64_t m_openedSize = 0;
    int m_editNumber = 0;
    bool m_sizesPending = false;
};
