// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

class QMessageBox;

// Registers the message-box handler for the levels 9 to 17 and, with writeLog, starts
// the log file. Only the first call does anything.
void installReportHandlers(const std::string &programPath, bool writeLog);

// Shows a user-level report in a modal box titled by its category.
void messageBoxHandler(const std::string &category, const std::string &text);

// Runs a finished box; the default runs its own event loop until it is closed. Tests
// put a recorder here. An empty runner restores the default.
using MessageBoxRunner = std::function<void(QMessageBox &box)>;
void setMessageBoxRunner(MessageBoxRunner runner);
