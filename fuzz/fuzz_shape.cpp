// SPDX-License-Identifier: GPL-3.0-or-later
// Random sequences of shape edits with undo and redo over our templates and sample
// materials: add, delete, move, duplicate, connect, disconnect, paste of copied, mutated or
// arbitrary text, add property. After every step the material must write, read back and
// write the same bytes, the graph read from it must have one node per element, and undoing
// everything must give the opened bytes again.

#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "ModelList.h"
#include "ShaderGraph.h"
#include "TemplateLibrary.h"
#include "bCAccessorPropertyObject.h"
#include "vxFileStream.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QUndoStack>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Prints what broke and aborts, so the fuzzer keeps the input that led here as a crash.
[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A document that cannot be written is itself a finding, so every caller gets bytes back and never
// an empty failure.
std::string written(const MaterialDocument &document)
{
    std::string bytes;
    QString error;
    if (!document.writeToMemory(bytes, &error)) {
        finding("a shape edit left a material that cannot be written");
    }
    return bytes;
}

// Writes the document, reads those bytes into a fresh file through a 200000-byte window and writes
// that again; both outputs must be equal byte for byte.
void checkStep(MaterialDocument &document)
{
    const std::string bytes = written(document);
    vxDummyClass::xmatFile again;
    std::string rewritten;
    try {
        vxInFileStream in;
        in.openMemory("fuzz step", bytes, 200000);
        again.read(in);
        vxOutFileStream out;
        out.openMemory("fuzz step output", 200000);
        again.write(out);
        rewritten = out.memoryBytes();
    } catch (const vxException &) {
        finding("a shape edit wrote bytes that do not read back");
    }
    if (rewritten != bytes) {
        finding("a shape edit wrote bytes that read back to other bytes");
    }
    // The node count is compared only when there is an element list and the graph is a shader;
    // otherwise the step passes on the round trip alone.
    const std::optional<ModelList> list = ModelList::shaderElements(document.file());
    const ShaderGraph graph = ShaderGraph::extract(document.file());
    if (list && graph.isShader() && graph.elementCount() != static_cast<int>(list->size())) {
        finding("the graph does not have one node per element");
    }
}

// The first script byte picks one of these nine by remainder, for example byte 10 gives 10 % 9 =
// 1, the leafs template.
const char *const Materials[] = {
    "templates/default._xmat",   "templates/leafs._xmat",    "templates/particle._xmat",
    "templates/sky-dome._xmat",  "examples/typical._xmat",   "examples/particle._xmat",
    "examples/sky-dome._xmat",   "examples/leafs._xmat",
    "tests/material/data/every-color-source._xmat",
};

// Case 0 picks from these with a fixed % 8, so adding a class here needs that divisor changed too.
const char *const Classes[] = {"eCColorSrcSampler",     "eCColorSrcCombiner",
                               "eCColorSrcBlend",       "eCColorSrcConstantAnimation",
                               "eCTexCoordSrcScroller", "eCTexCoordSrcBumpOffset",
                               "eCColorSrcMask",        "eCTexCoordSrcReflect"};

// Reads the script one byte at a time; zero once it is used up.
struct Script
{
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    // True once every byte has been read; the step loop stops there.
    bool done() const { return at >= size; }
    // Past the end it returns 0 without moving, so a step whose bytes run out still runs with
    // zeros.
    int next() { return at < size ? data[at++] : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Script script{data, size};
    // Static, so the templates are loaded once per process and shared by every input.
    static TemplateLibrary templates(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/templates"));
    const char *material = Materials[std::size_t(script.next()) % std::size(Materials)];
    QString error;
    std::unique_ptr<MaterialDocument> document =
        MaterialDocument::open(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/") + material, &error);
    if (!document) {
        finding("a sample material does not open");
    }
    // The bytes as opened, before any edit; the final undo must give exactly these.
    const std::string opened = written(*document);
    const std::optional<ModelList> found = ModelList::shaderElements(document->file());
    // A material without a shader element list gets no edits; the input ends here.
    if (!found) {
        return 0;
    }
    const ModelList list = *found;
    // With 4 entries a byte of 9 gives 9 % 5 = 4, one past the end; with none it gives 0 or 1, so
    // out-of-range indices are fed too.
    const auto index = [&] {
        const int size = static_cast<int>(list.size());
        // Now and then one past the end, which must be refused.
        return size == 0 ? script.next() % 2 : script.next() % (size + 1);
    };
    // At most 64 steps, fewer when the script runs out; every step is followed by a full check.
    for (int steps = 0; !script.done() && steps < 64; ++steps) {
        // Ten cases are named; a remainder of 10 falls to the default, which deletes an entry.
        switch (script.next() % 11) {
        case 0:
            // The two numbers passed are script bytes times 7 and times 5, e.g. bytes 10 and 10
            // give 70 and 50.
            shape::addElement(*document, list,
                              templates.element(QLatin1String(Classes[script.next() % 8]), &error),
                              script.next() * 7, script.next() * 5, &error);
            break;
        case 1:
            // Both indices may be equal or one past the end.
            shape::deleteElements(*document, list, {index(), index()}, &error);
            break;
        case 2:
            shape::moveEntry(*document, list, index(), script.next() % 2 ? 1 : -1, &error);
            break;
        case 3:
            shape::duplicateElements(*document, list, {index(), index(), index()}, &error);
            break;
        case 4: {
            const int owner = index();
            // The owner may have no object, and then the step does nothing.
            if (vxDummyClass::WrittenClassBase *object = list.entryObject(std::size_t(owner))) {
                const std::vector<shape::ProxyRef> proxies = shape::proxiesOf(*object);
                if (!proxies.empty()) {
                    const shape::ProxyRef &proxy = proxies[std::size_t(script.next()) % proxies.size()];
                    if (script.next() % 2) {
                        shape::connectProxy(*document, list, proxy, index(), &error);
                    } else {
                        shape::disconnectProxy(*document, proxy);
                    }
                }
            }
            break;
        }
        case 5: {
            // Copied elements, one byte changed.
            std::string text = shape::copyElements(list, {index(), index()});
            if (!text.empty()) {
                // Two bytes make a 16-bit offset, wrapped to the text: bytes 1 and 2 give 258 %
                // size.
                const std::size_t at = (std::size_t(script.next()) << 8 | std::size_t(script.next())) %
                                       text.size();
                text[at] = static_cast<char>(script.next());
            }
            shape::pasteElements(*document, list, text, &error);
            break;
        }
        case 6: {
            // Whatever bytes follow, as clipboard text.
            const auto wanted = static_cast<std::size_t>(script.next());
            // The length is clamped to the bytes left after the cursor, so the paste never reads
            // past the input.
            const std::size_t length = std::min(wanted, size - std::min(script.at, size));
            shape::pasteElements(*document, list,
                                 std::string(reinterpret_cast<const char *>(data + script.at),
                                             length),
                                 &error);
            // The cursor moves past the pasted bytes so they are not read again as commands.
            script.at += length;
            break;
        }
        case 7:
            // With nothing to undo or redo, QUndoStack leaves the document as it is, and the step
            // still gets checked.
            document->undoStack()->undo();
            break;
        case 8:
            document->undoStack()->redo();
            break;
        case 9: {
            auto *element = static_cast<vxDummyClass::bCAccessorPropertyObject *>(
                list.entryObject(std::size_t(index())));
            if (element != nullptr) {
                // Adds the first property the template has and the element lacks, if any.
                auto missing = templates.missingProperties(*element, &error);
                if (!missing.empty()) {
                    shape::addProperty(*document, *ModelList::of(*element),
                                       std::move(missing.front()), &error);
                }
            }
            break;
        }
        default: {
            const int owner = index();
            if (vxDummyClass::WrittenClassBase *object = list.entryObject(std::size_t(owner))) {
                if (std::optional<ModelList> properties = ModelList::of(*object)) {
                    shape::deleteEntry(*document, *properties,
                                       script.next() % int(properties->size() + 1), &error);
                }
            }
            break;
        }
        }
        checkStep(*document);
    }
    // Index 0 undoes every command on the stack, back to the document as opened.
    document->undoStack()->setIndex(0);
    if (written(*document) != opened) {
        finding("undoing every shape edit does not give the opened bytes");
    }
    return 0;
}
