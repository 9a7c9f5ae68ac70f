// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// How a handler's callback is called; any value other than 0 and 1 means AllFields.
enum vxReportHandlerKind : std::int32_t {
    FormattedText = 0,
    CategoryAndText = 1,
    AllFields = 2,
};

using vxFormattedTextCallback = void (*)(const std::string &text);
using vxCategoryAndTextCallback = void (*)(const std::string &category, const std::string &text);
using vxAllFieldsCallback = void (*)(std::uint32_t level, std::uint32_t line,
                                     const std::string &sourceName, const std::string &category,
                                     const std::string &message);

struct vxReportHandler
{
    vxReportHandlerKind kind = AllFields;
    std::uint32_t lowestLevel = 0;
    std::uint32_t highestLevel = 0;
    // Only the member matching `kind` is used.
    vxFormattedTextCallback formattedText = nullptr;
    vxCategoryAndTextCallback categoryAndText = nullptr;
    vxAllFieldsCallback allFields = nullptr;
};

// Appends a copy of the record; handlers are called in registration order.
void vxAddReportHandler(const vxReportHandler &handler);

// Calls every handler whose level range holds `level`, then throws vxException(code)
// when code >= 0.
void vxReport(const std::string &sourceName, std::uint32_t line, std::uint32_t level,
              std::int32_t code, std::string category, std::string message);

// The message of the last report on this thread that threw (the reason an operation
// stopped), until cleared; empty when none did.
const std::string &vxLastErrorMessage();
void vxClearLastErrorMessage();

class vxException : public std::exception
{
public:
    explicit vxException(std::int32_t code);
    ~vxException() override;
    const char *what() const noexcept override;
    std::int32_t code() const { return m_code; }

private:
    std::int32_t m_code;
};
