// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Opens log.txt in the directory of programPath (truncating it) and registers the log
// handler for the levels 0 to 17. When the file cannot be created nothing is logged.
void startLogFile(const std::string &programPath);

// Appends one report as a line and flushes it, so nothing is lost when the process ends.
void logFileHandler(std::uint32_t level, std::uint32_t line, const std::string &sourceName,
                    const std::string &category, const std::string &message);
