// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"

#include <QString>

#include <string>

// The one way a file is read whole: by the bytes of its name (a name that is no valid text
// reaches the file it names), its bytes appended to `bytes`. False with the system's reason,
// or "Not a regular file" for a folder, device or pipe.
bool readFileBytes(const FilePath &path, std::string &bytes, QString &error);
