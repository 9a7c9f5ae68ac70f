// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFile.h"

#include "vxFileStream.h"
#include "vxReport.h"

#include <ios>
#include <memory>
#include <mutex>

namespace {

// Stays open until the process ends; every line is flushed as it is written.
std::unique_ptr<vxOutFileStream> logStream;
// Opens and saves read and write on a worker thread, which may report too.
std::mutex logMutex;

#ifdef _WIN32
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif

} // namespace

void startLogFile(const std::string &programPath)
{
    const std::string::size_type separator = programPath.rfind(PathSeparator);
    const std::string directory =
        separator == std::string::npos ? programPath : programPath.substr(0, separator);
    auto stream = std::make_unique<vxOutFileStream>(directory + PathSeparator + "log.txt", 200000,
                                                    std::ios_base::out | std::ios_base::binary);
    if (stream->isOpen()) {
        logStream = std::move(stream);
    }

    vxReportHandler handler;
    handler.kind = AllFields;
    handler.lowestLevel = 0;
    handler.highestLevel = 17;
    handler.allFields = logFileHandler;
    vxAddReportHandler(handler);
}

void logFileHandler(std::uint32_t level, std::uint32_t line, const std::string &sourceName,
                    const std::string &category, const std::string &message)
{
    const std::lock_guard<std::mutex> lock(logMutex);
    if (!logStream) {
        return;
    }
    *logStream << "<" << level << ">"
               << "\t" << sourceName << ", line: " << line << ", [" << category << "] " << message
               << newline;
    logStream->flush();
}
