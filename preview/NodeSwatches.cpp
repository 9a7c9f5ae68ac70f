// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodeSwatches.h"

#include "ElementClasses.h"
#include "ElementSettings.h"
#include "ShaderGraph.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using namespace vxDummyClass;

namespace {

using Vec4 = std::array<float, 4>;
// A value per pixel: a colour, or texture coordinates in its first two channels.
using Field = std::vector<Vec4>;

constexpr float TwoPi = 6.2831853f;

// Keeps a value in [0, 1]. A NaN passes through std::clamp unchanged, which is why channel() tests
// for finiteness before it calls this.
float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// The swatch's geometry: a disc facing the viewer, its normals those of a sphere; outside
// it, normals lying in the picture's plane (a sphere's rim).
struct Pixel
{
    // The pixel's centre in the swatch's square, each in (0, 1), with v growing downward like
    // image rows.
    float u, v;
    // A unit normal in view space, where z points at the viewer.
    float nx, ny, nz;
};

// Computes a Field per node over the swatch's pixel grid, each at most once and only when asked
// for, following each node's sources first. Besides the fields it records which nodes give
// coordinates, a note per node that cannot be previewed exactly, and which nodes must get no
// picture. computeNodeSwatches reads those three after calling value().
class Evaluator
{
public:
    Evaluator(const ShaderGraph &graph, const TextureSource &textures, int side, double seconds)
        : m_graph(graph), m_textures(textures), m_time(float(seconds)),
          m_values(graph.nodes.size()), m_visiting(graph.nodes.size(), false)
    {
        // Pixels are stored row by row, so pixel (x, y) sits at index y * side + x;
        // computeNodeSwatches reads the fields back by that same index.
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                Pixel pixel;
                // Pixel centres, not corners: with side 4, x = 0 gives u = 0.125 and x = 3 gives u
                // = 0.875.
                pixel.u = (float(x) + 0.5f) / float(side);
                pixel.v = (float(y) + 0.5f) / float(side);
                // The centre mapped to [-1, 1] with y flipped, so that up is positive as in a
                // normal's y.
                const float cx = pixel.u * 2 - 1;
                const float cy = 1 - pixel.v * 2;
                const float r2 = cx * cx + cy * cy;
                // Inside the unit disc the normal is a sphere's, so it is already unit length. For
                // example, cx = 0.6 and cy = 0 give nz = 0.8.
                if (r2 < 1) {
                    pixel.nx = cx;
                    pixel.ny = cy;
                    pixel.nz = std::sqrt(1 - r2);
                } else {
                    // Here r2 >= 1, so r is at least 1 and the division is defined. The normal
                    // lies in the picture's plane and points outward.
                    const float r = std::sqrt(r2);
                    pixel.nx = cx / r;
                    pixel.ny = cy / r;
                    pixel.nz = 0;
                }
                m_pixels.push_back(pixel);
            }
        }
    }

    // The node's value, computed once; null when it closes a cycle.
    const Field *value(int node)
    {
        // Index 0 is the output node and is never evaluated. A node already being visited means
        // its own inputs led back to it, so null ends the cycle there.
        if (node <= 0 || node >= int(m_graph.nodes.size()) || m_visiting[node]) {
            return nullptr;
        }
        // The visiting flag brackets compute(), so a source reached again through its own inputs
        // returns null instead of recursing forever.
        if (!m_values[node]) {
            m_visiting[node] = true;
            m_values[node] = compute(node);
            m_visiting[node] = false;
        }
        // m_values never changes size after construction, so this pointer stays valid while the
        // evaluator lives.
        return &*m_values[node];
    }
    // QHash::value gives false for a node that was never marked.
    bool givesCoord(int node) const { return m_coords.value(node); }
    QString note(int node) const { return m_notes.value(node); }
    bool unfaithful(int node) const { return m_unfaithful.contains(node); }

