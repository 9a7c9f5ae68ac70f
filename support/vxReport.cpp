// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxReport.h"

#include <charconv>
#include <vector>

namespace {

// Lives for the whole process; handlers are only ever appended.
std::vector<vxReportHandler> &handlerRegistry()
{
    static std::vector<vxReportHandler> handlers;
    return handlers;
}

// Levels 0 to 8 are meant for developers and the log, so their texts say where they came from.
bool isLocatedLevel(std::uint32_t level)
{
    return level <= 8;
}

std::string locationText(const std::string &sourceName, std::uint32_t line)
{
    return sourceName + ", line " + std::to_string(line) + ": ";
}

// The message of the last report that threw on this thread: the reason an operation failed.
std::string &lastErrorMessageOfThread()
{
    thread_local std::string message;
    return message;
}

} // namespace

void vxAddReportHandler(const vxReportHandler &handler)
{
    handlerRegistry().push_back(handler);
}

void vxReport(const std::string &sourceName, std::uint32_t line, std::uint32_t level,
              std::int32_t code, std::string category, std::string message)
{
    // Handlers added by a callback during this report wait for the next one.
    const std::size_t handlerCount = handlerRegistry().size();
    for (std::size_t index = 0; index < handlerCount; ++index) {
        // A copy, because a callback may add handlers and so move the registry's storage.
        const vxReportHandler handler = handlerRegistry()[index];
        if (level < handler.lowestLevel || level > handler.highestLevel) {
            continue;
        }
        switch (handler.kind) {
        case FormattedText:
            if (handler.formattedText) {
                if (isLocatedLevel(level)) {
                    handler.formattedText("**" + category + "** " + locationText(sourceName, line) +
                                          message);
                } else {
                    handler.formattedText(message);
                }
            }
            break;
        case CategoryAndText:
            if (handler.categoryAndText) {
                if (isLocatedLevel(level)) {
                    handler.categoryAndText(category, locationText(sourceName, line) + message);
                } else {
                    handler.categoryAndText(category, message);
                }
            }
            break;
        default:
            if (handler.allFields) {
                handler.allFields(level, line, sourceName, category, message);
            }
            break;
        }
    }
    if (code >= 0) {
        lastErrorMessageOfThread() = message;
        throw vxException(code);
    }
}

const std::string &vxLastErrorMessage()
{
    return lastErrorMessageOfThread();
}

void vxClearLastErrorMessage()
{
    lastErrorMessageOfThread().clear();
}

vxException::vxException(std::int32_t code) : m_code(code) {}

vxException::~vxException() = default;

const char *vxException::what() const noexcept
{
    // One buffer for every instance: the text is valid until the next what() on any of them.
    static char text[16];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, m_code);
    *result.ptr = '\0';
    return text;
}
