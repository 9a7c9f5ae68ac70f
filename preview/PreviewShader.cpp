// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewShader.h"

#include "ElementClasses.h"
#include "ElementSettings.h"
#include "EnumValue.h"
#include "ShaderGraph.h"
#include "ValueClasses.h"
#include "bCAccessorPropertyObject.h"
#include "bTPropertyContainer.h"
#include "xmatFile.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

using namespace vxDummyClass;

namespace {

// A note for the user, in the window's language.
QString noteText(const char *text)
{
    // Looks the text up in the "PreviewShader" context, where the QT_TRANSLATE_NOOP calls below
    // register their strings.
    return QCoreApplication::translate("PreviewShader", text);
}

// The values handed from vertex to fragment stage. Both stages' code starts with these same lines,
// and declareVaryings gives them locations in this order, so the two stages agree.
const char *const Varyings = "VARYING vec3 gwNormal;\n"
                             "VARYING vec3 gwTangent;\n"
                             "VARYING vec3 gwBinormal;\n"
                             "VARYING vec3 gwPosition;\n"
                             "VARYING vec2 gwUv;\n";

// Passes world-space normal, tangent, binormal and position, and the mesh's first UV set. The
// upper-case names are macros; standaloneVertexShader defines them.
const char *const VertexMain =
    "void MAIN()\n"
    "{\n"
    "    gwNormal = normalize(NORMAL_MATRIX * NORMAL);\n"
    "    gwTangent = normalize((MODEL_MATRIX * vec4(TANGENT, 0.0)).xyz);\n"
    "    gwBinormal = normalize((MODEL_MATRIX * vec4(BINORMAL, 0.0)).xyz);\n"
    "    gwPosition = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;\n"
    "    gwUv = UV0;\n"
    "    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);\n"
    "}\n";

QString number(double value)
{
    // A non-finite value would give text that GLSL cannot parse, so 0 stands in.
    if (!std::isfinite(value)) {
        value = 0;
    }
    QString text = QString::number(value, 'g', 7);
    // Seven significant digits. ".0" is added to whole numbers so that 3 becomes the float literal
    // "3.0" rather than an int; "1e+10" keeps its form.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

using Settings = ElementSettings;

QString vec4Of(float r, float g, float b, float a)
{
    return QStringLiteral("vec4(%1, %2, %3, %4)").arg(number(r), number(g), number(b), number(a));
}

// Builds the fragment shader's body by walking back from the output node's inputs. Each source
// node is declared once as a local gwNode<N> before anything uses it. Values that an edit may
// change go into uniforms, and textures, notes and the animated flag are recorded in the
// PreviewShader being built.
class Generator
{
public:
    Generator(const ShaderGraph &graph, PreviewShader &shader)
        : m_graph(graph), m_shader(shader), m_state(graph.nodes.size(), State::Unseen)
    {
    }

    // The expression of a colour input of node `to`; `neutral` stands in when the input
    // has no source.
    QString colorInput(const GraphInput &input, const QString &neutral)
    {
        // The source's expression first, then the component choice wraps it and the modifier wraps
        // that, with the same numbering as the swatches.
        QString value = sourceOf(input, neutral, false);
        if (!input.hasColorChoice) {
            return value;
        }
        switch (input.colorComponent) {
        case 0: // Default: the value as its source gives it
            break;
        case 1:
            value = QStringLiteral("vec4((%1).rgb, 1.0)").arg(value);
            break;
        case 2:
            value = QStringLiteral("(%1).rrrr").arg(value);
            break;
        case 3:
            value = QStringLiteral("(%1).gggg").arg(value);
            break;
        case 4:
            value = QStringLiteral("(%1).aaaa").arg(value);
            break;
        case 5: // has no name; after R, G and A the one left is blue
            value = QStringLiteral("(%1).bbbb").arg(value);
            break;
        default:
            note(noteText(QT_TRANSLATE_NOOP(
                              "PreviewShader",
                              "%1: colour component %2 is unknown, the value is taken whole"))
                     .arg(QString::fromStdString(input.name))
                     .arg(input.colorComponent));
            break;
        }
        switch (input.colorModifier) {
        case 0:
            return value;
        case 1:
            return QStringLiteral("(-(%1))").arg(value);
        case 2:
            return QStringLiteral("(vec4(1.0) - (%1))").arg(value);
        case 3:
            return QStringLiteral("clamp(%1, 0.0, 1.0)").arg(value);
        case 4:
            return QStringLiteral("ceil(%1)").arg(value);
        case 5:
            return QStringLiteral("floor(%1)").arg(value);
        case 6:
            return QStringLiteral("abs(%1)").arg(value);
        case 7:
            return QStringLiteral("fract(%1)").arg(value);
        default:
            note(noteText(QT_TRANSLATE_NOOP("PreviewShader",
                                            "%1: colour modifier %2 is unknown and left out"))
                     .arg(QString::fromStdString(input.name))
                     .arg(input.colorModifier));
            return value;
        }
    }

    // The expression of a texture-coordinate input; without a source, the mesh's own.
    QString coordInput(const GraphInput &input)
    {
        // A coordinate input with no source takes the mesh's interpolated UV.
        return sourceOf(input, QStringLiteral("gwUv"), true);
    }

    // The declarations of every node visited so far, in dependency order.
    QString body() const { return m_body; }

    // A uniform holding `value`: the code names it, and an edit of the value only sets it.
    QString uniform(float x, float y = 0, float z = 0, float w = 0)
    {
        // Names come from the count, gwValue0, gwValue1 and so on, so the same graph always gives
        // the same names and sameCode can ignore the values. Non-finite parts become 0.
        auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
        PreviewUniform added;
        added.name = QStringLiteral("gwValue%1").arg(m_shader.uniforms.size());
        added.value = {finite(x), finite(y), finite(z), finite(w)};
        m_shader.uniforms.push_back(added);
        return added.name;
    }

private:
    enum class State { Unseen, Visiting, Done };

    void note(const QString &text)
    {
        // Each note is kept once, however many nodes raise it.
        if (!m_shader.notes.contains(text)) {
            m_shader.notes.append(text);
        }
    }

    QString sourceOf(const GraphInput &input, const QString &neutral, bool wantCoord)
    {
        // A dangling input named an element that is not there; it is noted and the neutral value
        // stands in.
        if (input.state == GraphInput::State::Dangling) {
            note(noteText(QT_TRANSLATE_NOOP("PreviewShader",
                                            "%1 names no element (%2); a neutral value stands in"))
                     .arg(QString::fromStdString(input.name),
                          QString::fromStdString(input.tokenText())));
            return neutral;
        }
        // Unconnected inputs, and source indices outside the graph or equal to the output node's
        // 0, give the neutral value without a note.
        if (input.state != GraphInput::State::Connected || input.sourceNode <= 0 ||
            input.sourceNode >= static_cast<int>(m_graph.nodes.size())) {
            return neutral;
        }
        const int node = input.sourceNode;
        // Visiting means the source is still being emitted further up this call chain, so using it
        // would need its own result first.
        if (m_state[node] == State::Visiting) {
            note(noteText(
                     QT_TRANSLATE_NOOP("PreviewShader",
                                       "%1 closes a cycle through %2; a neutral value stands in"))
                     .arg(QString::fromStdString(input.name),
                          QString::fromStdString(m_graph.nodes[node].className)));
            return neutral;
        }
        // emitNode appends the node's header line, then its sources' declarations while it builds
        // its expression, then its own declaration, so every variable is declared before it is
        // used.
        if (m_state[node] == State::Unseen) {
            m_state[node] = State::Visiting;
            emitNode(node);
            m_state[node] = State::Done;
        }
        const bool isCoord = m_isCoord.value(node);
        // A coordinate is widened to vec4(uv, 0.0, 1.0) and a colour is narrowed to .xy, matching
        // source() in the swatches.
        if (wantCoord == isCoord) {
            return variable(node);
        }
        if (wantCoord) {
            return QStringLiteral("%1.xy").arg(variable(node));
        }
        return QStringLiteral("vec4(%1, 0.0, 1.0)").arg(variable(node));
    }

    static QString variable(int node) { return QStringLiteral("gwNode%1").arg(node); }

    const GraphInput *inputNamed(const GraphNode &node, const char *name) const
    {
        for (const GraphInput &input : node.inputs) {
            if (input.name == name) {
                return &input;
            }
        }
        return nullptr;
    }
    QString color(const GraphNode &node, const char *name, const QString &neutral)
    {
        const GraphInput *input = inputNamed(node, name);
        return input ? colorInput(*input, neutral) : neutral;
    }
    // A node without a TexCoord input takes the mesh's UV.
    QString coord(const GraphNode &node)
    {
        const GraphInput *input = inputNamed(node, "TexCoord");
        if (!input) {
            return QStringLiteral("gwUv");
        }
        return coordInput(*input);
    }

    void emitColor(int index, const QString &expression)
    {
        m_body += QStringLiteral("    vec4 %1 = %2;\n").arg(variable(index), expression);
    }
    void emitCoord(int index, const QString &expression)
    {
        // Marks the node, so later uses of it as a colour are widened.
        m_isCoord.insert(index, true);
        m_body += QStringLiteral("    vec2 %1 = %2;\n").arg(variable(index), expression);
    }

    void emitNode(int index)
    {
        const GraphNode &node = m_graph.nodes[index];
        // The element's settings, which the class's emitter reads its values from.
        const Settings settings(node.element);
        const QString name = QString::fromStdString(node.className);
        // The class name is the file's text; only a plain identifier goes into the code.
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        m_body += QStringLiteral("    // %1 (element %2)\n")
                      .arg(identifier.match(name).hasMatch() ? name : QStringLiteral("?"))
                      .arg(node.elementIndex);

        ElementClass elementClass{};
        // Known classes use the table; unknown coordinate classes pass the mesh's UV through and
        // other unknown classes become white, each with a note.
        if (findElementClass(node.className, &elementClass)) {
            (this->*emitters()[elementClass])(index, node, settings);
        } else if (name.startsWith(QLatin1String("eCTexCoordSrc"))) {
            note(noteText(QT_TRANSLATE_NOOP("PreviewShader",
                                            "not previewed: %1; the mesh's coordinates stand in"))
                     .arg(name));
            emitCoord(index, QStringLiteral("gwUv"));
        } else {
            note(noteText(QT_TRANSLATE_NOOP("PreviewShader", "not previewed: %1; white stands in"))
                     .arg(name));
            emitColor(index, QStringLiteral("vec4(1.0)"));
        }
    }

    using Emit = void (Generator::*)(int index, const GraphNode &node, const Settings &settings);

    // The code of each element class.
    static const ElementTable<Emit> &emitters()
    {
        // One entry per element class. The static_assert below stops the build whenever
        // elementTable reports the table as incomplete.
        static constexpr ElementEntry<Emit> given[] = {
            {ElementClass::eCColorSrcBlend, &Generator::emitBlend},
            {ElementClass::eCColorSrcCamDistance, &Generator::emitNeedsTheGame},
            {ElementClass::eCColorSrcCamObstacle, &Generator::emitNeedsTheGame},
            {ElementClass::eCColorSrcCombiner, &Generator::emitCombiner},
            {ElementClass::eCColorSrcConstant, &Generator::emitConstant},
            {ElementClass::eCColorSrcConstantAnimation, &Generator::emitAnimation},
            {ElementClass::eCColorSrcConstantSwitch, &Generator::emitConstantSwitch},
            {ElementClass::eCColorSrcCubeSampler, &Generator::emitNeedsTheGame},
            {ElementClass::eCColorSrcFresnel, &Generator::emitFresnel},
            {ElementClass::eCColorSrcMask, &Generator::emitMask},
            {ElementClass::eCColorSrcSampler, &Generator::emitSampler},
            {ElementClass::eCColorSrcSkydomeSampler, &Generator::emitNeedsTheGame},
            {ElementClass::eCColorSrcVertexColor, &Generator::emitVertexColor},
            {ElementClass::eCTexCoordSrcBumpOffset, &Generator::emitBumpOffset},
            {ElementClass::eCTexCoordSrcColor, &Generator::emitCoordFromColors},
            {ElementClass::eCTexCoordSrcOscillator, &Generator::emitOscillator},
            {ElementClass::eCTexCoordSrcReflect, &Generator::emitReflect},
            {ElementClass::eCTexCoordSrcRotator, &Generator::emitRotator},
            {ElementClass::eCTexCoordSrcScale, &Generator::emitScale},
            {ElementClass::eCTexCoordSrcScroller, &Generator::emitScroller},
        };
        static constexpr ElementTable<Emit> table = elementTable(given);
        static_assert(table.complete, "every element class needs one entry in the preview");
        return table;
    }

    static QString zero() { return QStringLiteral("vec4(0.0)"); }

    void emitConstant(int index, const GraphNode &, const Settings &settings)
    {
        // The colour goes into a uniform, so editing it changes only a value and not the code.
        bCFloatColor *value = settings.color("Color");
        const float alpha = settings.real("Alpha", 1.0f);
        emitColor(index,
                  value ? uniform(value->R, value->G, value->B, alpha) : uniform(1, 1, 1, alpha));
    }

    void emitConstantSwitch(int index, const GraphNode &, const Settings &settings)
    {
        bCFloatColor *value = settings.firstColor();
        note(noteText(QT_TRANSLATE_NOOP(
            "PreviewShader", "not previewed: the switching of eCColorSrcConstantSwitch; its "
                             "first colour is shown")));
        emitColor(index, value ? uniform(value->R, value->G, value->B, 1) : uniform(1, 1, 1, 1));
    }

    void emitCombiner(int index, const GraphNode &node, const Settings &settings)
    {
        const QString a = color(node, "ColorSrc1", zero());
        const QString b = color(node, "ColorSrc2", zero());
        // Indexed by CombinerType: for example, type 3 gives "max(a, b)".
        static const std::array<const char *, 5> forms = {
            "(%1) + (%2)", "(%1) - (%2)", "(%1) * (%2)", "max(%1, %2)", "min(%1, %2)"};
        const std::uint32_t type = settings.enumeration("CombinerType", 0);
        // An unknown type shows its first input, as the swatches do.
        if (type >= forms.size()) {
            note(noteText(QT_TRANSLATE_NOOP("PreviewShader",
                                            "eCColorSrcCombiner: combiner type %1 is unknown; its "
                                            "first input is shown"))
                     .arg(type));
            emitColor(index, a);
        } else {
            emitColor(index, QString::fromLatin1(forms[type]).arg(a, b));
        }
    }

    void emitBlend(int index, const GraphNode &node, const Settings &)
    {
        const QString a = color(node, "ColorSrc1", zero());
        const QString b = color(node, "ColorSrc2", zero());
        const QString t = color(node, "BlendSrc", zero());
        // BlendSrc is clamped per channel, so a value outside [0, 1] cannot push the mix beyond
        // either input.
        emitColor(index, QStringLiteral("mix(%1, %2, clamp(%3, 0.0, 1.0))").arg(a, b, t));
    }

    void emitMask(int index, const GraphNode &node, const Settings &)
    {
        emitColor(index, color(node, "Color", zero()));
    }

    void emitFresnel(int index, const GraphNode &, const Settings &settings)
    {
        const std::uint32_t term = settings.enumeration("Term", 0);
        // gwN and gwV are the unit normal and view vector set at the start of MAIN.
        const QString edge = QStringLiteral("(1.0 - max(dot(gwN, gwV), 0.0))");
        QString value = edge;
        if (term == 1) {
            value = QStringLiteral("(%1 * %1)").arg(edge);
        } else if (term == 2) {
            // Only term 2 needs Power, so only it adds a uniform; Power is kept non-negative.
            value = QStringLiteral("pow(%1, %2.x)")
                        .arg(edge, uniform(std::max(0.0f, settings.real("Power", 1.0f))));
        }
        if (settings.flag("Invert", false)) {
            value = QStringLiteral("(1.0 - %1)").arg(value);
        }
        emitColor(index, QStringLiteral("vec4(%1)").arg(value));
    }

    void emitVertexColor(int index, const GraphNode &, const Settings &)
    {
        emitColor(index, QStringLiteral("vec4(1.0)"));
    }

    void emitNeedsTheGame(int index, const GraphNode &node, const Settings &)
    {
        note(noteText(
                 QT_TRANSLATE_NOOP("PreviewShader",
                                   "not previewed: %1 (needs the game's camera or environment); "
                                   "white stands in"))
                 .arg(QString::fromStdString(node.className)));
        emitColor(index, QStringLiteral("vec4(1.0)"));
    }

    void emitScroller(int index, const GraphNode &node, const Settings &settings)
    {
        float x = 0, y = 0;
        settings.vector("Speed", &x, &y);
        // Flags the shader as using gwTime.
        m_shader.animated = true;
        emitCoord(index, QStringLiteral("%1 + %2.xy * gwTime").arg(coord(node), uniform(x, y)));
    }

    void emitScale(int index, const GraphNode &node, const Settings &settings)
    {
        float x = 1, y = 1;
        if (!settings.vector("Scale", &x, &y) && !settings.vector("Factor", &x, &y)) {
            x = y = 1;
        }
        emitCoord(index, QStringLiteral("%1 * %2.xy").arg(coord(node), uniform(x, y)));
    }

    void emitReflect(int index, const GraphNode &, const Settings &settings)
    {
        // Indexed by ReflectType: the reflected view, the view, the normal, then the normal and
        // the view projected onto the tangent and binormal. All are mapped from [-1, 1] to [0, 1].
        static const std::array<const char *, 5> forms = {
            "reflect(-gwV, gwN).xy * 0.5 + 0.5", "gwV.xy * 0.5 + 0.5", "gwN.xy * 0.5 + 0.5",
            "vec2(dot(gwN, gwT), dot(gwN, gwB)) * 0.5 + 0.5",
            "vec2(dot(gwV, gwT), dot(gwV, gwB)) * 0.5 + 0.5"};
        const std::uint32_t type = settings.enumeration("ReflectType", 0);
        // Any type past the list falls back to the reflected view.
        emitCoord(index, QString::fromLatin1(forms[type < forms.size() ? type : 0]));
    }

    void emitBumpOffset(int index, const GraphNode &node, const Settings &)
    {
        // Without a Height source, 0.5 stands in, which offsets nothing.
        const QString height = color(node, "Height", QStringLiteral("vec4(0.5)"));
        // The height's red, centred on 0.5 and scaled by 0.04, shifts the coordinates along the
        // view's tangent-space direction: a height of 1.0 shifts them by 0.02 times (V·T, V·B).
        emitCoord(index, QStringLiteral("%1 + ((%2).r - 0.5) * 0.04 * "
                                        "vec2(dot(gwV, gwT), dot(gwV, gwB))")
                             .arg(coord(node), height));
    }

    void emitCoordFromColors(int index, const GraphNode &node, const Settings &)
    {
        const QString u = color(node, "ColorU", zero());
        const QString v = color(node, "ColorV", zero());
        emitCoord(index, QStringLiteral("vec2((%1).r, (%2).r)").arg(u, v));
    }

    void emitSampler(int index, const GraphNode &node, const Settings &settings)
    {
        const QString uv = coord(node);
        PreviewTexture texture;
        texture.path = settings.text("ImageFilePath");
        // Repeat modes above 2 are treated as 2, so they share one sampler with mode 2.
        texture.repeatU = std::min<std::uint32_t>(settings.enumeration("TexRepeatU", 0), 2);
        texture.repeatV = std::min<std::uint32_t>(settings.enumeration("TexRepeatV", 0), 2);
        texture.mipMaps = settings.flag("UseMipMaps", true);
        // One sampler per distinct texture and sampling state.
        for (const PreviewTexture &known : m_shader.textures) {
            if (known.path == texture.path && known.repeatU == texture.repeatU &&
                known.repeatV == texture.repeatV && known.mipMaps == texture.mipMaps) {
                // Reuses the sampler already declared for the same file and sampling state.
                emitColor(index, QStringLiteral("texture(%1, %2)").arg(known.uniform, uv));
                return;
            }
        }
        // Named by position; uniformBlock binds gwTexture<N> at binding N + 1, after the uniform
        // block's binding 0.
        texture.uniform = QStringLiteral("gwTexture%1").arg(m_shader.textures.size());
        m_shader.textures.push_back(texture);
        emitColor(index, QStringLiteral("texture(%1, %2)").arg(texture.uniform, uv));
    }

    void emitAnimation(int index, const GraphNode &node, const Settings &settings)
    {
        const auto *animation = dynamic_cast<eCColorSrcConstantAnimation *>(node.object);
        std::vector<ColorScaleItem> items;
        if (animation) {
            items = animation->ColorScale.Items;
        }
        // A ramp of thousands of keys would make a shader nobody can compile.
        if (items.size() > 64) {
            items.resize(64);
            note(noteText(QT_TRANSLATE_NOOP(
                "PreviewShader", "eCColorSrcConstantAnimation: only the first 64 colours are "
                                 "shown")));
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const ColorScaleItem &a, const ColorScaleItem &b) {
                             return a.Value[0] < b.Value[0];
                         });
        if (items.empty()) {
            // No keys gives white, as in the swatches.
            emitColor(index, QStringLiteral("vec4(1.0)"));
            return;
        }
        auto colorOf = [](const ColorScaleItem &item) {
            return vec4Of(item.Value[1], item.Value[2], item.Value[3], 1);
        };
        if (items.size() == 1) {
            emitColor(index, colorOf(items.front()));
            return;
        }
        // Key times and colours are written as literals, not uniforms, so editing a key changes
        // the code.
        m_shader.animated = true;
        const float first = items.front().Value[0];
        const float last = items.back().Value[0];
        const float speed = settings.real("Speed", 1.0f);
        const QString time = QStringLiteral("gwTime * %1").arg(number(speed));
        // Declared before the node's own line, under the name gwNode<N>Time.
        const QString key = variable(index) + QStringLiteral("Time");
        if (settings.flag("Loop", true) && last > first) {
            // GLSL's mod(x, y) is x - y * floor(x / y), the same wrap the swatches compute.
            m_body += QStringLiteral("    float %1 = %2 + mod(%3, %4);\n")
                          .arg(key, number(first), time, number(last - first));
        } else {
            m_body += QStringLiteral("    float %1 = clamp(%2, %3, %4);\n")
                          .arg(key, time, number(first), number(last));
        }
        QString value = colorOf(items.front());
        for (std::size_t i = 1; i < items.size(); ++i) {
            const float from = items[i - 1].Value[0];
            const float to = items[i].Value[0];
            const float span = std::max(to - from, 1e-6f);
            // Each step wraps the previous expression, so n keys give n - 1 nested mixes; a
            // segment before the key gives 1, one after it 0.
            value = QStringLiteral("mix(%1, %2, clamp((%3 - %4) / %5, 0.0, 1.0))")
                        .arg(value, colorOf(items[i]), key, number(from), number(span));
        }
        emitColor(index, value);
    }

    void emitRotator(int index, const GraphNode &node, const Settings &settings)
    {
        float cx = 0.5f, cy = 0.5f;
        settings.vector("Center", &cx, &cy);
        const float speed = settings.real("Speed", 0.0f);
        const std::uint32_t type = settings.enumeration("RotatorType", 1);
        // Speed in turns, and the centre, in one uniform.
        const QString values = uniform(speed * 6.2831853f, cx, cy);
        QString angle;
        // Type 0 uses the fixed angle alone, so the shader is not marked animated.
        if (type == 0) { // once: a fixed turn
            angle = values + QStringLiteral(".x");
        } else if (type == 2) { // oscillate: to and fro
            m_shader.animated = true;
            angle = QStringLiteral("sin(gwTime * 6.2831853) * %1.x").arg(values);
        } else {
            m_shader.animated = true;
            angle = QStringLiteral("gwTime * %1.x").arg(values);
        }
        const QString a = variable(index) + QStringLiteral("Angle");
        m_body += QStringLiteral("    float %1 = %2;\n").arg(a, angle);
        // GLSL's mat2 takes columns, so this turns counter-clockwise by the angle, matching
        // rotator() in the swatches.
        emitCoord(index, QStringLiteral("mat2(cos(%1), sin(%1), -sin(%1), cos(%1)) * (%2 - "
                                        "%3.yz) + %3.yz")
                             .arg(a, coord(node), values));
    }

    void emitOscillator(int index, const GraphNode &node, const Settings &settings)
    {
        float ax = 0, ay = 0;
        settings.vector("Amplitude", &ax, &ay);
        float sx = 1, sy = 1;
        if (!settings.vector("Speed", &sx, &sy)) {
            sx = sy = settings.real("Speed", 1.0f);
        }
        m_shader.animated = true;
        // Amplitude, then speed, in one uniform.
        const QString values = uniform(ax, ay, sx, sy);
        const QString wave = QStringLiteral("sin(gwTime * %1.zw * 6.2831853)").arg(values);
        const QString amplitude = values + QStringLiteral(".xy");
        const QString uv = coord(node);
        switch (settings.enumeration("OscillatorType", 0)) {
        case 1: // stretch about the middle
            emitCoord(
                index,
                QStringLiteral("(%1 - 0.5) * (1.0 + %2 * %3) + 0.5").arg(uv, amplitude, wave));
            break;
        case 2: // stretch about the corner, the texture repeating
            emitCoord(index, QStringLiteral("%1 * (1.0 + %2 * %3)").arg(uv, amplitude, wave));
            break;
        case 3: // jitter: a new random offset several times a second
            // The offset changes twelve times a second and is the same for every fragment; the
            // swatches use the same formula.
            emitCoord(index, QStringLiteral("%1 + %2 * (fract(sin(floor(gwTime * 12.0) * "
                                            "vec2(12.9898, 78.233)) * 43758.5453) * 2.0 - 1.0)")
                                 .arg(uv, amplitude));
            break;
        default: // pan
            emitCoord(index, QStringLiteral("%1 + %2 * %3").arg(uv, amplitude, wave));
            break;
        }
    }

    const ShaderGraph &m_graph;
    PreviewShader &m_shader;
    // Unseen, Visiting or Done per node, indexed like graph.nodes.
    std::vector<State> m_state;
    // Nodes declared as vec2 coordinates; any node missing here is a vec4 colour.
    QHash<int, bool> m_isCoord;
    // Declarations of the visited nodes, appended in the order emitNode runs.
    QString m_body;
};

// Blend factor names for the source (source = true) or destination side. Any mode not listed,
// Normal among them, gives an empty string.
QString blendName(std::uint32_t mode, bool source)
{
    switch (mode) {
    case PreviewShader::AlphaBlend:
    case PreviewShader::Translucent:
        return source ? QStringLiteral("SrcAlpha") : QStringLiteral("OneMinusSrcAlpha");
    case PreviewShader::Modulate:
    case PreviewShader::Darken:
        return source ? QStringLiteral("DstColor") : QStringLiteral("Zero");
    case PreviewShader::AlphaModulate:
        return source ? QStringLiteral("DstColor") : QStringLiteral("OneMinusSrcAlpha");
    case PreviewShader::Brighten:
        return source ? QStringLiteral("SrcAlpha") : QStringLiteral("One");
    default:
        return QString();
    }
}

} // namespace

