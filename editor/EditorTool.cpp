// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTool.h"

EditorTool::~EditorTool() = default;

QList<QKeySequence> ShortcutKeys::keys() const
{
    // The platform's bindings take precedence; when it has none for the standard key, up to two
    // fixed combinations are used. Empty ones are skipped, so the list may be empty.
    if (standard != QKeySequence::UnknownKey) {
        const QList<QKeySequence> bound = QKeySequence::keyBindings(standard);
        if (!bound.isEmpty()) {
            return bound;
        }
    }
    QList<QKeySequence> result;
    for (const QKeyCombination key : {first, second}) {
        if (key.key() != Qt::Key_unknown && key.key() != Qt::Key(0)) {
            result.append(QKeySequence(key));
        }
    }
    return result;
}
