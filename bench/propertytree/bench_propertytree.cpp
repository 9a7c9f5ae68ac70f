// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a linker with 100,000 rows nested like a material file, shows them in a tree
// browser, expands everything and scrolls to the last row. Prints times and memory, also
// per row for the fill and the attach; CPU times beside wall times, since a busy machine
// stretches the latter. Ends by dropping the tree and timing that too.
//
//   QT_QPA_PLATFORM=offscreen ./bench_propertytree [rows]

#include "../ResidentBytes.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"
#include "vxRowTarget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTreeView>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// CPU seconds used by the calling thread alone, from the POSIX per-thread clock. Unlike the
// wall-clock QElapsedTimer, it does not advance while the thread waits or other processes run. The
// difference of two calls gives the CPU figures printed beside the wall times.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One property of a property object: its name, type and a value of one of the kinds.
struct Property
{
    std::string name;
    std::string type;
    // These defaults give every value kind something to show. main sets only name and type, so all
    // elements share these values.
    std::uint8_t charValue = 3;
    std::uint16_t u16Value = 300;
    std::int32_t intValue = -7;
    float floatValue = 0.25f;
    bool boolValue = true;
    std::uint32_t enumValue = 2;
    std::array<std::uint8_t, 16> guid{};
    std::string text = "Textures/Stone_Diffuse_01";
};

// One shader element: a property list, plain members, a colour-scale entry.
struct Element
{
    std::uint16_t version = 2;
    // Four properties, matching the loop bound and the "Properties[4]" group in addElement.
    std::array<Property, 4> properties;
    // Five floats handed as one array to addColorScaleItemProperty.
    float scale[5] = {0.0f, 1.0f, 0.5f, 0.25f, 1.0f};
    std::array<std::uint8_t, 16> guid{};
    std::uint64_t fileTime = 130000000000000000ULL;
    bool enabled = true;
    std::uint32_t count = 4;
    std::uint32_t mode = 1;
};

// Labels for every enumeration row, both each element's BlendMode and the enumeration value kind
// in addValue. They are defined at namespace scope, so they last the whole run.
const std::vector<std::string> modeNames = {
    "eEShaderMaterialBlendMode_Normal", "eEShaderMaterialBlendMode_Masked",
    "eEShaderMaterialBlendMode_AlphaBlend", "eEShaderMaterialBlendMode_Modulate",
    "eEShaderMaterialBlendMode_AlphaModulate"};

void addValue(vxRowTarget rows, Property &property, int kind)
{
    // Picks one of seven row kinds from kind modulo 7. addElement passes index + i, so element 0
    // gets kinds 0 to 3 (char, u16, int, float) and element 5 gets 5, 6, 0, 1 (enum, string, char,
    // u16). Each kind is thus spread over the tree.
    switch (kind % 7) {
    case 0:
        rows.addCharProperty(property.charValue, "Data", true);
        break;
    case 1:
        rows.addU16Property(property.u16Value, "Data", true);
        break;
    case 2:
        rows.addIntProperty(property.intValue, "Data", true);
        break;
    case 3:
        rows.addFloatProperty(property.floatValue, "Data", true);
        break;
    case 4:
        rows.addBoolProperty(property.boolValue, "Data", true);
        break;
    case 5:
        rows.addEnumRow(property.enumValue, modeNames, "Data", true);
        break;
    default:
        rows.addStringProperty(property.text, "Data", true);
        break;
    }
}

