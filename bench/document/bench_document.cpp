// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of editing through the document on a big material: one edit and its undo, and a
// hundred keystrokes merged into one step, on a document of about 100,000 rows; and the
// memory one undo step holds. The figures must not grow with the number of rows.
//
// bench_document [properties, default 12500 (about 100,000 rows)]

#include "MaterialDocument.h"
#include "XmatComposer.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"
#include "xmatFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <string>

namespace {

// Converts the time since start into milliseconds as a double, so the per-round averages below
// keep their fractions.
double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Reads glibc's count of heap bytes malloc has handed out and not yet freed, so the difference of
// two calls is what the code between them kept allocated.
std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Counts each row plus all its descendants, recursing through subProperties; one top-level row
// with two children gives 3.
int countRows(const QList<QtProperty *> &rows)
{
    int count = 0;
    for (QtProperty *row : rows) {
        count += 1 + countRows(row->subProperties());
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int properties = argc > 1 ? std::atoi(argv[1]) : 12500;

    // The description has a header, then a data block with one float property per index, each
    // holding 1.5, then a closing classdata block.
    std::string description = "header eCMaterialResource2 { classdata { u16 Version 1 } }\n"
                              "data eCMaterialResource2 {\n";
    for (int index = 0; index < properties; ++index) {
        description += "property Value" + std::to_string(index) + " float { f32 1.5 }\n";
    }
    description += "classdata { u16 Version 1 } }\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big._xmat"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const std::string bytes = xmatgen::composeFile(description);
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();

    QString error;
    auto document = MaterialDocument::open(path, &error);
    if (!document) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
        return 1;
    }
    vxPropertyLinker linker;
    // The linker builds rows from the file's members and is then given the document, so edits made
    // through the property managers become steps on the document's undo stack, which the timed
    // loops rely on.
    document->file().assignMemberProperties(&linker);
    linker.setDocument(document.get());
    QtTreePropertyBrowser browser;
    linker.attachToBrowser(&browser);
    std::printf("document: %zu bytes, %d rows\n", bytes.size(),
                countRows(linker.topLevelProperties()));

    QList<QtProperty *> floats;
    // A std::function rather than a plain lambda, so the lambda can call itself on each row's
    // children; only enabled rows managed by a QtDoublePropertyManager are kept.
    std::function<void(const QList<QtProperty *> &)> collect =
        [&](const QList<QtProperty *> &rows) {
            for (QtProperty *row : rows) {
                if (qobject_cast<QtDoublePropertyManager *>(row->propertyManager()) &&
                    row->isEnabled()) {
                    floats.append(row);
                }
                collect(row->subProperties());
            }
        };
    collect(linker.topLevelProperties());
    // Every loop sets rows through this one manager, so they rely on all the collected float rows
    // sharing it.
    auto *manager = static_cast<QtDoublePropertyManager *>(floats.last()->propertyManager());
    QUndoStack *stack = document->undoStack();

    constexpr int Rounds = 1000;
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < Rounds; ++round) {
        QtProperty *row = floats.at(round % floats.size());
        manager->setValue(row, 2.0 + round);
        // endEdit closes the step, so the undo that follows reverts exactly this one edit.
        document->endEdit();
        stack->undo();
    }
    std::printf("one edit plus its undo: %.4f ms\n", millisecondsSince(start) / Rounds);

    start = std::chrono::steady_clock::now();
    // Rounds / 10 = 100 rounds, each setting the same row 100 times before one endEdit, so those
    // keystrokes can merge into a single step.
    for (int round = 0; round < Rounds / 10; ++round) {
        QtProperty *row = floats.at(round % floats.size());
        for (int key = 0; key < 100; ++key) {
            manager->setValue(row, 3.0 + key);
        }
        document->endEdit();
    }
    std::printf("a hundred merged keystrokes: %.4f ms (%d steps on the stack)\n",
                millisecondsSince(start) / (Rounds / 10), stack->count());

    // Clearing first keeps the steps of the earlier loops out of the baseline, so the difference
    // counts only the 1000 steps pushed below.
    stack->clear();
    const std::size_t before = heapInUse();
    for (int round = 0; round < Rounds; ++round) {
        manager->setValue(floats.at(round % floats.size()), 5.0 + round);
        document->endEdit();
    }
    std::printf("memory of one undo step (a float): %.0f bytes\n",
                double(heapInUse() - before) / Rounds);
    // The linker is detached while both it and the browser still exist.
    linker.detachFromBrowser();
    return 0;
}
