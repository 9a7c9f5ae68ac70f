// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// Small test textures of our own: a picture, and its bytes as DDS in each block format
// and a few uncompressed layouts, or as any format Qt writes (PNG, TGA, ...).
namespace texgen {

enum class DdsFormat { Dxt1, Dxt3, Dxt5, Bc4, Bc5, A8R8G8B8, X8R8G8B8, R5G6B5, L8, Dx10Bc5 };

// "dxt1", "dxt3", "dxt5", "bc4", "bc5", "a8r8g8b8", "x8r8g8b8", "r5g6b5", "l8", "dx10-bc5".
QStringList ddsFormatNames();
bool ddsFormatByName(const QString &name, DdsFormat &format);

// A picture that shows each channel: red across, green down, a checker in blue and an
// alpha that fades from the middle. The same size gives the same pixels.
QImage testPicture(int width, int height);

// The DDS bytes of `image` (with every mip level down to 1 × 1 when `mips`).
QByteArray ddsBytes(const QImage &image, DdsFormat format, bool mips);

// An uncompressed 32-bit TGA file of `image`.
QByteArray tgaBytes(const QImage &image);

// Writes `image` to `path` in the format its suffix names (.dds takes `format`); false and
// the reason when it cannot.
bool writeTexture(const QImage &image, const QString &path, DdsFormat format, bool mips,
                  QString *error);

} // namespace texgen
