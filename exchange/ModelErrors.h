// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The message of the model's last error report on this thread. The model raises errors
// by reporting them and then throwing; the thrown exception carries no text.
namespace exchange {

// Registers the listening handler once; call before starting threads that read files.
void captureModelErrors();
const std::string &lastModelError();
void clearModelError();

} // namespace exchange
