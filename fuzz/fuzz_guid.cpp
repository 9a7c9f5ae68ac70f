// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the GUID editor with the keys and pastes a user might give it, at any cursor
// position and with any selection. After every step the editor must hold a whole GUID
// text, and so must every text it hands over.
//
// Input: the first 16 bytes are the GUID the editor starts from; each following byte is
// one step, some of which take more bytes (a typed character, a paste's length and text,
// a click's position).

#include "GuidLineEdit.h"
#include "formatGuid.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QtTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool isGuidText(const QString &text)
{
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return guid.match(text).hasMatch();
}

[[noreturn]] void finding(const char *what, const QString &text, const QString &steps)
{
    std::fprintf(stderr, "%s \"%s\" after: %s\n", what, text.toLatin1().constData(),
                 steps.toLatin1().constData());
    std::abort();
}

class Reader
{
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    QString text(std::size_t length)
    {
        length = std::min(length, m_size - std::min(m_at, m_size));
        const QString text =
            QString::fromLatin1(reinterpret_cast<const char *>(m_data + m_at), qsizetype(length));
        m_at += length;
        return text;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// What a run found; `what` is null when the editor held and handed over whole GUID texts
// throughout.
struct Finding
{
    const char *what = nullptr;
    QString text;
};

// Drives a fresh editor through the steps of `input`. `steps`, when given, collects each
// step and the editor's text after it: that record grows with every step (some 400 KB for
// a 4 KB input), so it is written only to show a finding.
Finding drive(Reader input, QString *steps)
{
    std::uint8_t start[16] = {};
    for (std::uint8_t &byte : start) {
        byte = input.byte();
    }

    // One window for every run: making and showing a new one costs more than the steps.
    static QWidget *window = [] {
        auto *made = new QWidget;
        made->resize(400, 40);
        made->show();
        return made;
    }();
    // Set up as the line-edit factory sets up the editor of a GUID row.
    GuidLineEdit editor(window);
    editor.setText(QStringLiteral("#GUID"));
    editor.setText(QString::fromLatin1(formatGuid(start)));
    editor.resize(window->size());
    editor.show();
    editor.setFocus();

    if (steps != nullptr) {
        *steps = "start " + editor.text() + "; ";
    }
    QString handedOver;
    QObject::connect(&editor, &GuidLineEdit::guidChanged,
                     [&handedOver](const QString &text) { handedOver = text; });

    while (!input.atEnd()) {
        const std::uint8_t step = input.byte();
        handedOver.clear();
        QString told; // the step, when steps are written down
        switch (step % 10) {
        case 0: {
            // Any printable character, typed.
            const char typed = static_cast<char>(0x20 + input.byte() % 0x5F);
            if (steps != nullptr) {
                told = QString("type '%1' ").arg(QChar(typed));
            }
            QTest::keyClick(&editor, typed);
            break;
        }
        case 1:
            told = QStringLiteral("Backspace ");
            QTest::keyClick(&editor, Qt::Key_Backspace);
            break;
        case 2:
            told = QStringLiteral("Delete ");
            QTest::keyClick(&editor, Qt::Key_Delete);
            break;
        case 3:
            told = QStringLiteral("Left ");
            QTest::keyClick(&editor, Qt::Key_Left,
                            step & 0x80 ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 4:
            told = QStringLiteral("Right ");
            QTest::keyClick(&editor, Qt::Key_Right,
                            step & 0x80 ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 5:
            told = step & 0x80 ? QStringLiteral("End ") : QStringLiteral("Home ");
            QTest::keyClick(&editor, step & 0x80 ? Qt::Key_End : Qt::Key_Home,
                            step & 0x40 ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 6: {
            const QString clip = input.text(input.byte() % 48);
            if (steps != nullptr) {
                told = QString("paste \"%1\" ").arg(clip);
            }
            QGuiApplication::clipboard()->setText(clip);
            QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
            break;
        }
        case 7:
            told = QStringLiteral("select all ");
            QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
            break;
        case 8: {
            const int x = input.byte() % (editor.width() + 1);
            if (steps != nullptr) {
                told = QString("click at %1 ").arg(x);
            }
            QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(x, editor.height() / 2));
            break;
        }
        case 9:
            told = QStringLiteral("cut ");
            QTest::keyClick(&editor, Qt::Key_X, Qt::ControlModifier);
            break;
        }
        const QString text = editor.text();
        if (steps != nullptr) {
            *steps += told + "-> " + text + "; ";
        }
        if (!isGuidText(text)) {
            return {"The editor holds no GUID text:", text};
        }
        if (!handedOver.isEmpty() && !isGuidText(handedOver)) {
            return {"The editor handed over no GUID text:", handedOver};
        }
    }
    return {};
}

} // namespace

// Font look-ups keep caches for the life of the process; they are not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

// Nearly every allocation here is made inside the system's Qt, which keeps no frame
// pointers, so the fast unwinder reads stale return addresses past the second frame. Each
// stale stack is new to AddressSanitizer's stack store, which never shrinks: with the
// default thirty frames it grew by some sixty stacks a run, the same input or not. Two
// frames are still exact and the store stays flat. For whole allocation and free stacks of
// a finding, run its file with ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0.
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
    QApplication::setCursorFlashTime(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Finding found = drive(Reader(data, size), nullptr);
    if (found.what != nullptr) {
        // Once more to write the steps down; the editor does the same again.
        QString steps;
        drive(Reader(data, size), &steps);
        finding(found.what, found.text, steps);
    }
    return 0;
}