QString PreviewShader::sourceBlend() const
{
    return blendName(blendMode, true);
}

QString PreviewShader::destinationBlend() const
{
    return blendName(blendMode, false);
}

bool PreviewShader::sameCode(const PreviewShader &other) const
{
    // Compares everything but the uniform values, so a true result means an edit only needs new
    // values, not a new shader.
    if (fragmentCode != other.fragmentCode || vertexCode != other.vertexCode ||
        blendMode != other.blendMode || twoSided != other.twoSided ||
        textures.size() != other.textures.size() || uniforms.size() != other.uniforms.size()) {
        return false;
    }
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const PreviewTexture &x = textures[i];
        const PreviewTexture &y = other.textures[i];
        if (x.path != y.path || x.repeatU != y.repeatU || x.repeatV != y.repeatV ||
            x.mipMaps != y.mipMaps) {
            return false;
        }
    }
    for (std::size_t i = 0; i < uniforms.size(); ++i) {
        if (uniforms[i].name != other.uniforms[i].name) {
            return false;
        }
    }
    return true;
}

PreviewShader generatePreviewShader(xmatFile &file)
{
    // The shader's own properties live in the file's Data object; the graph comes from the same
    // file.
    const ShaderGraph graph = ShaderGraph::extract(file);
    return generatePreviewShader(graph, &file.Data);
}

