// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>
#include <string>

namespace vxDummyClass {
class xmatFile;
}

// Reading and writing material files; safe to call from several threads at once. Files are
// replaced through SafeFileWriter.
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

} // namespace exchange