// 30 rows per element.
void addElement(vxRowTarget rows, Element &element, const std::string &name, int index)
{
    // Each pushParent makes the rows after it children of the group added just before, until the
    // matching popParent. The pushes and pops here are balanced, so the caller's nesting level is
    // unchanged on return.
    rows.addGroupProperty(name, true);
    rows.pushParent();
    rows.addU16Property(element.version, "Version", false);
    rows.addGroupProperty("Properties[4]", true);
    rows.pushParent();
    for (int i = 0; i < 4; ++i) {
        Property &property = element.properties[std::size_t(i)];
        rows.addGroupProperty("Properties[" + std::to_string(i) + "]", true);
        rows.pushParent();
        rows.addStringProperty(property.name, "Name", true);
        rows.addStringProperty(property.type, "Type", true);
        // index + i shifts the value kind both per property and per element; see addValue.
        addValue(rows, property, index + i);
        rows.popParent();
    }
    rows.popParent();
    rows.addColorScaleItemProperty(element.scale, "ColorScale");
    rows.addGuidProperty(element.guid.data(), "Guid", true);
    rows.addDateTimeProperty(element.fileTime, "Time", false);
    rows.addBoolProperty(element.enabled, "Enabled", true);
    rows.addU32Property(element.count, "Count", false);
    rows.addEnumRow(element.mode, modeNames, "BlendMode", true);
    rows.popParent();
}

// main divides the requested row count by this to get the element count. The printed row count is
// taken from the browser, so any difference from what addElement really adds shows there.
constexpr int rowsPerElement = 30;
// Every 50 elements start a new ShaderN group. For example, 100,000 requested rows give 3333
// elements under 67 shaders, Shader0 to Shader66.
constexpr int elementsPerShader = 50;

