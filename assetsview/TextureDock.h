// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImageDecoder.h"

#include <QDockWidget>

class QLabel;
class QPushButton;

// The texture of the current sampler, large, with its size, format and mip count; or a
// placeholder and the reason it cannot be shown.
class TextureDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit TextureDock(QWidget *parent = nullptr);

    // Nothing to show (no sampler is current).
    void showNothing();
    // The texture named `path` is not found (or its path is not followed), for `reason`.
    void showMissing(const QString &path, const QString &reason);
    // The texture is being decoded.
    void showPending(const QString &path, const QString &file);
    void showImage(const QString &path, const QString &file, const assets::DecodedImage &image);

    QLabel *pictureLabel() const { return m_picture; }
    QLabel *infoLabel() const { return m_info; }
    QPushButton *browseButton() const { return m_browse; }

signals:
    void browseRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void showPicture();

    QLabel *m_picture;
    QLabel *m_info;
    QPushButton *m_browse;
    QImage m_image;
    bool m_showsNothing = true; // the hint at start, to be said again in a new language
};

// "2048 × 2048, DXT5, 12 mip levels".
QString imageInfoText(const assets::ImageInfo &info);