PreviewShader generatePreviewShader(const ShaderGraph &graph,
                                    bCAccessorPropertyObject *shaderObject)
{
    PreviewShader shader;
    const Settings settings(shaderObject);
    // Values above Invisible are not known modes and are drawn as Normal.
    shader.blendMode = settings.enumeration("BlendMode", PreviewShader::Normal);
    if (shader.blendMode > PreviewShader::Invisible) {
        shader.notes.append(noteText(QT_TRANSLATE_NOOP("PreviewShader",
                                                       "blend mode %1 is unknown; drawn as Normal"))
                                .arg(shader.blendMode));
        shader.blendMode = PreviewShader::Normal;
    }
    // Compared with opacity times 255 when the blend mode is Masked; 128 when the property is
    // missing.
    shader.maskReference = settings.byte("MaskReference", 128);
    shader.twoSided = settings.flag("DisableCulling", false);
    shader.lit = !settings.flag("DisableLighting", false);

    Generator generator(graph, shader);
    // Node 0 is used as the output only when the graph is a shader; otherwise no input is read.
    const GraphNode *output = graph.isShader() && !graph.nodes.empty() ? &graph.nodes[0] : nullptr;
    // Reads the output's first input with that name through the generator, which emits its sources
    // as a side effect; an absent input gives the neutral text.
    auto input = [&](const char *name, const char *neutral) {
        if (output) {
            for (const GraphInput &candidate : output->inputs) {
                if (candidate.name == name) {
                    return generator.colorInput(candidate, QString::fromLatin1(neutral));
                }
            }
        }
        return QString::fromLatin1(neutral);
    };
    // Only looks up the input, without emitting its source.
    auto connected = [&](const char *name) {
        if (output) {
            for (const GraphInput &candidate : output->inputs) {
                if (candidate.name == name) {
                    return candidate.state == GraphInput::State::Connected;
                }
            }
        }
        return false;
    };

    const QString className = output ? QString::fromStdString(output->className) : QString();
    const bool skyDome = className == QLatin1String("eCShaderSkyDome");
    // Particles and light streaks are drawn unlit in the game's effects; so here.
    if (className == QLatin1String("eCShaderParticle") ||
        className == QLatin1String("eCShaderLightStreaks") || skyDome) {
        // The sky dome is also drawn unlit.
        shader.lit = false;
    }
    if (!output) {
        shader.notes.append(noteText(QT_TRANSLATE_NOOP(
            "PreviewShader", "the file holds no shader; a grey material is shown")));
    }
    if (skyDome) {
        shader.notes.append(noteText(
            QT_TRANSLATE_NOOP("PreviewShader", "not previewed: the sky dome's absorption; its "
                                               "clouds are shown as the colour")));
    }
    if (connected("ColorSrcDistortion")) {
        shader.notes.append(
            noteText(QT_TRANSLATE_NOOP("PreviewShader", "not previewed: distortion")));
    }

    // The sky dome's clouds take the diffuse slot. Without an output node the material is a plain
    // grey.
    const QString diffuse = output
                                ? input(skyDome ? "ColorSrcClouds" : "ColorSrcDiffuse", "vec4(1.0)")
                                : QStringLiteral("vec4(0.6, 0.6, 0.6, 1.0)");
    const QString opacity = input("ColorSrcOpacity", "vec4(1.0)");
    const QString selfIllumination = input("ColorSrcSelfIllumination", "vec4(0.0)");
    const QString specular = input("ColorSrcSpecular", "vec4(0.0)");
    const QString specularPower = input("ColorSrcSpecularPower", "vec4(0.0)");
    const QString normal = input("ColorSrcNormal", "vec4(0.5, 0.5, 1.0, 1.0)");
    const QString emission = input("ColorSrcLightEmission", "vec4(0.0)");
    const float specularIntensity = settings.real("SpecularIntensity", 1.0f);
    // The shader's own values: its highlight's intensity and the mask's reference.
    const QString own = generator.uniform(specularIntensity, float(shader.maskReference));

    // Every input() call above has already run, so the generator's body is complete when it is
    // appended below.
    QString code = QString::fromLatin1(Varyings);
    // Normalises the interpolated vectors once, before any node's code reads gwN, gwV, gwT or gwB.
    code += QStringLiteral("vec3 gwN;\nvec3 gwV;\nvec3 gwT;\nvec3 gwB;\n\n"
                           "void MAIN()\n{\n"
                           "    gwN = normalize(gwNormal);\n"
                           "    gwT = normalize(gwTangent);\n"
                           "    gwB = normalize(gwBinormal);\n"
                           "    gwV = normalize(CAMERA_POSITION - gwPosition);\n");
    code += generator.body();
    code += QStringLiteral("    vec4 gwDiffuse = %1;\n").arg(diffuse);
    // Opacity from its alpha: a single-channel link fills every channel alike.
    code += QStringLiteral("    float gwOpacity = clamp((%1).a, 0.0, 1.0);\n").arg(opacity);
    if (shader.lit) {
        // Decodes the normal map from [0, 1] to [-1, 1]; the default (0.5, 0.5, 1.0) decodes to
        // (0, 0, 1), the unperturbed surface normal.
        code += QStringLiteral("    vec3 gwTangentNormal = (%1).rgb * 2.0 - 1.0;\n").arg(normal);
        code += QStringLiteral(
            "    vec3 gwLitNormal = normalize(gwT * gwTangentNormal.x + gwB * gwTangentNormal.y + "
            "gwN * gwTangentNormal.z);\n"
            "    vec3 gwLight = normalize(vec3(-0.4, 0.6, 0.7));\n"
            "    float gwLambert = max(dot(gwLitNormal, gwLight), 0.0);\n");
        code +=
            QStringLiteral("    vec3 gwSelf = clamp((%1).rgb, 0.0, 1.0);\n").arg(selfIllumination);
        // Specular power's red maps onto exponents from 1 to 128; red 0.5 gives 64.5.
        code += QStringLiteral("    float gwExponent = 1.0 + 127.0 * clamp((%1).r, 0.0, 1.0);\n")
                    .arg(specularPower);
        // The highlight is zeroed where the light is behind the surface. Diffuse is lit with 0.3
        // ambient plus 0.7 Lambert, and self-illumination blends toward the unlit colour.
        code +=
            QStringLiteral(
                "    float gwHighlight = pow(max(dot(gwLitNormal, normalize(gwLight + gwV)), "
                "0.0), gwExponent) * step(0.0, dot(gwLitNormal, gwLight));\n"
                "    vec3 gwColor = gwDiffuse.rgb * mix(vec3(0.3 + 0.7 * gwLambert), vec3(1.0), "
                "gwSelf) + (%1).rgb * %2.x * gwHighlight + (%3).rgb;\n")
                .arg(specular, own, emission);
    } else {
        // Unlit: the diffuse colour plus emission.
        code += QStringLiteral("    vec3 gwColor = gwDiffuse.rgb + (%1).rgb;\n").arg(emission);
    }
    switch (shader.blendMode) {
    case PreviewShader::Masked:
        // own.y holds the mask reference: with 128, an opacity of 0.5 gives 127.5 and is
        // discarded.
        code += QStringLiteral("    if (gwOpacity * 255.0 < %1.y)\n        discard;\n").arg(own);
        code += QStringLiteral("    FRAGCOLOR = vec4(gwColor, 1.0);\n");
        break;
    case PreviewShader::Invisible:
        // Invisible discards every fragment.
        code += QStringLiteral("    discard;\n");
        break;
    case PreviewShader::Normal:
        code += QStringLiteral("    FRAGCOLOR = vec4(gwColor, 1.0);\n");
        break;
    default:
        // Every other mode writes the opacity into alpha for the blend factors from sourceBlend
        // and destinationBlend.
        code += QStringLiteral("    FRAGCOLOR = vec4(gwColor, gwOpacity);\n");
        break;
    }
    code += QStringLiteral("}\n");
    if (shader.animated) {
        code.prepend(QStringLiteral("// gwTime: seconds since the preview started\n"));
    }
    shader.fragmentCode = code;
    // The vertex stage depends on nothing in the graph, so it is the same text for every shader.
    shader.vertexCode = QString::fromLatin1(Varyings) + QString::fromLatin1(VertexMain);
    return shader;
}

