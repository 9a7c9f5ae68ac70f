// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagePathStepper.h"

#include "EditorContext.h"
#include "MaterialDocument.h"
#include "qtpropertybrowser.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"
#include "vxPropertySink.h"
#include "vxRowTarget.h"
#include "xmatFile.h"

#include <QAction>

#include <string>
#include <vector>

namespace {

// The members of the texture paths (the first value in the Data of a property named
// ImageFilePath), in the order the tree shows them, from a walk of the model that makes no
// rows.
std::vector<const void *> imageFilePathMembers(vxDummyClass::xmatFile &file)
{
    class Finder : public vxPropertySink
    {
    public:
        void addRow(const vxRow &row) override
        {
            m_label = row.name;
            const std::size_t depth = m_open.size();
            if (depth >= 2 && row.kind == vxRowKind::String && row.name == "Value" &&
                m_open[depth - 1].label == "Name") {
                m_open[depth - 2].imagePath =
                    *static_cast<const std::string *>(row.member) == "ImageFilePath";
            } else if (depth >= 2 && row.member != nullptr && m_open[depth - 1].label == "Data" &&
                       m_open[depth - 2].imagePath) {
                members.push_back(row.member);
                m_open[depth - 2].imagePath = false;
            }
        }
        void pushParent() override { m_open.push_back({m_label, false}); }
        void popParent() override
        {
            if (!m_open.empty()) {
                m_open.pop_back();
            }
        }

        std::vector<const void *> members;

    private:
        struct Open
        {
            std::string label;
            bool imagePath;
        };
        std::vector<Open> m_open;
        std::string m_label;
    } finder;
    file.assignMemberProperties(vxRowTarget(finder));
    return std::move(finder.members);
}

} // namespace

ImagePathStepper::ImagePathStepper(std::function<bool()> isBusy, QObject *parent)
    : QObject(parent), m_skip(new QAction(this)), m_isBusy(std::move(isBusy))
{
    m_skip->setEnabled(false);
    connect(m_skip, &QAction::triggered, this, &ImagePathStepper::skip);
}

ImagePathStepper::~ImagePathStepper() = default;

void ImagePathStepper::attach(EditorContext &context)
{
    detach();
    m_context = &context;
    m_contextConnections = {
        connect(&context, &EditorContext::documentAboutToChange, this, &ImagePathStepper::forget),
        connect(&context, &EditorContext::documentChanged, this, &ImagePathStepper::follow),
    };
}

void ImagePathStepper::detach()
{
    disconnectAll(m_contextConnections);
    forget();
    m_context = nullptr;
}

QList<ToolAction> ImagePathStepper::toolActions() const
{
    return {{m_skip,
             MenuId::Edit,
             200,
             "actionSkip",
             QT_TRANSLATE_NOOP("MainWindow", "Goto next 'ImageFilePath'"),
             {QKeySequence::UnknownKey, QKeyCombination(Qt::Key_F3)}}};
}

void ImagePathStepper::forget()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_documentConnections)) {
        disconnect(connection);
    }
    m_documentConnections.clear();
    imageFilePathItems.clear();
    imageFilePathIndex = 0;
    m_stale = false;
    m_skip->setEnabled(false);
}

void ImagePathStepper::follow()
{
    forget();
    MaterialDocument *document = m_context->document();
    if (!document || !m_context->tree()) {
        return;
    }
    if (m_context->linker() && m_context->linker()->lazyRows()) {
        // Collected at the first F3, which makes the paths' rows; whether there are any
        // is known from a walk of the model.
        bool anyPath = false;
        m_context->runBeside([&] { anyPath = !imageFilePathMembers(document->file()).empty(); });
        m_stale = anyPath;
    } else {
        collect([this] { m_context->pulse(); });
    }
    imageFilePathIndex = 0;
    m_skip->setEnabled(!imageFilePathItems.isEmpty() || m_stale);
    // Entries that come, go or move take their path rows along: the rows F3 steps through
    // are collected again when it is next pressed (the removed ones are gone, and no pointer
    // to them is followed meanwhile).
    const auto pathsStale = [this] {
        m_stale = true;
        m_skip->setEnabled(true);
    };
    m_documentConnections = {
        connect(document, &MaterialDocument::entryInserted, this, pathsStale),
        connect(document, &MaterialDocument::entryRemoved, this, pathsStale),
        connect(document, &MaterialDocument::entryMoved, this, pathsStale),
    };
}

