// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenFailure.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace {

// The header: two revision texts, then the place and size of Header and of Data.
constexpr std::size_t HeaderSize = 40;
constexpr std::size_t HeaderOffsetAt = 8;
constexpr std::size_t HeaderSizeAt = 12;
constexpr std::size_t DataOffsetAt = 16;
constexpr std::size_t DataSizeAt = 20;

std::uint32_t u32At(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

QString translate(const char *text)
{
    return QCoreApplication::translate("OpenFailure", text);
}

} // namespace

QString openFailureDetail(const std::string &firstBytes, std::uint64_t fileSize)
{
    // Every material has Header right after its 40 bytes and Data right after Header; other
    // files (a text, a picture) hold other numbers there.
    if (firstBytes.size() < HeaderOffsetAt + 4) {
        return {};
    }
    const QString notMaterial =
        translate("This is not a material file (it does not begin with a material header).");
    if (u32At(firstBytes, HeaderOffsetAt) != HeaderSize) {
        return notMaterial;
    }
    std::uint64_t announced = HeaderSize;
    if (firstBytes.size() >= DataSizeAt + 4) {
        const std::uint64_t dataOffset = u32At(firstBytes, DataOffsetAt);
        if (dataOffset != HeaderSize + std::uint64_t(u32At(firstBytes, HeaderSizeAt))) {
            return notMaterial;
        }
        announced = dataOffset + u32At(firstBytes, DataSizeAt);
    }
    if (fileSize < announced) {
        return translate("The file ends after %1 of the %2 bytes it announces.")
            .arg(fileSize)
            .arg(announced);
    }
    return {};
}

QString openFailureDetail(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.read(HeaderSize);
    return openFailureDetail(bytes.toStdString(), static_cast<std::uint64_t>(file.size()));
}