private:
    Field constantField(const Vec4 &value) const { return Field(m_pixels.size(), value); }
    // The swatch's own square as coordinates: u and v in the first two channels, then 0 and 1, the
    // same layout a coordinate takes when read as a colour.
    Field meshCoords() const
    {
        Field field(m_pixels.size());
        for (std::size_t i = 0; i < m_pixels.size(); ++i) {
            field[i] = {m_pixels[i].u, m_pixels[i].v, 0, 1};
        }
        return field;
    }

    // The first input with that name, or null when the node has none.
    const GraphInput *inputNamed(const GraphNode &node, const char *name) const
    {
        for (const GraphInput &input : node.inputs) {
            if (input.name == name) {
                return &input;
            }
        }
        return nullptr;
    }

    // The source of an input as a colour or as coordinates, converted as the shader code
    // converts between the two; null without one.
    std::optional<Field> source(const GraphInput *input, bool wantCoord)
    {
        // Unconnected and dangling inputs both give nothing here, so the caller falls back to its
        // neutral value.
        if (!input || input->state != GraphInput::State::Connected) {
            return std::nullopt;
        }
        const Field *field = value(input->sourceNode);
        if (!field) {
            return std::nullopt;
        }
        // A copy, because the cached field of the source may also be read by other nodes and must
        // stay unchanged.
        Field result = *field;
        // A coordinate read as a colour becomes (u, v, 0, 1), as the generated shader's vec4(uv,
        // 0.0, 1.0). A colour read as coordinates needs no change, since only the first two
        // channels are used.
        if (givesCoord(input->sourceNode) && !wantCoord) {
            for (Vec4 &each : result) {
                each = {each[0], each[1], 0, 1};
            }
        }
        return result;
    }

    // Applies the input's component choice and then its modifier to each pixel, with the same
    // numbers as colorInput in the shader generator. An input without a source gives the neutral
    // value untouched.
    Field color(const GraphNode &node, const char *name, const Vec4 &neutral)
    {
        const GraphInput *input = inputNamed(node, name);
        std::optional<Field> field = source(input, false);
        if (!field) {
            return constantField(neutral);
        }
        if (!input->hasColorChoice) {
            return *field;
        }
        for (Vec4 &c : *field) {
            switch (input->colorComponent) {
            // 1 keeps rgb with alpha set to 1; 2, 3, 4 and 5 spread red, green, alpha and blue
            // over all four channels. Any other number keeps the value whole.
            case 1:
                c[3] = 1;
                break;
            case 2:
                c = {c[0], c[0], c[0], c[0]};
                break;
            case 3:
                c = {c[1], c[1], c[1], c[1]};
                break;
            case 4:
                c = {c[3], c[3], c[3], c[3]};
                break;
            case 5:
                c = {c[2], c[2], c[2], c[2]};
                break;
            default:
                break;
            }
            // The modifier acts on every channel, after the component has been chosen.
            for (float &x : c) {
                // 1 negates, 2 takes one minus, 3 clamps, 4 and 5 round up and down, 6 takes the
                // magnitude, and 7 keeps the fractional part (-0.25 gives 0.75). Any other number
                // leaves the value as it is.
                switch (input->colorModifier) {
                case 1:
                    x = -x;
                    break;
                case 2:
                    x = 1 - x;
                    break;
                case 3:
                    x = clamp01(x);
                    break;
                case 4:
                    x = std::ceil(x);
                    break;
                case 5:
                    x = std::floor(x);
                    break;
                case 6:
                    x = std::abs(x);
                    break;
                case 7:
                    x = x - std::floor(x);
                    break;
                default:
                    break;
                }
            }
        }
        return *field;
    }

    Field coord(const GraphNode &node)
    {
        std::optional<Field> field = source(inputNamed(node, "TexCoord"), true);
        // Without a connected TexCoord source, the swatch's own square stands in.
        return field ? *field : meshCoords();
    }

    Field compute(int index)
    {
        const GraphNode &node = m_graph.nodes[index];
        const ElementSettings settings(node.element);
        ElementClass elementClass{};
        // Known classes dispatch through the table. A class whose output is TexCoord is marked
        // first, so source() converts it and computeNodeSwatches draws no picture for it.
        if (findElementClass(node.className, &elementClass)) {
            if (elementClassInfo(elementClass).output == ElementOutput::TexCoord) {
                m_coords.insert(index, true);
            }
            return (this->*computers()[elementClass])(index, node, settings);
        }
        // An unknown coordinate class passes its incoming coordinates through. It is marked as
        // giving coordinates, so it gets its note but no picture.
        if (QString::fromStdString(node.className).startsWith(QLatin1String("eCTexCoordSrc"))) {
            m_coords.insert(index, true);
            Field uv = coord(node);
            m_notes.insert(index, QCoreApplication::translate(
                                      "NodeSwatches", "not previewed: its class is not known"));
            return uv;
        }
        // Any other unknown class is white and marked unfaithful, so only the note is shown for
        // it.
        m_notes.insert(index, QCoreApplication::translate("NodeSwatches",
                                                          "not previewed: its class is not known"));
        m_unfaithful.insert(index);
        return constantField({1, 1, 1, 1});
    }

    using Compute = Field (Evaluator::*)(int index, const GraphNode &node,
                                         const ElementSettings &settings);

    // The value of each element class.
    static const ElementTable<Compute> &computers()
    {
        // One entry per element class. The static_assert below stops the build whenever
        // elementTable reports the table as incomplete.
        static constexpr ElementEntry<Compute> given[] = {
            {ElementClass::eCColorSrcBlend, &Evaluator::blend},
            {ElementClass::eCColorSrcCamDistance, &Evaluator::needsTheCamera},
            {ElementClass::eCColorSrcCamObstacle, &Evaluator::needsTheCamera},
            {ElementClass::eCColorSrcCombiner, &Evaluator::combiner},
            {ElementClass::eCColorSrcConstant, &Evaluator::constant},
            {ElementClass::eCColorSrcConstantAnimation, &Evaluator::constantAnimation},
            {ElementClass::eCColorSrcConstantSwitch, &Evaluator::constantSwitch},
            {ElementClass::eCColorSrcCubeSampler, &Evaluator::needsTheEnvironment},
            {ElementClass::eCColorSrcFresnel, &Evaluator::fresnel},
            {ElementClass::eCColorSrcMask, &Evaluator::mask},
            {ElementClass::eCColorSrcSampler, &Evaluator::sampler},
            {ElementClass::eCColorSrcSkydomeSampler, &Evaluator::needsTheEnvironment},
            {ElementClass::eCColorSrcVertexColor, &Evaluator::vertexColor},
            {ElementClass::eCTexCoordSrcBumpOffset, &Evaluator::bumpOffset},
            {ElementClass::eCTexCoordSrcColor, &Evaluator::coordFromColors},
            {ElementClass::eCTexCoordSrcOscillator, &Evaluator::oscillator},
            {ElementClass::eCTexCoordSrcReflect, &Evaluator::reflect},
            {ElementClass::eCTexCoordSrcRotator, &Evaluator::rotator},
            {ElementClass::eCTexCoordSrcScale, &Evaluator::scale},
            {ElementClass::eCTexCoordSrcScroller, &Evaluator::scroller},
        };
        static constexpr ElementTable<Compute> table = elementTable(given);
        static_assert(table.complete, "every element class needs one entry in the swatches");
        return table;
    }

    Field constant(int, const GraphNode &, const ElementSettings &settings)
    {
        // Without a Color property the colour is white; Alpha defaults to 1 either way.
        const bCFloatColor *c = settings.color("Color");
        const float alpha = settings.real("Alpha", 1.0f);
        return constantField(c ? Vec4{c->R, c->G, c->B, alpha} : Vec4{1, 1, 1, alpha});
    }

    Field constantSwitch(int index, const GraphNode &, const ElementSettings &settings)
    {
        // Takes the first colour property of any name, with alpha 1.
        const bCFloatColor *c = settings.firstColor();
        m_notes.insert(index, QCoreApplication::translate("NodeSwatches",
                                                          "not previewed: the switching; the first "
                                                          "colour is shown"));
        return constantField(c ? Vec4{c->R, c->G, c->B, 1} : Vec4{1, 1, 1, 1});
    }

    Field constantAnimation(int, const GraphNode &node, const ElementSettings &settings)
    {
        return constantField(animation(node, settings));
    }

    Field sampler(int, const GraphNode &node, const ElementSettings &settings)
    {
        return sample(node, settings);
    }

    Field combiner(int, const GraphNode &node, const ElementSettings &settings)
    {
        const Field a = color(node, "ColorSrc1", {0, 0, 0, 0});
        const Field b = color(node, "ColorSrc2", {0, 0, 0, 0});
        // Type 0 adds, 1 subtracts, 2 multiplies, 3 takes the maximum and 4 the minimum, channel
        // by channel. With a = 0.7, b = 0.5 and type 1 the result is 0.2.
        const std::uint32_t type = settings.enumeration("CombinerType", 0);
        Field out = a;
        // Any type above 4 shows the first input alone.
        if (type > 4) {
            return out;
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            for (int c = 0; c < 4; ++c) {
                const float x = a[i][c];
                const float y = b[i][c];
                out[i][c] = type == 0   ? x + y
                            : type == 1 ? x - y
                            : type == 2 ? x * y
                            : type == 3 ? std::max(x, y)
                                        : std::min(x, y);
            }
        }
        return out;
    }

    Field blend(int, const GraphNode &node, const ElementSettings &)
    {
        const Field a = color(node, "ColorSrc1", {0, 0, 0, 0});
        const Field b = color(node, "ColorSrc2", {0, 0, 0, 0});
        const Field t = color(node, "BlendSrc", {0, 0, 0, 0});
        Field out = a;
        for (std::size_t i = 0; i < out.size(); ++i) {
            for (int c = 0; c < 4; ++c) {
                // A per-channel blend factor. With a = 0, b = 1 and t = 0.25 the result is 0.25.
                // Without a BlendSrc, t is 0 and the result is the first input.
                const float f = clamp01(t[i][c]);
                out[i][c] = a[i][c] * (1 - f) + b[i][c] * f;
            }
        }
        return out;
    }

    Field mask(int, const GraphNode &node, const ElementSettings &)
    {
        return color(node, "Color", {0, 0, 0, 0});
    }

    Field fresnel(int, const GraphNode &, const ElementSettings &settings)
    {
        const std::uint32_t term = settings.enumeration("Term", 0);
        const float power = std::max(0.0f, settings.real("Power", 1.0f));
        const bool invert = settings.flag("Invert", false);
        Field out(m_pixels.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The facing term 1 - N·V with the view straight along z: 0 at the disc's centre, 1 on
            // the rim and beyond it.
            const float edge = 1 - std::max(m_pixels[i].nz, 0.0f);
            // Term 1 squares the edge and term 2 raises it to Power, which is kept non-negative;
            // any other term uses the edge as it is. For example, nz = 0.8 gives edge 0.2, and
            // term 1 gives 0.04.
            float f = term == 1 ? edge * edge : term == 2 ? std::pow(edge, power) : edge;
            if (invert) {
                f = 1 - f;
            }
            out[i] = {f, f, f, f};
        }
        return out;
    }

    Field vertexColor(int, const GraphNode &, const ElementSettings &)
    {
        // The swatch has no vertex colours, so white stands in.
        return constantField({1, 1, 1, 1});
    }

    Field needsTheCamera(int index, const GraphNode &, const ElementSettings &)
    {
        m_notes.insert(index, QCoreApplication::translate(
                                  "NodeSwatches", "not previewed: it needs the game's camera"));
        m_unfaithful.insert(index);
        return constantField({1, 1, 1, 1});
    }

    Field needsTheEnvironment(int index, const GraphNode &, const ElementSettings &)
    {
        m_notes.insert(
            index, QCoreApplication::translate("NodeSwatches",
                                               "not previewed: it needs the game's environment"));
        m_unfaithful.insert(index);
        return constantField({1, 1, 1, 1});
    }

    // Each key holds its time in Value[0] and its colour in Value[1..3]. At most 64 keys are kept,
    // as in the shader. The stable sort orders the keys by time and keeps keys with equal times in
    // their stored order.
    Vec4 animation(const GraphNode &node, const ElementSettings &settings) const
    {
        const auto *animated = dynamic_cast<eCColorSrcConstantAnimation *>(node.object);
        std::vector<ColorScaleItem> items;
        if (animated) {
            items = animated->ColorScale.Items;
        }
        if (items.size() > 64) {
            items.resize(64);
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const ColorScaleItem &a, const ColorScaleItem &b) {
                             return a.Value[0] < b.Value[0];
                         });
        if (items.empty()) {
            return {1, 1, 1, 1};
        }
        auto colorOf = [](const ColorScaleItem &item) {
            return Vec4{item.Value[1], item.Value[2], item.Value[3], 1};
        };
        if (items.size() == 1) {
            return colorOf(items.front());
        }
        const float first = items.front().Value[0];
        const float last = items.back().Value[0];
        const float time = m_time * settings.real("Speed", 1.0f);
        float key;
        // When looping, the key wraps time into [first, last), the same as GLSL's mod. For
        // example, first = 1, last = 3 and time = 5 give 5 - 2 * 2 = 1, so the key is 2. Otherwise
        // the time is clamped to the ramp.
        if (settings.flag("Loop", true) && last > first) {
            key = first + (time - (last - first) * std::floor(time / (last - first)));
        } else {
            key = std::clamp(time, first, last);
        }
        // A chain of blends, one per segment. Segments ending before the key give f = 1, the one
        // holding it gives its fraction, and later ones give f = 0. For example, keys at 0, 1 and
        // 2 with key 1.5 give the second colour after the first step, then halfway to the third.
        Vec4 value = colorOf(items.front());
        for (std::size_t i = 1; i < items.size(); ++i) {
            const float from = items[i - 1].Value[0];
            // The smallest span stops a division by zero for keys with equal times; f then jumps
            // from 0 to 1.
            const float span = std::max(items[i].Value[0] - from, 1e-6f);
            const float f = clamp01((key - from) / span);
            const Vec4 next = colorOf(items[i]);
            for (int c = 0; c < 4; ++c) {
                value[c] = value[c] * (1 - f) + next[c] * f;
            }
        }
        return value;
    }

    Field sample(const GraphNode &node, const ElementSettings &settings)
    {
        const Field uv = coord(node);
        const QString path = settings.text("ImageFilePath");
        const std::uint32_t repeatU = settings.enumeration("TexRepeatU", 0);
        const std::uint32_t repeatV = settings.enumeration("TexRepeatV", 0);
        // Images are cached by path for this evaluator, so nodes sharing a texture load it once.
        auto found = m_images.constFind(path);
        if (found == m_images.constEnd()) {
            QString reason;
            // An empty TextureSource is not called. A null result, from either case, shows the
            // missing-texture image instead.
            QImage image = m_textures ? m_textures(path, &reason) : QImage();
            if (image.isNull()) {
                image = missingTextureImage();
            }
            // RGBA8888 stores four bytes per texel in r, g, b, a order, which the read below
            // relies on.
            found = m_images.insert(path, image.convertToFormat(QImage::Format_RGBA8888));
        }
        const QImage &image = *found;
        const int width = image.width();
        const int height = image.height();
        Field out(uv.size());
        for (std::size_t i = 0; i < uv.size(); ++i) {
            const int x = texel(uv[i][0], width, repeatU);
            const int y = texel(uv[i][1], height, repeatV);
            // Row y = 0 is the image's top row, matching v growing downward.
            const uchar *bits = image.constScanLine(y) + 4 * x;
            out[i] = {bits[0] / 255.0f, bits[1] / 255.0f, bits[2] / 255.0f, bits[3] / 255.0f};
        }
        return out;
    }

    // The texel a coordinate falls on: repeated, clamped to the edge or mirrored.
    static int texel(float coordinate, int size, std::uint32_t repeat)
    {
        if (!std::isfinite(coordinate)) {
            coordinate = 0;
        }
        float t = coordinate;
        if (repeat == 1) {
            t = clamp01(t);
        } else if (repeat == 2) {
            const float period = t - 2 * std::floor(t / 2);
            t = period > 1 ? 2 - period : period;
        } else {
            t = t - std::floor(t);
        }
        return std::clamp(int(t * float(size)), 0, size - 1);
    }

    Field scroller(int, const GraphNode &node, const ElementSettings &settings)
    {
        Field uv = coord(node);
        float x = 0, y = 0;
        // Without a Speed vector the coordinates stay still.
        settings.vector("Speed", &x, &y);
        for (Vec4 &c : uv) {
            // Each second moves the coordinates by the speed.
            c[0] += x * m_time;
            c[1] += y * m_time;
        }
        return uv;
    }

    Field scale(int, const GraphNode &node, const ElementSettings &settings)
    {
        Field uv = coord(node);
        float x = 1, y = 1;
        // Scale is tried first and then Factor; without either the coordinates keep their size.
        if (!settings.vector("Scale", &x, &y) && !settings.vector("Factor", &x, &y)) {
            x = y = 1;
        }
        for (Vec4 &c : uv) {
            c[0] *= x;
            c[1] *= y;
        }
        return uv;
    }

    Field rotator(int, const GraphNode &node, const ElementSettings &settings)
    {
        Field uv = coord(node);
        float cx = 0.5f, cy = 0.5f;
        settings.vector("Center", &cx, &cy);
        const float speed = settings.real("Speed", 0.0f);
        // Type 0 is a fixed turn of Speed turns, type 2 swings to and fro once a second by up to
        // Speed turns, and any other type, 1 by default, turns Speed times a second.
        const std::uint32_t type = settings.enumeration("RotatorType", 1);
        const float angle = type == 0   ? speed * TwoPi
                            : type == 2 ? std::sin(m_time * TwoPi) * speed * TwoPi
                                        : m_time * speed * TwoPi;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        for (Vec4 &p : uv) {
            // Rotation about the centre: the centre is moved to the origin, the point is rotated,
            // and the centre is moved back.
            const float x = p[0] - cx;
            const float y = p[1] - cy;
            // GLSL's mat2(c, s, -s, c) holds its columns: (c, s) and (-s, c).
            p[0] = c * x - s * y + cx;
            p[1] = s * x + c * y + cy;
        }
        return uv;
    }

    Field oscillator(int, const GraphNode &node, const ElementSettings &settings)
    {
        Field uv = coord(node);
        float ax = 0, ay = 0;
        settings.vector("Amplitude", &ax, &ay);
        float sx = 1, sy = 1;
        // Speed may be stored as a vector or as one number for both axes.
        if (!settings.vector("Speed", &sx, &sy)) {
            sx = sy = settings.real("Speed", 1.0f);
        }
        // One wave per axis, each with Speed cycles a second.
        const float wx = std::sin(m_time * sx * TwoPi);
        const float wy = std::sin(m_time * sy * TwoPi);
        const std::uint32_t type = settings.enumeration("OscillatorType", 0);
        // Changes twelve times a second, so the jitter holds each offset for 1/12 s.
        const float jitter = std::floor(m_time * 12.0f);
        // Uses the same formula as the shader's jitter, and one seed for all pixels, so the whole
        // field shifts together.
        auto random = [](float seed) {
            const float value = std::sin(seed) * 43758.5453f;
            return value - std::floor(value);
        };
        for (Vec4 &p : uv) {
            // Type 1 stretches about the middle, 2 about the corner, 3 jitters, and any other type
            // pans. For example, panning with ax = 0.1, Speed 1 and time 0.25 shifts u by 0.1.
            if (type == 1) {
                p[0] = (p[0] - 0.5f) * (1 + ax * wx) + 0.5f;
                p[1] = (p[1] - 0.5f) * (1 + ay * wy) + 0.5f;
            } else if (type == 2) {
                p[0] *= 1 + ax * wx;
                p[1] *= 1 + ay * wy;
            } else if (type == 3) {
                p[0] += ax * (random(jitter * 12.9898f) * 2 - 1);
                p[1] += ay * (random(jitter * 78.233f) * 2 - 1);
            } else {
                p[0] += ax * wx;
                p[1] += ay * wy;
            }
        }
        return uv;
    }

    Field reflect(int, const GraphNode &node, const ElementSettings &settings)
    {
        // The incoming coordinates are replaced below; uv only provides a field of the right size.
        Field uv = coord(node);
        const std::uint32_t type = settings.enumeration("ReflectType", 0);
        for (std::size_t i = 0; i < uv.size(); ++i) {
            const Pixel &p = m_pixels[i];
            float x = p.nx, y = p.ny; // WorldNormal, TangentNormal: the normal
            // Reflecting the view (0, 0, 1) about the normal gives 2 (N·V) N - V, whose xy is 2 nz
            // (nx, ny).
            if (type == 0 || type > 4) {
                x = 2 * p.nz * p.nx;
                y = 2 * p.nz * p.ny;
            } else if (type == 1 || type == 4) {
                // Facing the viewer, the view vector's xy, and its projection onto the tangent and
                // binormal, are zero.
                x = y = 0; // the view vector, straight at the viewer
            }
            // Maps [-1, 1] to [0, 1], as the shader's * 0.5 + 0.5 does.
            uv[i] = {x * 0.5f + 0.5f, y * 0.5f + 0.5f, 0, 1};
        }
        return uv;
    }

    Field coordFromColors(int, const GraphNode &node, const ElementSettings &)
    {
        Field uv = coord(node);
        const Field u = color(node, "ColorU", {0, 0, 0, 0});
        const Field v = color(node, "ColorV", {0, 0, 0, 0});
        for (std::size_t i = 0; i < uv.size(); ++i) {
            // The red of each colour input becomes one coordinate.
            uv[i] = {u[i][0], v[i][0], 0, 1};
        }
        return uv;
    }

    // Facing the viewer, a bump offset shifts nothing.
    Field bumpOffset(int, const GraphNode &node, const ElementSettings &) { return coord(node); }

    const ShaderGraph &m_graph;
    // An empty callable means there are no textures, so every sampler shows the missing-texture
    // image.
    const TextureSource &m_textures;
    float m_time;
    std::vector<Pixel> m_pixels;
    // One cached field per node, indexed like graph.nodes; it stays empty until value() computes
    // it.
    std::vector<std::optional<Field>> m_values;
    // Marks the nodes whose compute() is running, to detect cycles.
    std::vector<bool> m_visiting;
    // Nodes whose value is coordinates rather than a colour.
    QHash<int, bool> m_coords;
    QHash<int, QString> m_notes;
    // Nodes whose picture would mislead; they get only their note.
    QSet<int> m_unfaithful;
    // Textures loaded so far, keyed by ImageFilePath and converted to RGBA8888.
    QHash<QString, QImage> m_images;
};

