// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRunner.h"

#include "CommandErrors.h"

#include "ModelErrors.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace batch {

QString shownName(const QByteArray &bytes)
{
    const QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() == bytes) {
        return decoded;
    }
    // Valid UTF-8 sequences stay text; every other byte is written as \xHH, so that two
    // such names never show the same.
    QString shown;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const QByteArray sequence = bytes.mid(at, length);
        const QString character = QString::fromUtf8(sequence);
        if (lead >= 0xC2 && lead <= 0xF4 && sequence.size() == length &&
            character.toUtf8() == sequence && !character.contains(QChar::ReplacementCharacter)) {
            shown += character;
            at += length;
        } else if (lead < 0x80) {
            shown += QLatin1Char(char(lead));
            ++at;
        } else {
            shown += QStringLiteral("\\x") +
                     QString::number(lead, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++at;
        }
    }
    return shown;
}

namespace {

// Every regular file below `folder` whose name matches, walked through the bytes the system
// knows the names by: each keeps its bytes, so that a name that is no valid text still
// opens and saves that file and no other.
void collectFiles(const QByteArray &folder, const QRegularExpression &pattern,
                  QList<FilePath> &found)
{
    DIR *directory = ::opendir(folder.constData());
    if (directory == nullptr) {
        return;
    }
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        const QByteArray path = folder.endsWith('/') ? folder + name : folder + '/' + name;
        // The entry's type, where the folder tells it, spares two stats per file; a link or
        // an entry of unknown type is looked at as before.
        const bool knownType = entry->d_type == DT_DIR || entry->d_type == DT_REG;
        struct stat info;
        // Folders behind symbolic links are not entered, as QDirIterator does not enter them.
        if (knownType ? entry->d_type == DT_DIR
                      : ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            collectFiles(path, pattern, found);
            continue;
        }
        if (!pattern.match(shownName(name)).hasMatch() ||
            (!knownType && (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)))) {
            continue;
        }
        found.append(FilePath(shownName(path), path));
    }
    ::closedir(directory);
}

} // namespace

QList<FilePath> expandTargets(const QList<FilePath> &targets, bool *hadFolder,
                              const QString &pattern)
{
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<FilePath> files;
    for (const FilePath &target : targets) {
        const QByteArray &native = target.native();
        struct stat info;
        if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            files.append(target);
            continue;
        }
        if (hadFolder != nullptr) {
            *hadFolder = true;
        }
        QList<FilePath> found;
        collectFiles(native, expression, found);
        std::sort(found.begin(), found.end(),
                  [](const FilePath &a, const FilePath &b) { return a.text() < b.text(); });
        files.append(found);
    }
    return files;
}

int jobCount(int requested)
{
    if (requested > 0) {
        return requested;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

namespace {

class ProgressBar
{
public:
    explicit ProgressBar(int total) : m_total(total), m_shown(isatty(fileno(stderr)) != 0) {}

    void update(int done)
    {
        if (!m_shown) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (done != m_total && now - m_last < std::chrono::milliseconds(100)) {
            return;
        }
        m_last = now;
        constexpr int Width = 40;
        const int filled = m_total == 0 ? Width : done * Width / m_total;
        std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(filled, '#').c_str(),
                     std::string(Width - filled, ' ').c_str(), done, m_total);
        std::fflush(stderr);
    }
    void clear()
    {
        if (m_shown) {
            std::fprintf(stderr, "\r%*s\r", 60 + 2 * 10, "");
            std::fflush(stderr);
        }
    }

private:
    int m_total;
    bool m_shown;
    std::chrono::steady_clock::time_point m_last{};
};

void print(std::FILE *stream, const std::string &text)
{
    if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), stream);
    }
}

} // namespace

int runBatch(const QList<FilePath> &files, int jobs,
             const std::function<FileResult(const FilePath &file)> &job, const QString &command,
             const SummaryWords &words, bool summary)
{
    // The report handler is registered before any thread may report.
    exchange::captureModelErrors();
    const int total = static_cast<int>(files.size());
    std::vector<FileResult> results(static_cast<std::size_t>(total));
    std::vector<char> finished(static_cast<std::size_t>(total), 0);
    std::atomic<int> next{0};
    int printed = 0; // under the mutex
    std::mutex mutex;
    std::condition_variable changed;

    auto work = [&] {
        while (true) {
            const int index = next.fetch_add(1);
            if (index >= total) {
                return;
            }
            FileResult result;
            try {
                result = job(files[index]);
            } catch (const std::exception &exception) {
                result.exitCode = 2;
                result.err = commands::fileError(files[index], std::string(exception.what()));
            }
            std::lock_guard<std::mutex> lock(mutex);
            results[index] = std::move(result);
            finished[index] = 1;
            // The printing thread waits for the next file in order only; waking it for any
            // other costs a switch per file and prints nothing.
            if (index == printed) {
                changed.notify_one();
            }
        }
    };
    const int threads = std::min(jobCount(jobs), std::max(1, total));
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back(work);
    }

    ProgressBar bar(total);
    std::array<int, 3> counts{};
    std::size_t items = 0;
    std::array<std::size_t, 2> moreItems{};
    int worst = 0;
    while (printed < total) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(100),
                         [&] { return finished[static_cast<std::size_t>(printed)] != 0; });
        std::vector<FileResult> ready;
        while (printed < total && finished[static_cast<std::size_t>(printed)] != 0) {
            ready.push_back(std::move(results[static_cast<std::size_t>(printed)]));
            ++printed;
        }
        lock.unlock();
        if (!ready.empty()) {
            bar.clear();
        }
        for (const FileResult &result : ready) {
            print(stdout, result.out);
            print(stderr, result.err);
            const int code = std::clamp(result.exitCode, 0, 2);
            ++counts[static_cast<std::size_t>(result.category >= 0 ? std::min(result.category, 2)
                                                                   : code)];
            items += result.items;
            for (std::size_t i = 0; i < moreItems.size(); ++i) {
                moreItems[i] += result.moreItems[i];
            }
            worst = std::max(worst, code);
        }
        std::fflush(stdout);
        bar.update(printed);
        // Woken for every file, this thread would take turns with the workers file by file
        // (two switches each); a short pause lets a batch gather, and delays output by no
        // more than that.
        if (printed < total && ready.size() < 64) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    bar.clear();
    if (summary) {
        std::string line = command.toStdString() + ": " + std::to_string(total) +
                           (total == 1 ? " file" : " files");
        const char *separator = ": ";
        for (std::size_t i = 0; i < counts.size(); ++i) {
            if (words.counts[i] != nullptr) {
                line += separator + std::to_string(counts[i]) + " " + words.counts[i];
                separator = ", ";
            }
        }
        if (words.items != nullptr) {
            line += "; " + std::to_string(items) + " " + words.items;
            for (std::size_t i = 0; i < moreItems.size(); ++i) {
                if (words.moreItems[i] != nullptr) {
                    line += ", " + std::to_string(moreItems[i]) + " " + words.moreItems[i];
                }
            }
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return worst;
}

} // namespace batch
