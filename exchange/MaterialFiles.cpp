// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialFiles.h"

#include "ModelErrors.h"

#include "vxFileStream.h"
#include "xmatFile.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace exchange {

namespace {
constexpr std::uint32_t StreamBufferSize = 200000;

// Uses the model's own error text when there is one, and otherwise the exception's message.
std::string errorText(const std::exception &exception)
{
    return lastModelError().empty() ? exception.what() : lastModelError();
}
} // namespace

// Reads the whole file into memory and parses from there, so the result's bytes are exactly what
// was read.
LoadedMaterial loadMaterial(const QString &path)
{
    QFile input(path);
    // A FIFO or a device would keep the read waiting: only regular files are read.
    if (!QFileInfo(path).isFile() || !input.open(QIODevice::ReadOnly)) {
        LoadedMaterial material;
        material.error = "Unable to open \"" + path.toStdString() + "\".";
        return material;
    }
    const QByteArray bytes = input.readAll();
    return loadMaterialBytes(
        path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The bytes are moved into the result before parsing and kept there whether or not the parse
// succeeds. file stays null on any failure, and error then says why.
LoadedMaterial loadMaterialBytes(const QString &name, std::string bytes)
{
    LoadedMaterial material;
    material.bytes = std::move(bytes);
    captureModelErrors();
    // Done before the try so that errorText does not report a model error from an earlier call.
    clearModelError();
    try {
        vxInFileStream stream;
        if (!stream.openMemory(name.toStdString(), material.bytes, StreamBufferSize)) {
            material.error = "Unable to open \"" + name.toStdString() + "\".";
            return material;
        }
        auto file = std::make_unique<vxDummyClass::xmatFile>();
        file->read(stream);
        // file is moved in only after read returns, so a throwing read leaves it null.
        material.file = std::move(file);
    } catch (const std::exception &exception) {
        material.error = errorText(exception);
    }
    return material;
}

// Writes into memory. bytes is assigned only after write returns, so on failure it keeps its old
// content and error holds the reason.
bool materialBytes(vxDummyClass::xmatFile &file, std::string &bytes, std::string &error)
{
    captureModelErrors();
    clearModelError();
    try {
        vxOutFileStream stream;
        stream.openMemory("memory", StreamBufferSize);
        file.write(stream);
        bytes = stream.memoryBytes();
        return true;
    } catch (const std::exception &exception) {
        error = errorText(exception);
        return false;
    }
}

} // namespace exchange
