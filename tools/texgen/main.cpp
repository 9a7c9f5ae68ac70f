// SPDX-License-Identifier: GPL-3.0-or-later
// texgen: writes our test textures.
//   texgen [--size N] [--mips] OUT.png|OUT.tga|OUT.bmp|OUT.dds [FORMAT]
//   texgen --set [--size N] FOLDER   a PNG, a TGA and a DDS in each format
#include "TextureMaker.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// Prints the usage text with the list of DDS format names on stderr and returns 64, which main
// hands back as the exit status for any malformed command line.
int usage()
{
    std::fprintf(stderr,
                 "usage: texgen [--size N] [--mips] OUT.png|OUT.tga|OUT.dds [FORMAT]\n"
                 "       texgen --set [--size N] FOLDER\n"
                 "FORMAT (for .dds): %s\n",
                 qPrintable(texgen::ddsFormatNames().join(QLatin1String(", "))));
    return 64;
}

// Wraps writeTexture so that each failure is reported on stderr with its path; callers only see
// true or false.
bool write(const QImage &image, const QString &path, texgen::DdsFormat format, bool mips)
{
    QString error;
    if (!texgen::writeTexture(image, path, format, mips, &error)) {
        std::fprintf(stderr, "texgen: %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int size = 64;
    bool mips = false;
    bool set = false;
    // Options are read only while the leading argument starts with "--"; the first other argument
    // ends option parsing and everything from there on is positional.
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--mips")) {
            mips = true;
        } else if (option == QLatin1String("--set")) {
            set = true;
        } else if (option == QLatin1String("--size") && !arguments.isEmpty()) {
            bool ok = false;
            size = arguments.takeFirst().toInt(&ok);
            if (!ok || size < 1 || size > 8192) {
                return usage();
            }
        } else {
            return usage();
        }
    }
    // The picture is built once and written to every output, so all files of one run hold the same
    // pixels.
    const QImage picture = texgen::testPicture(size, size);
    if (set) {
        if (arguments.size() != 1 || !QDir().mkpath(arguments[0])) {
            return usage();
        }
        const QString folder = arguments[0] + QLatin1Char('/');
        // The empty braces give the first DdsFormat, Dxt1, which only a .dds path would use.
        bool ok = write(picture, folder + QStringLiteral("picture.png"), {}, false) &&
                  write(picture, folder + QStringLiteral("picture.tga"), {}, false);
        for (const QString &name : texgen::ddsFormatNames()) {
            texgen::DdsFormat format;
            // The result can be ignored because every name comes from ddsFormatNames itself.
            texgen::ddsFormatByName(name, format);
            // write comes before "&& ok" so every format is still attempted after an earlier
            // failure; the other order would short-circuit.
            ok =
                write(picture, folder + QStringLiteral("picture-%1.dds").arg(name), format, true) &&
                ok;
        }
        return ok ? 0 : 2;
    }
    if (arguments.isEmpty() || arguments.size() > 2) {
        return usage();
    }
    // Dxt5 is used when FORMAT is left out; FORMAT is accepted with any suffix.
    texgen::DdsFormat format = texgen::DdsFormat::Dxt5;
    if (arguments.size() == 2 && !texgen::ddsFormatByName(arguments[1], format)) {
        return usage();
    }
    return write(picture, arguments[0], format, mips) ? 0 : 2;
}