void ImagePathStepper::collect(const std::function<void()> &pulse)
{
    QtTreePropertyBrowser *browser = m_context->tree();
    vxPropertyLinker *linker = m_context->linker();
    MaterialDocument *document = m_context->document();
    imageFilePathItems.clear();
    imageFilePathIndex = 0;
    m_stale = false;
    if (linker && linker->hasPendingRows() && document) {
        // Lazy rows: the paths are found in the model, and only their rows are made.
        const std::vector<const void *> members = imageFilePathMembers(document->file());
        linker->makeRowsOf(members);
        for (const void *member : members) {
            const QList<QtProperty *> rows = linker->propertiesOf(member);
            if (!rows.isEmpty()) {
                imageFilePathItems.append(rows.first());
            }
        }
        return;
    }
    // The properties, not the browser's items: those of rows nobody opened are not made.
    QList<QtProperty *> rows;
    std::vector<QtProperty *> pending;
    const QList<QtProperty *> topLevel = browser->properties();
    for (auto it = topLevel.crbegin(); it != topLevel.crend(); ++it) {
        pending.push_back(*it);
    }
    // Depth first, pre-order, without recursion: deep files must not exhaust the stack.
    constexpr qsizetype PulseRows = 20000;
    while (!pending.empty()) {
        QtProperty *property = pending.back();
        pending.pop_back();
        rows.append(property);
        if (pulse && rows.size() % PulseRows == 0) {
            pulse();
        }
        const QList<QtProperty *> &children = property->subPropertyList();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            pending.push_back(*it);
        }
    }

    // The rows say which property they belong to; the path is the first row of its Data.
    // Collected again after a shape edit, the next path is the first after the current row.
    const QtBrowserItem *currentItem = browser->currentItem();
    const QtProperty *current = currentItem ? currentItem->property() : nullptr;
    const QString wanted = QStringLiteral("ImageFilePath");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QtProperty *property = rows[i];
        if (pulse && i % PulseRows == PulseRows - 1) {
            pulse();
        }
        if (property == current) {
            // Rows are in tree order: the paths collected so far lie above the current row.
            imageFilePathIndex = static_cast<std::int32_t>(imageFilePathItems.size());
        }
        if (linker->namedPropertyName(property) != wanted) {
            continue;
        }
        for (QtProperty *row : property->subPropertyList()) {
            if (row->propertyName() == QLatin1String("Data")) {
                if (!row->subPropertyList().isEmpty()) {
                    imageFilePathItems.append(row->subPropertyList().first());
                }
                break;
            }
        }
    }
}

void ImagePathStepper::skip()
{
    if (m_isBusy && m_isBusy()) {
        return;
    }
    QtTreePropertyBrowser *browser = m_context ? m_context->tree() : nullptr;
    if (browser && m_stale) {
        collect();
        m_skip->setEnabled(!imageFilePathItems.isEmpty());
    }
    if (imageFilePathItems.isEmpty() || !browser) {
        return;
    }
    if (imageFilePathIndex >= imageFilePathItems.size()) {
        imageFilePathIndex = 0;
    }
    QtProperty *row = imageFilePathItems.at(imageFilePathIndex);
    ++imageFilePathIndex;
    if (imageFilePathIndex >= imageFilePathItems.size()) {
        imageFilePathIndex = 0;
    }
    // Made now if the row was never opened.
    const QList<QtBrowserItem *> items = browser->items(row);
    if (!items.isEmpty()) {
        // The rows above open first, so that the path comes to the middle of the view.
        for (QtBrowserItem *above = items.first()->parent(); above != nullptr;
             above = above->parent()) {
            browser->setExpanded(above, true);
        }
        browser->setCurrentItem(items.first());
    }
}

