// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorTool.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <functional>

class QtProperty;

// Edit > Goto next 'ImageFilePath' (F3): steps through the texture path rows of the shown
// material, the next after the current row first, opening the rows above the one it shows.
// A big material's rows are made when first stepped to.
class ImagePathStepper : public QObject, public EditorTool
{
    Q_OBJECT

public:
    // While `isBusy` says so (an open or save in progress), a step does nothing.
    explicit ImagePathStepper(std::function<bool()> isBusy, QObject *parent = nullptr);
    ~ImagePathStepper() override;

    void attach(EditorContext &context) override;
    void detach() override;
    QList<ToolAction> toolActions() const override;

    void skip();

private:
    void forget();
    void follow();
    // `pulse` (if any) is called every few thousand rows, for a window serving its events.
    void collect(const std::function<void()> &pulse = nullptr);

    QAction *m_skip;
    EditorContext *m_context = nullptr;
    QList<QMetaObject::Connection> m_contextConnections;
    QList<QMetaObject::Connection> m_documentConnections;
    std::function<bool()> m_isBusy;
    // The path rows, in tree order, and the next one to show.
    QList<QtProperty *> imageFilePathItems;
    std::int32_t imageFilePathIndex = 0;
    // Set when entries came or went since the rows were collected.
    bool m_stale = false;
};
