// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a material file, builds its rows and edits them the way the editors do: through
// the kit's managers, whose changes the linker writes into the members. The edited file
// is written, read back and shown again; every editable row must show what was set (or
// what it showed before, when untouched), and the tree must keep its shape (ShownRow.h
// says which changes of a row keep it).
//
// Input: a material file, then the edit script in the bytes after it. Each edit is a
// 16-bit row number (among the editable rows, wrapping), a length byte and that many
// bytes of value text, read as the row's editor would read typed text.

#include "ShownRow.h"
#include "formatGuid.h"
#include "vxFileStream.h"
#include "vxPropertyLinker.h"
#include "vxReport.h"
#include "xmatFile.h"

#include "qtpropertybrowser.h"

#include <QApplication>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using vxDummyClass::xmatFile;

namespace {

using fuzzrows::Kind;
using fuzzrows::valueOf;
using Row = fuzzrows::ShownRow;

std::vector<Row> rowsOf(const vxPropertyLinker &linker)
{
    return fuzzrows::collectRows(linker.topLevelProperties());
}

bool isEditable(const Row &row)
{
    return !row.readOnly && row.kind != Kind::Group && row.kind != Kind::Other;
}

[[noreturn]] void finding(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}

std::string written(xmatFile &file)
{
    vxOutFileStream out;
    out.openMemory("fuzz output", 200000);
    file.write(out);
    return out.memoryBytes();
}

// Sets one row from value text as its editor would hand it over; false when the editor
// would not have taken the text.
bool edit(const Row &row, const QByteArray &text)
{
    QtAbstractPropertyManager *manager = row.property->propertyManager();
    const QString value = QString::fromLatin1(text);
    bool ok = false;
    switch (row.kind) {
    case Kind::Integer: {
        const int number = value.toInt(&ok);
        if (ok) {
            static_cast<QtIntPropertyManager *>(manager)->setValue(row.property, number);
        }
        return ok;
    }
    case Kind::Double: {
        double number = value.toDouble(&ok);
        if (!ok) {
            return false;
        }
        // A float row holds what a float holds; within its range the set value is the
        // float nearest to the typed one.
        if (std::isfinite(number) && std::fabs(number) <= FLT_MAX) {
            number = static_cast<double>(static_cast<float>(number));
        }
        static_cast<QtDoublePropertyManager *>(manager)->setValue(row.property, number);
        return true;
    }
    case Kind::Bool:
        static_cast<QtBoolPropertyManager *>(manager)->setValue(row.property,
                                                                (text.size() & 1) != 0);
        return true;
    case Kind::String: {
        // A line edit holds no zero characters.
        QString typed = value;
        typed.replace(QChar(0), QChar(u' '));
        static_cast<QtStringPropertyManager *>(manager)->setValue(row.property, typed);
        return true;
    }
    case Kind::Guid: {
        // The GUID editor only ever hands over whole GUID texts.
        std::uint8_t bytes[16] = {};
        for (qsizetype i = 0; i < text.size() && i < 16; ++i) {
            bytes[i] = static_cast<std::uint8_t>(text[i]);
        }
        static_cast<QtStringPropertyManager *>(manager)->setValue(
            row.property, QString::fromLatin1(formatGuid(bytes)));
        return true;
    }
    case Kind::Enum: {
        const int index = value.toInt(&ok);
        if (ok) {
            static_cast<QtEnumPropertyManager *>(manager)->setValue(row.property, index);
        }
        return ok;
    }
    default:
        return false;
    }
}

struct Shown
{
    std::unique_ptr<xmatFile> file;
    std::unique_ptr<vxPropertyLinker> linker; // deleted before the file it points into
    std::uint32_t end = 0;

    ~Shown() { linker.reset(); }
};

// Reads `bytes` and fills a linker with its rows; false for bytes that are no material file.
bool show(const std::string &bytes, Shown &shown)
{
    try {
        vxInFileStream in;
        in.openMemory("fuzz input", bytes, bytes.size() % 2 ? 512 : 200000);
        shown.file = std::make_unique<xmatFile>();
        shown.file->read(in);
        shown.end = in.tell();
        shown.linker = std::make_unique<vxPropertyLinker>();
        shown.file->assignMemberProperties(shown.linker.get());
    } catch (const vxException &) {
        return false;
    }
    return true;
}

} // namespace

// Font look-ups keep caches for the life of the process; they are not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

// Allocation stacks run through the system's Qt, which keeps no frame pointers, so past
// the second frame they are stale and new each run, and AddressSanitizer's stack store
// never shrinks (fuzz/README.md, Memory).
extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=2";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end: destroyed among the exit handlers, it would outlive parts of Qt.
    static QApplication *application = new QApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    Shown original;
    if (!show(input, original)) {
        return 0; // bad input, cleanly refused
    }

    // The managers reach the linker once it is attached to a browser, as in the editor; a
    // browser without a view binds the same factories and costs far less than the tree.
    std::string edited;
    {
        QtAbstractPropertyBrowser browser;
        original.linker->attachToBrowser(&browser);
        std::vector<Row> editable;
        for (const Row &row : rowsOf(*original.linker)) {
            if (isEditable(row)) {
                editable.push_back(row);
            }
        }
        std::size_t at = original.end;
        while (!editable.empty() && at + 3 <= input.size()) {
            const auto number = static_cast<std::uint8_t>(input[at]) |
                                static_cast<std::uint8_t>(input[at + 1]) << 8;
            const std::size_t length =
                std::min<std::size_t>(static_cast<std::uint8_t>(input[at + 2]), size - at - 3);
            const QByteArray text(input.data() + at + 3, static_cast<qsizetype>(length));
            at += 3 + length;
            edit(editable[number % editable.size()], text);
        }
        original.linker->detachFromBrowser();
        try {
            edited = written(*original.file);
        } catch (const vxException &) {
            finding("The edited file cannot be written.");
        }
    }

    Shown again;
    if (!show(edited, again)) {
        finding("The edited file does not read back.");
    }
    const std::vector<Row> before = rowsOf(*original.linker);
    const std::vector<Row> after = rowsOf(*again.linker);
    if (before.size() != after.size()) {
        finding("The edited file shows another number of rows:",
                QString("%1 before, %2 after").arg(before.size()).arg(after.size()));
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Row &was = before[i];
        const Row &is = after[i];
        const QString where = QString("row %1 \"%2\"").arg(i).arg(was.property->propertyName());
        if (!fuzzrows::keepsShape(was, is)) {
            finding("The edited file shows another tree at", where);
        }
        if (isEditable(was) && valueOf(was.property, was.kind) != valueOf(is.property, is.kind)) {
            finding("A row reads back other than it was set:",
                    where + ": \"" + valueOf(was.property, was.kind) + "\" became \"" +
                        valueOf(is.property, is.kind) + "\"");
        }
    }
    return 0;
}
