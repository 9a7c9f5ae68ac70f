// SPDX-License-Identifier: GPL-3.0-or-later
// Finds text in a property tree of 100,000 rows shaped like a material file (named
// properties with Name > Value, Type > Value and Data > Value rows, shader elements with a
// class name), through the find bar, one keystroke at a time. Prints times.
//
//   QT_QPA_PLATFORM=offscreen ./bench_find [rows]

#include "PropertyFindBar.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"
#include "vxRowTarget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

// The values that rows show; rows are built from these fields.
struct Property
{
    std::string name;
    std::string type;
    std::string className = "eCColorSrcSampler";
    float value = 0.35f;
    std::string text;
};

// Eight names; addElement picks name (index + i) % 8, so element 6's last property (i = 3) is
// "TexRepeatU".
const char *const propertyNames[] = {"ImageFilePath", "TexRepeatU",    "TexRepeatV",
                                     "UseMipMaps",    "BlendMode",     "MaskReference",
                                     "Description",   "RenderPriority"};

// 24 rows per element: its class name and four named properties.
void addElement(vxRowTarget rows, std::deque<Property> &store, int index)
{
    // Each pushParent makes the following rows children of the row just added, and each is paired
    // with a popParent, so the function returns with the parent level it started at.
    rows.addGroupProperty("ShaderElements[" + std::to_string(index) + "]", true);
    rows.pushParent();
    // A deque keeps references to its elements valid when emplace_back adds more, which the rows
    // built from these fields need.
    Property &element = store.emplace_back();
    rows.addGroupProperty("ClassName", false);
    rows.pushParent();
    rows.addStringProperty(element.className, "Value", false);
    rows.popParent();
    rows.addGroupProperty("Properties[4]", true);
    rows.pushParent();
    for (int i = 0; i < 4; ++i) {
        Property &property = store.emplace_back();
        property.name = propertyNames[(index + i) % 8];
        property.type = "bCImageResourceString";
        // Element 4000's third property (i = 2) gets "Textures/Stone_4000_2.dds", the text the
        // keystroke loop types.
        property.text =
            "Textures/Stone_" + std::to_string(index) + "_" + std::to_string(i) + ".dds";
        rows.addGroupProperty("Properties[" + std::to_string(i) + "]", true);
        rows.pushParent();
        rows.addGroupProperty("Name", false);
        rows.pushParent();
        rows.addStringProperty(property.name, "Value", false);
        rows.popParent();
        rows.addGroupProperty("Data", true);
        rows.pushParent();
        // Even properties show their text and odd ones a float, so each element holds two texture
        // paths.
        if (i % 2 == 0) {
            rows.addStringProperty(property.text, "Value", true);
        } else {
            rows.addFloatProperty(property.value, "Value", true);
        }
        rows.popParent();
        rows.popParent();
    }
    rows.popParent();
    rows.popParent();
}

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // A non-positive or unreadable count falls back to one row.
    const int wantedRows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    // 1 element row, 2 for ClassName and its Value, 1 for Properties[4], and 5 per property (its
    // group, Name, Value, Data, Value); with 100000 wanted rows, 100000 / 24 gives 4166 elements.
    constexpr int rowsPerElement = 1 + 2 + 1 + 4 * 5;
    const int elementCount = std::max(1, wantedRows / rowsPerElement);

    QWidget window;
    QtTreePropertyBrowser browser(&window);
    PropertyFindBar bar(&window);
    window.resize(800, 600);
    browser.resize(800, 560);
    window.show();

    std::deque<Property> store;
    vxPropertyLinker linker;
    {
        vxRowTarget rows(linker);
        rows.addListGroup("ShaderElements", std::size_t(elementCount));
        vxRowParentScope list(rows);
        for (int i = 0; i < elementCount; ++i) {
            addElement(rows, store, i);
        }
    }
    linker.attachToBrowser(&browser);
    bar.setBrowser(&browser);
    // Processes pending events so the browser's items exist before they are counted.
    QApplication::processEvents();

    int rows = 0;
    // Walks the browser's items depth first with an explicit stack, counting each item once.
    std::vector<QtBrowserItem *> pending(browser.topLevelItems().cbegin(),
                                         browser.topLevelItems().cend());
    while (!pending.empty()) {
        QtBrowserItem *item = pending.back();
        pending.pop_back();
        ++rows;
        for (QtBrowserItem *child : item->children()) {
            pending.push_back(child);
        }
    }
    std::printf("rows: %d\n", rows);

    QElapsedTimer timer;
    timer.start();
    {
        // A search of its own on the same browser: its first find pays for gathering every row's
        // text, the second times the search alone; it is gone before the bar is used.
        PropertyRowSearch search;
        search.setBrowser(&browser);
        search.find(QStringLiteral("x"));
        std::printf("gathering the texts of every row: %.1f ms\n",
                    milliseconds(timer.nsecsElapsed()));
        timer.restart();
        search.find(QStringLiteral("stone"));
        std::printf("one search over the gathered texts: %.1f ms\n",
                    milliseconds(timer.nsecsElapsed()));
    }
    timer.restart();
    // Activating the bar gathers only the first slice, so this time is what opening the bar costs.
    bar.activate();
    std::printf("open the bar (the first slice of gathering the texts): %.1f ms\n",
                milliseconds(timer.nsecsElapsed()));
    // The rest is gathered in slices from the event loop.
    while (bar.isGathering()) {
        QApplication::processEvents();
    }
    std::printf("until every text is gathered: %.1f ms\n", milliseconds(timer.nsecsElapsed()));

    timer.restart();
    // A single letter hits many rows, the costliest case for a keystroke.
    bar.lineEdit()->setText(QStringLiteral("S"));
    std::printf("first keystroke: %.1f ms (%lld hits)\n", milliseconds(timer.nsecsElapsed()),
                static_cast<long long>(bar.hitCount()));

    const QString word = QStringLiteral("Textures/Stone_4000_2.dds");
    std::vector<double> times;
    // Types the word one letter longer each time, from 2 to 25 letters, giving 24 timings.
    for (qsizetype length = 2; length <= word.size(); ++length) {
        timer.restart();
        bar.lineEdit()->setText(word.left(length));
        times.push_back(milliseconds(timer.nsecsElapsed()));
    }
    // Once sorted, the middle entry is the median and the last the worst.
    std::sort(times.begin(), times.end());
    std::printf("keystroke (%zu, one letter more each): median %.2f ms, worst %.2f ms\n",
                times.size(), times[times.size() / 2], times.back());

    // "no such text" times a search that finds nothing.
    for (const char *text : {"stone_4", "imagefilepath", "eccolorsrcsampler", "no such text"}) {
        timer.restart();
        bar.lineEdit()->setText(QString::fromLatin1(text));
        const double searched = milliseconds(timer.nsecsElapsed());
        timer.restart();
        // Moving to the next hit is timed apart from the search that the text change ran.
        bar.findNext();
        std::printf("\"%s\": %.2f ms, %lld hits, next hit %.2f ms\n", text, searched,
                    static_cast<long long>(bar.hitCount()), milliseconds(timer.nsecsElapsed()));
    }
    return 0;
}