// Bytes glibc's malloc currently reports as in use, from mallinfo2's uordblks. It is returned as a
// double so differences can go negative and divide per row without truncation.
double heapBytes()
{
    return double(mallinfo2().uordblks);
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the offscreen platform is used, but a platform already set in the
    // environment is kept. This has to happen before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // atoi gives 0 for a non-numeric argument, and max(1, …) still builds one element then.
    // Likewise "50" gives 50 / 30 = 1 element.
    const int wantedRows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int elementCount = std::max(1, wantedRows / rowsPerElement);

    // The model lives before the measurement starts: only the tree's own cost is counted.
    std::vector<Element> elements(static_cast<std::size_t>(elementCount));
    // The strings are filled in before the timer starts, so the fill time covers only row
    // creation.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        for (Property &property : elements[i].properties) {
            property.name = "Property" + std::to_string(i);
            property.type = "bTPropertyContainer<enum eEShapeMaterial>";
        }
    }
    // The browser is created, shown and its events drained before the baselines, so its own setup
    // and first paint fall outside every measurement.
    QtTreePropertyBrowser browser;
    browser.resize(800, 600);
    browser.show();
    QCoreApplication::processEvents();

    const double heapBefore = heapBytes();
    const double residentBefore = residentBytes();
    QElapsedTimer timer;
    timer.start();
    double cpu = threadSeconds();

    // Held by unique_ptr so that its destruction can be timed on its own at the end through reset.
    auto linker = std::make_unique<vxPropertyLinker>();
    vxRowTarget target(linker.get());
    int shaderCount = 0;
    // Nesting is Data > ShaderN > ShaderElements > ShaderElements[i]. During the loop, three
    // levels above the elements stay open.
    target.addGroupProperty("Data", true);
    target.pushParent();
    for (int i = 0; i < elementCount; ++i) {
        // Before each new shader, the two pops close the previous ShaderElements and ShaderN
        // levels. At i = 0 nothing is open yet below Data.
        if (i % elementsPerShader == 0) {
            if (i != 0) {
                target.popParent();
                target.popParent();
            }
            target.addGroupProperty("Shader" + std::to_string(shaderCount++), true);
            target.pushParent();
            target.addGroupProperty("ShaderElements", true);
            target.pushParent();
        }
        addElement(target, elements[std::size_t(i)], "ShaderElements[" + std::to_string(i) + "]",
                   i);
    }
    // Closes the last ShaderElements, the last shader and Data. elementCount is at least 1, so the
    // loop always opened a shader and exactly three levels are open here.
    target.popParent();
    target.popParent();
    target.popParent();
    // restart returns the milliseconds since the last start and starts again, so each phase is
    // timed back to back.
    const qint64 fillTime = timer.restart();
    const double fillCpu = threadSeconds() - cpu;
    const double heapFilled = heapBytes();

    cpu = threadSeconds();
    linker->attachToBrowser(&browser);
    // Handling the events the attach queued is counted as part of the attach.
    QCoreApplication::processEvents();
    const qint64 attachTime = timer.restart();
    const double attachCpu = threadSeconds() - cpu;
    const double heapAttached = heapBytes();

    browser.expandAll();
    QCoreApplication::processEvents();
    const qint64 expandTime = timer.restart();

    // The last row in display order: the deepest last child.
    QtBrowserItem *last =
        browser.topLevelItems().isEmpty() ? nullptr : browser.topLevelItems().last();
    // Follows the last child at each level, which is the lowest row once everything is expanded.
    // last stays null when the browser has no top-level items.
    while (last != nullptr && !last->children().isEmpty()) {
        last = last->children().last();
    }
    browser.setCurrentItem(last);
    QCoreApplication::processEvents();
    const qint64 scrollTime = timer.restart();
    // Its value and maximum are printed so that the output shows how far the view actually
    // scrolled.
    const QScrollBar *bar = browser.treeView()->verticalScrollBar();

    const double heapAfter = heapBytes();
    const double residentAfter = residentBytes();
    // Every registered row: groups and value rows.
    int rows = 0;
    // Depth-first walk over all browser items with an explicit stack, counting each item once.
    // This count, not wantedRows, divides every per-row figure below.
    const QList<QtBrowserItem *> topLevel = browser.topLevelItems();
    std::vector<QtBrowserItem *> pending(topLevel.begin(), topLevel.end());
    while (!pending.empty()) {
        QtBrowserItem *item = pending.back();
        pending.pop_back();
        ++rows;
        for (QtBrowserItem *child : item->children()) {
            pending.push_back(child);
        }
    }

    std::printf("rows                 %d\n", rows);
    std::printf("fill                 %lld ms\n", static_cast<long long>(fillTime));
    std::printf("attach               %lld ms\n", static_cast<long long>(attachTime));
    std::printf("fill + attach        %lld ms (goal < 1000)\n",
                static_cast<long long>(fillTime + attachTime));
    std::printf("expand all           %lld ms (goal < 1000)\n", static_cast<long long>(expandTime));
    std::printf("scroll to last row   %lld ms (scroll bar at %d of %d)\n",
                static_cast<long long>(scrollTime), bar->value(), bar->maximum());
    // Milliseconds times 1000 over rows gives microseconds of wall time per row, and CPU seconds
    // times 1e6 over rows gives CPU microseconds. For example, a 90 ms fill of 100,000 rows prints
    // 0.90.
    std::printf("fill                 %.2f us per row (CPU %.2f; goal <= 1)\n",
                fillTime * 1000.0 / rows, fillCpu * 1e6 / rows);
    std::printf("attach               %.2f us per row (CPU %.2f; goal <= 1)\n",
                attachTime * 1000.0 / rows, attachCpu * 1e6 / rows);
    // Each heap figure is measured from heapBefore, so the after-attach and after-expand lines
    // include the fill.
    std::printf("heap after fill      %.0f bytes per row\n", (heapFilled - heapBefore) / rows);
    std::printf("heap after attach    %.0f bytes per row (goal <= 200)\n",
                (heapAttached - heapBefore) / rows);
    std::printf("heap after expand    %.0f bytes per row (goal < 1024)\n",
                (heapAfter - heapBefore) / rows);
    std::printf("resident growth      %.0f bytes per row\n",
                (residentAfter - residentBefore) / rows);

    // What closing the file costs the window: detaching clears the tree, then the rows go.
    timer.restart();
    // Detaching and its queued events are timed first. Destroying the linker and its rows is timed
    // separately as the release.
    linker->detachFromBrowser();
    QCoreApplication::processEvents();
    const qint64 detachTime = timer.restart();
    linker.reset();
    const qint64 releaseTime = timer.restart();
    std::printf("close                %lld ms (detach %lld, release %lld)\n",
                static_cast<long long>(detachTime + releaseTime),
                static_cast<long long>(detachTime), static_cast<long long>(releaseTime));
    return 0;
}
