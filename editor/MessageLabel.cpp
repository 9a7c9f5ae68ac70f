// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageLabel.h"

#include <QLabel>

namespace editor {

void makeMessageLabel(QLabel *label)
{
    label->setWordWrap(true);
    label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    // Ignored: neither its size hint nor its minimum (a long word) widens what holds it.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

} // namespace editor
