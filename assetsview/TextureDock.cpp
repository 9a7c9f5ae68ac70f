// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextureDock.h"

#include "MessageLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows one texture state in a dock, with a picture label, an info label and a browse button,
// switched by showNothing, showMissing, showPending and showImage. A decoded image is kept in
// m_image so that showPicture can scale it again on every resize, never beyond its own size.
// m_showsNothing records whether the start hint is on screen, so a language change can say it
// again. imageInfoText builds the size, format and mip text for the info label.
QString imageInfoText(const assets::ImageInfo &info)
{
    QString text = TextureDock::tr("%1 × %2, %3")
                       .arg(info.size.width())
                       .arg(info.size.height())
                       .arg(info.format);
    // A mip count of 0 adds nothing and 1 takes the singular, so 2048, 2048, DXT5 and 12 mips give
    // "2048 × 2048, DXT5, 12 mip levels".
    if (info.mipCount > 0) {
        text += info.mipCount == 1 ? TextureDock::tr(", 1 mip level")
                                   : TextureDock::tr(", %1 mip levels").arg(info.mipCount);
    }
    return text;
}

TextureDock::TextureDock(QWidget *parent)
    : QDockWidget(parent), m_picture(new QLabel(this)), m_info(new QLabel(this)),
      m_browse(new QPushButton(this))
{
    setObjectName(QStringLiteral("textureDock"));
    m_picture->setObjectName(QStringLiteral("texturePicture"));
    m_info->setObjectName(QStringLiteral("textureInfo"));
    m_browse->setObjectName(QStringLiteral("browseTexture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(64, 64);
    // Ignored lets the dock shrink below the pixmap's size; otherwise the label would hold the
    // dock at the picture's size and showPicture could never scale down.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A hint longer than the dock is wide (German ones are) wraps instead of being cut.
    m_picture->setWordWrap(true);
    editor::makeMessageLabel(m_info);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(m_picture, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_info, 1);
    bottom->addWidget(m_browse, 0, Qt::AlignTop);
    layout->addLayout(bottom);
    setWidget(body);
    connect(m_browse, &QPushButton::clicked, this, &TextureDock::browseRequested);
    // The title and button text come first, then showNothing puts up the hint and disables
    // browsing.
    retranslate();
    showNothing();
}

void TextureDock::showNothing()
{
    // With m_image null, showPicture returns at once on a resize, so no old picture covers the
    // hint.
    m_image = QImage();
    m_picture->clear();
    m_showsNothing = true;
    m_picture->setText(tr("No texture: make a sampler or its path row current."));
    m_info->clear();
    m_browse->setEnabled(false);
}

void TextureDock::showMissing(const QString &path, const QString &reason)
{
    m_showsNothing = false;
    m_image = QImage();
    m_picture->clear();
    m_picture->setText(tr("Texture not found"));
    m_info->setText(tr("%1\n%2").arg(path, reason));
    m_browse->setEnabled(true);
}

void TextureDock::showPending(const QString &path, const QString &file)
{
    m_showsNothing = false;
    m_picture->setText(tr("Reading..."));
    m_info->setText(tr("%1\n%2").arg(path, file));
    m_browse->setEnabled(true);
}

void TextureDock::showImage(const QString &path, const QString &file,
                            const assets::DecodedImage &image)
{
    m_showsNothing = false;
    m_browse->setEnabled(true);
    // A failed decode has no ImageInfo, so the info label gets only path and file, and the error
    // goes in the picture's place.
    if (!image.ok()) {
        m_image = QImage();
        m_picture->clear();
        m_picture->setText(tr("Cannot show this image: %1").arg(image.error));
        m_info->setText(tr("%1\n%2").arg(path, file));
        return;
    }
    m_image = image.image;
    m_info->setText(tr("%1\n%2\n%3").arg(imageInfoText(image.info), path, file));
    showPicture();
}

void TextureDock::showPicture()
{
    if (m_image.isNull()) {
        return;
    }
    // For a 300 × 200 label, a 96 × 96 image stays at 96 × 96, while a 2048 × 2048 image is scaled
    // to 200 × 200. The expandedTo call keeps an empty label from asking for a zero-size scale.
    const QSize room = m_picture->size().boundedTo(m_image.size());
    m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(
        room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TextureDock::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    showPicture();
}

void TextureDock::changeEvent(QEvent *event)
{
    // Only the hint of the nothing state is said again; the other texts keep their language until
    // the next show call.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDockWidget::changeEvent(event);
}

void TextureDock::retranslate()
{
    setWindowTitle(tr("Texture"));
    m_browse->setText(tr("Browse..."));
    if (m_showsNothing) {
        m_picture->setText(tr("No texture: make a sampler or its path row current."));
    }
}
