// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileProgress.h"

#include "WrittenClassBase.h"
#include "vxRowTarget.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <thread>

namespace {

// How often work on the window's own thread lets the window's events in: often enough
// for smooth painting, seldom enough to cost nothing.
constexpr qint64 EventIntervalMs = 10;
constexpr std::uint64_t RowsPerStep = 256;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

FileProgress::FileProgress(QWidget *window, const QString &label)
    : m_dialog(std::make_unique<QProgressDialog>(label, tr("Cancel"), 0, 1000, window))
{
    m_dialog->setObjectName(QStringLiteral("fileProgress"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog.get(), &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    connect(m_dialog.get(), &QDialog::rejected, this, [this] { m_cancelled = true; });
    // The first value starts the dialog's clock: it shows itself when half a second is over.
    m_dialog->setValue(0);
    m_sinceEvents.start();
    qApp->installEventFilter(this);
}

FileProgress::~FileProgress()
{
    qApp->removeEventFilter(this);
    m_dialog->hide();
}

void FileProgress::setPhase(int from, int to)
{
    m_phaseFrom = from;
    m_phaseTo = to;
    m_done = 0;
    m_total = 0;
}

void FileProgress::runInWorker(const std::function<void(const MaterialDocument::Progress &)> &work)
{
    const MaterialDocument::Progress report = [this](std::uint64_t done, std::uint64_t total) {
        m_done = done;
        m_total = total;
        return !m_cancelled.load();
    };
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(report);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer ticker;
    ticker.setInterval(16);
    connect(&ticker, &QTimer::timeout, this, &FileProgress::showProgress);
    ticker.start();
    // A quit that comes before the loop runs is lost, so the flag decides; the queued quit
    // ends a loop that started just before the worker finished.
    while (!finished.load()) {
        loop.exec();
    }
    worker.join();
    ticker.stop();
    showProgress();
    m_sinceEvents.restart();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool FileProgress::keepGoing(std::uint64_t done, std::uint64_t total)
{
    m_done = done;
    m_total = total;
    const bool slowed = MaterialDocument::stepDelay().count() > 0;
    if (slowed || m_sinceEvents.elapsed() >= EventIntervalMs) {
        showProgress();
        serveEvents();
    }
    if (slowed && !m_cancelled.load()) {
        waitOutStepDelay();
    }
    return !m_cancelled.load();
}

void FileProgress::serveEvents()
{
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

void FileProgress::waitOutStepDelay()
{
    QEventLoop loop;
    QTimer::singleShot(MaterialDocument::stepDelay(), &loop, &QEventLoop::quit);
    connect(m_dialog.get(), &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    loop.exec();
    m_sinceEvents.restart();
}

void FileProgress::showProgress()
{
    // A cancelled dialog would show itself again on a new value.
    if (m_cancelled.load()) {
        return;
    }
    const std::uint64_t total = m_total.load();
    const std::uint64_t done = std::min(m_done.load(), total);
    int value = m_phaseFrom;
    if (total != 0) {
        value += static_cast<int>(double(m_phaseTo - m_phaseFrom) * double(done) / double(total));
    }
    if (value != m_dialog->value()) {
        m_dialog->setValue(value);
    }
}

bool FileProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(event->type())) {
        return false;
    }
    // Input first reaches the dialog's window, then its widgets: both pass.
    if (auto *window = qobject_cast<QWindow *>(watched)) {
        return window != m_dialog->windowHandle();
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget == nullptr || (widget != m_dialog.get() && !m_dialog->isAncestorOf(widget));
}

ProgressRowSink::ProgressRowSink(vxPropertySink &target, FileProgress &progress,
                                 std::uint64_t expectedRows)
    : m_target(target), m_progress(progress),
      m_expectedRows(std::max<std::uint64_t>(expectedRows, 1))
{
}

void ProgressRowSink::counted()
{
    ++m_rows;
    if (m_rows % RowsPerStep != 0) {
        return;
    }
    // The expected number is a guess from the file's size; the bar never runs past its end.
    m_expectedRows = std::max(m_expectedRows, m_rows + m_rows / 8);
    if (!m_progress.keepGoing(m_rows, m_expectedRows)) {
        throw FileProgressCancelled();
    }
}

void ProgressRowSink::addRow(const vxRow &row)
{
    m_target.addRow(row);
    counted();
}

void ProgressRowSink::pushParent()
{
    m_target.pushParent();
}

void ProgressRowSink::popParent()
{
    m_target.popParent();
}

bool ProgressRowSink::deferObject(vxDummyClass::WrittenClassBase &object, const std::string &name,
                                  bool editable)
{
    if (!m_target.deferObject(object, name, editable)) {
        return false;
    }
    // Counts the rows the object will have, and makes none.
    vxEachRowSink counting([this](const vxRow &) { counted(); });
    object.assignMemberProperties(vxRowTarget(counting));
    return true;
}