namespace {

// The snippet's VARYING lines as ins or outs with locations, in their order.
QString declareVaryings(QString code, const char *direction, QString *declarations)
{
    // Matches whole "VARYING type name;" lines; the multiline option lets ^ match at each line's
    // start.
    static const QRegularExpression varying(QStringLiteral("^VARYING (\\w+) (\\w+);\\n"),
                                            QRegularExpression::MultilineOption);
    // Locations count up in the order the lines appear, so both stages number the shared Varyings
    // alike.
    int location = 0;
    auto match = varying.globalMatch(code);
    while (match.hasNext()) {
        const auto found = match.next();
        *declarations += QStringLiteral("layout(location = %1) %2 %3 %4;\n")
                             .arg(location++)
                             .arg(QLatin1String(direction), found.captured(1), found.captured(2));
    }
    // The VARYING lines are dropped from the code; the declarations written above replace them.
    return code.remove(varying);
}

QString uniformBlock(const PreviewShader &shader)
{
    // The std140 block at binding 0 holds the fixed matrices, camera and time, then one vec4 per
    // PreviewUniform in vector order.
    QString text = QStringLiteral("layout(std140, binding = 0) uniform gwUniforms {\n"
                                  "    mat4 gwModelMatrix;\n"
                                  "    mat4 gwModelViewProjection;\n"
                                  "    mat3 gwNormalMatrix;\n"
                                  "    vec3 gwCameraPosition;\n"
                                  "    float gwTime;\n");
    for (const PreviewUniform &uniform : shader.uniforms) {
        text += QStringLiteral("    vec4 %1;\n").arg(uniform.name);
    }
    text += QStringLiteral("};\n");
    // Samplers start at binding 1, matching the gwTexture<N> names given by emitSampler.
    for (std::size_t i = 0; i < shader.textures.size(); ++i) {
        text += QStringLiteral("layout(binding = %1) uniform sampler2D %2;\n")
                    .arg(i + 1)
                    .arg(shader.textures[i].uniform);
    }
    return text;
}

} // namespace

