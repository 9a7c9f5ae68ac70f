// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the two language flags of the Language menu. Run at build time, so the
// icons come from this source and nothing else.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cstdio>

namespace {

// Both flags share this 2:1 pixel size, and every coordinate in paintBritain is laid out on this
// 60 by 30 grid.
constexpr int FlagWidth = 60;
constexpr int FlagHeight = 30;

QImage paintGermany()
{
    // The image starts with undefined pixels; the three bands below cover every row.
    QImage image(FlagWidth, FlagHeight, QImage::Format_ARGB32);
    QPainter painter(&image);
    // 30 / 3 gives 10 rows a band; the last band takes FlagHeight - 2 * band, so a height not
    // divisible by three still fills to the bottom.
    const int band = FlagHeight / 3;
    painter.fillRect(0, 0, FlagWidth, band, QColor(0, 0, 0));
    painter.fillRect(0, band, FlagWidth, band, QColor(221, 0, 0));
    painter.fillRect(0, 2 * band, FlagWidth, FlagHeight - 2 * band, QColor(255, 206, 0));
    return image;
}

// The union flag, drawn on a 60 x 30 grid: saltires first, the cross on top.
QImage paintBritain()
{
    QImage image(FlagWidth, FlagHeight, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Smooths the diagonal lines; the crosses are axis-aligned rectangles.
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(1, 33, 105);
    const QColor red(200, 16, 46);
    painter.fillRect(image.rect(), blue);

    // A 6-pixel white pen along both full diagonals forms the white saltire.
    QPen white(Qt::white, 6);
    painter.setPen(white);
    painter.drawLine(QPointF(0, 0), QPointF(FlagWidth, FlagHeight));
    painter.drawLine(QPointF(0, FlagHeight), QPointF(FlagWidth, 0));

    // The red diagonals are offset clockwise in each quarter.
    painter.save();
    // Each quarter is clipped to itself, so its 2-pixel red line, shifted one pixel off the
    // diagonal, ends at the quarter's edge; the top-left one runs from (0, 1) to (30, 16), just
    // below the white line.
    painter.setClipRect(0, 0, FlagWidth / 2, FlagHeight / 2);
    painter.setPen(QPen(red, 2));
    painter.drawLine(QPointF(0, 1), QPointF(FlagWidth / 2, FlagHeight / 2 + 1));
    painter.setClipRect(FlagWidth / 2, FlagHeight / 2, FlagWidth / 2, FlagHeight / 2);
    painter.drawLine(QPointF(FlagWidth / 2, FlagHeight / 2 - 1),
                     QPointF(FlagWidth, FlagHeight - 1));
    painter.setClipRect(FlagWidth / 2, 0, FlagWidth / 2, FlagHeight / 2);
    painter.drawLine(QPointF(FlagWidth / 2 - 1, FlagHeight / 2), QPointF(FlagWidth - 1, 0));
    painter.setClipRect(0, FlagHeight / 2, FlagWidth / 2, FlagHeight / 2);
    painter.drawLine(QPointF(1, FlagHeight), QPointF(FlagWidth / 2 + 1, FlagHeight / 2));
    painter.restore();

    // The central cross is painted last so it covers the diagonals where they meet: a 10-pixel
    // white band with a 6-pixel red band centred on it, both ways.
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(FlagWidth / 2.0 - 5, 0, 10, FlagHeight), Qt::white);
    painter.fillRect(QRectF(0, FlagHeight / 2.0 - 5, FlagWidth, 10), Qt::white);
    painter.fillRect(QRectF(FlagWidth / 2.0 - 3, 0, 6, FlagHeight), red);
    painter.fillRect(QRectF(0, FlagHeight / 2.0 - 3, FlagWidth, 6), red);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Exit code 2 means wrong usage; 1 means the folder or a file could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    // mkpath(".") creates the directory with any missing parents and succeeds when it already
    // exists.
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    if (!directory.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // The British flag is written first; if that fails, the || stops before the German one is
    // painted.
    if (!paintBritain().save(directory.filePath(QStringLiteral("gb.png")), "PNG") ||
        !paintGermany().save(directory.filePath(QStringLiteral("de.png")), "PNG")) {
        std::fprintf(stderr, "cannot write the flags into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