std::uint8_t channel(float value)
{
    // A non-finite value becomes 0; the rest is clamped and rounded, so 0.5 gives 127.5, which
    // rounds to 128.
    return std::uint8_t(std::lround(clamp01(std::isfinite(value) ? value : 0) * 255));
}

} // namespace

std::vector<NodeSwatch> computeNodeSwatches(const ShaderGraph &graph, const TextureSource &textures,
                                            int side, double seconds)
{
    // Side is kept within 1 to 256 pixels; a non-finite time is treated as 0 below.
    side = std::clamp(side, 1, 256);
    std::vector<NodeSwatch> swatches(graph.nodes.size());
    Evaluator evaluator(graph, textures, side, std::isfinite(seconds) ? seconds : 0);
    // Node 0 is the output node and gets an empty swatch. Order does not matter here, since
    // value() computes each source first and keeps the result.
    for (std::size_t n = 1; n < graph.nodes.size(); ++n) {
        const Field *field = evaluator.value(int(n));
        NodeSwatch &swatch = swatches[n];
        // The note is set even when the picture is left out.
        swatch.note = evaluator.note(int(n));
        // Coordinates are no colour; a class that cannot be shown gets its note alone, as a
        // swatch of the neutral value would mislead.
        if (!field || evaluator.givesCoord(int(n)) || evaluator.unfaithful(int(n))) {
            continue;
        }
        // RGB32 drops alpha; only red, green and blue are shown.
        QImage image(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < side; ++x) {
                const Vec4 &c = (*field)[std::size_t(y) * side + x];
                line[x] = qRgb(channel(c[0]), channel(c[1]), channel(c[2]));
            }
        }
        swatch.image = image;
    }
    return swatches;
}