QString standaloneVertexShader(const PreviewShader &shader)
{
    // Mesh attributes at locations 0 to 4. The #defines below map the snippet's upper-case names
    // onto these and the uniform block.
    QString declarations = QStringLiteral("#version 440\n"
                                          "layout(location = 0) in vec3 gwVertex;\n"
                                          "layout(location = 1) in vec3 gwVertexNormal;\n"
                                          "layout(location = 2) in vec3 gwVertexTangent;\n"
                                          "layout(location = 3) in vec3 gwVertexBinormal;\n"
                                          "layout(location = 4) in vec2 gwVertexUv;\n");
    QString outs;
    QString code = declareVaryings(shader.vertexCode, "out", &outs);
    // The snippet names its entry MAIN; a standalone GLSL program needs main.
    code.replace(QLatin1String("void MAIN()"), QLatin1String("void main()"));
    return declarations + outs + uniformBlock(shader) +
           QStringLiteral("#define VERTEX gwVertex\n#define NORMAL gwVertexNormal\n"
                          "#define TANGENT gwVertexTangent\n#define BINORMAL gwVertexBinormal\n"
                          "#define UV0 gwVertexUv\n#define MODEL_MATRIX gwModelMatrix\n"
                          "#define NORMAL_MATRIX gwNormalMatrix\n"
                          "#define MODELVIEWPROJECTION_MATRIX gwModelViewProjection\n"
                          "#define POSITION gl_Position\n") +
           code;
}

QString standaloneFragmentShader(const PreviewShader &shader)
{
    QString ins;
    QString code = declareVaryings(shader.fragmentCode, "in", &ins);
    code.replace(QLatin1String("void MAIN()"), QLatin1String("void main()"));
    // The fragment stage gets the same uniform block as the vertex stage.
    return QStringLiteral("#version 440\n") + ins +
           QStringLiteral("layout(location = 0) out vec4 gwFragColor;\n") + uniformBlock(shader) +
           QStringLiteral("#define FRAGCOLOR gwFragColor\n#define CAMERA_POSITION "
                          "gwCameraPosition\n") +
           code;
}
