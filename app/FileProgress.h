// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MaterialDocument.h"
#include "vxPropertySink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress of one open or save of the main window. A window-modal progress dialog
// with Cancel shows itself once the work has taken half a second; meanwhile the window's
// events keep being served, so it paints and its timers run, but user input to anything
// except the dialog waits until the work is done.
class FileProgress : public QObject
{
    Q_OBJECT

public:
    FileProgress(QWidget *window, const QString &label);
    ~FileProgress() override;
    FileProgress(const FileProgress &) = delete;
    FileProgress &operator=(const FileProgress &) = delete;

    // The next progress values fill the dialog's bar from `from` to `to` thousandths.
    void setPhase(int from, int to);

    // Runs `work` on a worker thread and serves the window's events until it has ended;
    // `work` gets a Progress that records how far it is and says stop once Cancel was
    // pressed. What `work` throws is thrown here.
    void runInWorker(const std::function<void(const MaterialDocument::Progress &)> &work);

    // For work on this thread: shows how far it is and serves pending events (no more
    // often than every few milliseconds); false once Cancel was pressed.
    bool keepGoing(std::uint64_t done, std::uint64_t total);

    bool wasCancelled() const { return m_cancelled.load(); }
    QProgressDialog *dialog() const { return m_dialog.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showProgress();
    void serveEvents();
    void waitOutStepDelay();

    std::unique_ptr<QProgressDialog> m_dialog;
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<std::uint64_t> m_total{0};
    int m_phaseFrom = 0;
    int m_phaseTo = 1000;
    QElapsedTimer m_sinceEvents;
};

// Thrown out of the building of rows when Cancel was pressed.
class FileProgressCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "Cancelled."; }
};

// Passes the rows a model adds on to `target`, and every few hundred rows asks the
// progress whether to go on (throwing FileProgressCancelled when not). Hand it to the
// model as the target of its rows.
class ProgressRowSink : public vxPropertySink
{
public:
    ProgressRowSink(vxPropertySink &target, FileProgress &progress, std::uint64_t expectedRows);
    ProgressRowSink(const ProgressRowSink &) = delete;
    ProgressRowSink &operator=(const ProgressRowSink &) = delete;

    std::uint64_t rows() const { return m_rows; }

    void addRow(const vxRow &row) override;
    void pushParent() override;
    void popParent() override;
    // An object the target makes rows of later is still walked now, without rows: its
    // checks run, the progress moves on and a cancel is heard.
    bool deferObject(vxDummyClass::WrittenClassBase &object, const std::string &name,
                     bool editable) override;

private:
    void counted();

    vxPropertySink &m_target;
    FileProgress &m_progress;
    std::uint64_t m_expectedRows;
    std::uint64_t m_rows = 0;
};
