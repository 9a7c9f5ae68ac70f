// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelErrors.h"

#include "vxReport.h"

#include <mutex>

namespace exchange {

namespace {

// thread_local, so each thread sees only the messages reported on it.
thread_local std::string lastMessage;

// The handler keeps only the message text and ignores the other fields.
void remember(std::uint32_t, std::uint32_t, const std::string &, const std::string &,
              const std::string &message)
{
    lastMessage = message;
}

} // namespace

// call_once makes concurrent callers register the handler only once. Lowest and highest level are
// both 7, so only reports at that single level are kept.
void captureModelErrors()
{
    static std::once_flag once;
    std::call_once(once, [] {
        vxReportHandler handler;
        handler.kind = AllFields;
        handler.lowestLevel = 7;
        handler.highestLevel = 7;
        handler.allFields = &remember;
        vxAddReportHandler(handler);
    });
}

const std::string &lastModelError()
{
    return lastMessage;
}

void clearModelError()
{
    lastMessage.clear();
}

} // namespace exchange
