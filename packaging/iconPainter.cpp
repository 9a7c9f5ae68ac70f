// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the application icon: a glazed sphere on a tile with a texture grid, the way a
// material preview shows it. Run at build time; writes the scalable SVG and the usual PNG
// sizes into the icon theme layout (hicolor/SIZE/apps/NAME.png, hicolor/scalable/apps/NAME.svg).
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>

#include <array>
#include <cstdio>

namespace {

// Everything is drawn on this square and scaled to each size.
constexpr qreal Canvas = 256;
constexpr std::array PngSizes{16, 22, 24, 32, 48, 64, 128, 256};

void paintIcon(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The tile: a dark slate square with rounded corners.
    const QRectF tile(8, 8, Canvas - 16, Canvas - 16);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 40, 40);
    QLinearGradient slate(tile.topLeft(), tile.bottomRight());
    slate.setColorAt(0, QColor(52, 61, 82));
    slate.setColorAt(1, QColor(24, 28, 40));
    painter.fillPath(tilePath, slate);

    // The texture grid behind the sphere, clipped to the tile.
    painter.save();
    painter.setClipPath(tilePath);
    painter.setPen(QPen(QColor(255, 255, 255, 36), 3));
    for (qreal line = 8 + 40; line < Canvas - 8; line += 40) {
        painter.drawLine(QPointF(line, 8), QPointF(line, Canvas - 8));
        painter.drawLine(QPointF(8, line), QPointF(Canvas - 8, line));
    }
    painter.restore();

    // A soft shadow under the sphere.
    const QPointF shadowCentre(132, 214);
    QRadialGradient shadow(shadowCentre, 80);
    shadow.setColorAt(0, QColor(0, 0, 0, 120));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setBrush(shadow);
    painter.drawEllipse(shadowCentre, 80, 18);

    // The sphere: an amber glaze lit from the upper left.
    const QPointF centre(128, 122);
    const qreal radius = 84;
    QRadialGradient glaze(centre, radius, QPointF(98, 90));
    glaze.setColorAt(0, QColor(255, 214, 140));
    glaze.setColorAt(0.45, QColor(228, 132, 38));
    glaze.setColorAt(0.85, QColor(146, 62, 16));
    glaze.setColorAt(1, QColor(96, 38, 10));
    painter.setBrush(glaze);
    painter.drawEllipse(centre, radius, radius);

    // The glossy highlight that makes it a glaze.
    const QPointF spot(96, 86);
    QRadialGradient highlight(spot, 34);
    highlight.setColorAt(0, QColor(255, 255, 255, 235));
    highlight.setColorAt(0.5, QColor(255, 255, 255, 110));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(highlight);
    painter.drawEllipse(spot, 34, 26);
}

bool writePng(const QDir &theme, const QString &name, int size)
{
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    if (!theme.mkpath(folder)) {
        return false;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(size / Canvas, size / Canvas);
        paintIcon(painter);
    }
    return image.save(theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png")),
                      "PNG");
}

bool writeSvg(const QDir &theme, const QString &name)
{
    const QString folder = QStringLiteral("scalable/apps");
    if (!theme.mkpath(folder)) {
        return false;
    }
    QSvgGenerator generator;
    generator.setFileName(
        theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".svg")));
    generator.setSize(QSize(Canvas, Canvas));
    generator.setViewBox(QRectF(0, 0, Canvas, Canvas));
    generator.setTitle(QStringLiteral("Glazewright"));
    generator.setDescription(QStringLiteral("The Glazewright application icon"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        return false;
    }
    paintIcon(painter);
    return painter.end();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s THEME_DIRECTORY ICON_NAME\n", argv[0]);
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (!theme.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool written = writeSvg(theme, name);
    for (const int size : PngSizes) {
        written = written && writePng(theme, name, size);
    }
    if (!written) {
        std::fprintf(stderr, "cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
