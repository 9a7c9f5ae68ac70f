// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <string>

// Why a file did not open, in plain words, where its first bytes tell: a file that is no
// material at all, or one cut off before the end its header announces. Empty when they do
// not tell (the reader's own message then stands alone).
QString openFailureDetail(const std::string &firstBytes, std::uint64_t fileSize);
// The same for the file at `path`, reading only its header.
QString openFailureDetail(const QString &path);
