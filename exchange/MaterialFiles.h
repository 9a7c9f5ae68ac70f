// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>
#include <string>

namespace vxDummyClass {
class xmatFile;
}

// Reading, writing and replacing material files; safe to call from several threads at once.
namespace exchange {

struct LoadedMaterial
{
    std::unique_ptr<vxDummyClass::xmatFile> file; // null when it could not be read
    std::string bytes;                            // the file's bytes as read
    std::string error;                            // why not
};

LoadedMaterial loadMaterial(const QString &path);
LoadedMaterial loadMaterialBytes(const QString &name, std::string bytes);
// What `write` produces, or false and the reason.
bool materialBytes(vxDummyClass::xmatFile &file, std::string &bytes, std::string &error);
// Replaces `path` whole through a temporary file, so it is never left half written.
bool replaceFile(const QString &path, const std::string &bytes, QString &error);
// The same without waiting for the disk: for derived files (exports) written by the
// thousand, where a lost file after a power cut costs only a rerun.
bool replaceFileQuickly(const QString &path, const std::string &bytes, QString &error);

} // namespace exchange
