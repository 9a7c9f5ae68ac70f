// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>

class EditorContext;
class QAction;
class QDockWidget;
class QWidget;

// The window's menus, in the order of the menu bar.
enum class MenuId { MenuBar, File, Recent, Edit, View, Help, Language };

// The platform's own keys where it names some, else up to two fixed ones.
struct ShortcutKeys
{
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    QKeyCombination first = {};
    QKeyCombination second = {};

    QList<QKeySequence> keys() const;
};

// One entry a tool puts in a menu. Entries of a menu are sorted by `order` (ties keep the
// order they were given in); an entry without an action is a separator. The window names
// the action `name`, gives it its keys and, when `text` is set, that text translated in
// `context` whenever the language changes (else the tool names it).
struct ToolAction
{
    QAction *action = nullptr;
    MenuId menu = MenuId::File;
    int order = 0;
    const char *name = nullptr;
    const char *text = nullptr;
    ShortcutKeys shortcut = {};
    const char *context = "MainWindow";
    // Names of languages read the same in every language.
    bool translated = true;
    const char *icon = nullptr;
};

// A dock a tool brings, and where it goes when the window has no stored layout.
struct DockPlace
{
    QDockWidget *dock = nullptr;
    Qt::DockWidgetArea area = Qt::RightDockWidgetArea;
    bool startsHidden = false;
};

// A part of the window that plugs in: it attaches to the context (and from then on follows
// the document and the selection through it), brings its docks and its actions with their
// places, and lets go before the window goes. The window lists its tools and never knows
// what one does.
class EditorTool
{
public:
    virtual ~EditorTool();

    virtual void attach(EditorContext &context) = 0;
    // Lets go of the context and everything reached through it.
    virtual void detach() = 0;
    virtual QList<DockPlace> docks() const { return {}; }
    virtual QList<ToolAction> toolActions() const { return {}; }
    // Widgets kept at the right of the status bar.
    virtual QList<QWidget *> statusWidgets() const { return {}; }
    // Texts the window's table does not give (titles, tooltips, names of undo steps).
    virtual void retranslate() {}
};
