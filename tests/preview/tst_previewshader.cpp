// SPDX-License-Identifier: GPL-3.0-or-later
// The shader network as shader code: a table of small networks and what their code must
// hold, each compiled by Qt's shader baker; textures and their sampling state; blend modes;
// cycles and proxies that name no element; every sample file; the texture sources; the
// node swatches computed the same way.
#include "NodeSwatches.h"
#include "PreviewShader.h"
#include "ShaderGraph.h"
#include "TextureSource.h"
#include "XmatComposer.h"
#include "vxFileStream.h"
#include "xmatFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtGui/private/qshader_p.h>
#include <QtShaderTools/private/qshaderbaker_p.h>
#include <QtTest>

#include <memory>

using namespace vxDummyClass;

namespace {

// Parses a composed file from memory. Returns null only when the stream cannot be opened, since
// read() reports no failure here.
std::unique_ptr<xmatFile> readBytes(const std::string &bytes)
{
    vxInFileStream stream;
    if (!stream.openMemory("fixture", bytes, 200000)) {
        return nullptr;
    }
    auto file = std::make_unique<xmatFile>();
    file->read(stream);
    return file;
}

const char *const Zero = "{00000000-0000-0000-0000-000000000000}";

// A default shader: `properties` are the shader's own properties, `proxies` the fields of
// its eight colour inputs (unset ones connect nothing), `elements` its element objects.
std::string defaultShader(const std::string &properties,
                          const std::map<std::string, std::string> &proxies,
                          const std::string &elements)
{
    // The eight ColorSrc groups are always written in this fixed order. A name missing from
    // proxies gets a proxy naming Zero, so tests only list the inputs they use.
    std::string fields;
    for (const char *name : {"ColorSrcDiffuse", "ColorSrcOpacity", "ColorSrcSelfIllumination",
                             "ColorSrcSpecular", "ColorSrcSpecularPower", "ColorSrcNormal",
                             "ColorSrcDistortion", "ColorSrcLightEmission"}) {
        const auto found = proxies.find(name);
        fields +=
            std::string("group ") + name + " { " +
            (found != proxies.end() ? found->second : std::string("use cp 0 0 \"") + Zero + "\"") +
            " }\n";
    }
    return xmatgen::composeFile(R"(
        define eb 1 { group Inherited { u16 Version 2 guid Token $1 u32 0 u32 0 u32 0 u32 0 bool Unknown 0 } }
        define cb 1 { group Inherited { u16 Version 1 use eb $1 } }
        define cp 3 { u32 Version 666 u32 ColorComponent $1 u32 ColorModifier $2 guid Token $3 }
        define tp 1 { u32 VertexTexCoord 0 guid Token $1 }
        header eCMaterialResource2 { classdata { u16 Version 1 } }
        data eCShaderDefault {
            )" + properties + R"(
            classdata {
                u16 Version 3
                )" + fields + R"(
                group Inherited {
                    u16 Version 1
                    use eb "{F0000000-0000-0000-0000-000000000000}"
                    elements ShaderElements { )" +
                                elements + R"( }
                }
            }
        })");
}

// Same zero-padded form as the render tests but with an A prefix. For example, token(7) ends in
// 000000000007 and includes its quotes.
std::string token(int n)
{
    return QStringLiteral("\"{A0000000-0000-0000-0000-%1}\"")
        .arg(n, 12, 10, QLatin1Char('0'))
        .toStdString();
}

// The cp template takes component, modifier, token in that order. So link(1, 4, 2) gives use cp 4
// 2 followed by token(1), which the network table expects as (vec4(1.0) - ((gwNode1).aaaa)).
std::string link(int n, int component = 0, int modifier = 0)
{
    return "use cp " + std::to_string(component) + " " + std::to_string(modifier) + " " + token(n);
}

std::string constant(int n, float r, float g, float b)
{
    return "object eCColorSrcConstant { property Color bCFloatColor { u32 __vftbl 0 f32 R " +
           std::to_string(r) + " f32 G " + std::to_string(g) + " f32 B " + std::to_string(b) +
           " } classdata { u16 Version 1 use cb " + token(n) + " } }";
}

// repeatU and repeatV are raw TexRepeat values and mip is UseMipMaps. The defaults 0, 0 and true
// are what textures() expects for a sampler given only a path.
std::string sampler(int n, const std::string &path, int coord = 0, int repeatU = 0, int repeatV = 0,
                    bool mip = true)
{
    return "object eCColorSrcSampler { property ImageFilePath bCImageResourceString { str \"" +
           path +
           "\" } property TexRepeatU \"bTPropertyContainer<enum eEColorSrcSampleTexRepeat>\" { "
           "u16 1 u32 " +
           std::to_string(repeatU) +
           " } property TexRepeatV \"bTPropertyContainer<enum eEColorSrcSampleTexRepeat>\" { u16 "
           "1 u32 " +
           std::to_string(repeatV) + " } property UseMipMaps bool { bool " + (mip ? "1" : "0") +
           " } classdata { u16 Version 1 group TexCoord { use tp " +
           (coord ? token(coord) : std::string("\"") + Zero + "\"") + " } u32 Unknown 0 use cb " +
           token(n) + " } }";
}

// type is the raw CombinerType value. networks_data pairs 0 to 4 with +, -, *, max and min, in
// that order.
std::string combiner(int n, int type, const std::string &a, const std::string &b)
{
    return "object eCColorSrcCombiner { property CombinerType "
           "\"bTPropertyContainer<enum eEColorSrcCombinerType>\" { u16 1 u32 " +
           std::to_string(type) + " } classdata { u16 Version 1 group ColorSrc1 { " + a +
           " } group ColorSrc2 { " + b + " } use cb " + token(n) + " } }";
}

// Mask with one Color input, used here to chain links so that each hop carries its own component
// and modifier.
std::string mask(int n, const std::string &input)
{
    return "object eCColorSrcMask { classdata { u16 Version 1 group Color { " + input +
           " } use cb " + token(n) + " } }";
}

// Element of any class with no properties, for classes the tests check without settings.
std::string plain(const char *className, int n)
{
    return std::string("object ") + className + " { classdata { u16 Version 1 use cb " + token(n) +
           " } }";
}

// Texture-coordinate element. properties come before classdata, input defaults to Zero, and the
// token goes through eb as in the scroller.
std::string texCoord(const char *className, int n, const std::string &properties,
                     const std::string &input = std::string())
{
    return std::string("object ") + className + " { " + properties +
           " classdata { u16 Version 1 group TexCoord { use tp " +
           (input.empty() ? std::string("\"") + Zero + "\"" : input) +
           " } group Inherited { u16 Version 1 use eb " + token(n) + " } } }";
}

// Quoted type name for the BlendMode property; the quotes are needed because the name contains
// spaces and angle brackets.
const char *const Blend = "\"bTPropertyContainer<enum eEShaderMaterialBlendMode>\"";

// The code compiled to SPIR-V by Qt's shader baker, or the baker's message.
QString bake(const QString &code, QShader::Stage stage)
{
    // Generates SPIR-V only, version 100, standard variant. An empty return means the code
    // compiled, so callers test isEmpty() and call bake again to show the message when it fails.
    QShaderBaker baker;
    baker.setGeneratedShaders({{QShader::SpirvShader, QShaderVersion(100)}});
    baker.setGeneratedShaderVariants({QShader::StandardShader});
    baker.setSourceString(code.toUtf8(), stage);
    const QShader shader = baker.bake();
    return shader.isValid() ? QString() : baker.errorMessage();
}

// The fragment code with each uniform's name replaced by its value, as the code would read
// if the values were written into it: what a table row can say in one string.
QString withValues(const PreviewShader &shader)
{
    QString code = shader.fragmentCode;
    // Matches whole names such as gwValue12, capturing the number. The word boundaries keep
    // gwValue1 from matching inside gwValue12.
    static const QRegularExpression name(QStringLiteral("\\bgwValue(\\d+)\\b"));
    QString result;
    qsizetype from = 0;
    auto match = name.globalMatch(code);
    while (match.hasNext()) {
        const auto found = match.next();
        const std::size_t index = found.captured(1).toULong();
        result += code.mid(from, found.capturedStart() - from);
        // An index past the uniform list keeps the name as written, so a mismatch shows up as
        // gwValueN in the failure text.
        if (index < shader.uniforms.size()) {
            QStringList parts;
            for (const float v : shader.uniforms[index].value) {
                QString text = QString::number(v, 'g', 7);
                // Whole numbers get ".0" to read like GLSL floats: 1 becomes "1.0", 0.5 stays, and
                // 1e-05 is kept because it contains an 'e'. A uniform {1, 0, 0, 1} therefore reads
                // vec4(1.0, 0.0, 0.0, 1.0).
                if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
                    text += QStringLiteral(".0");
                }
                parts << text;
            }
            result += QStringLiteral("vec4(%1)").arg(parts.join(QStringLiteral(", ")));
        } else {
            result += found.captured(0);
        }
        from = found.capturedEnd();
    }
    // Whatever follows the last match is copied unchanged.
    return result + code.mid(from);
}

// Returns a default PreviewShader, with empty fragmentCode, when the bytes cannot be opened as a
// stream.
PreviewShader generate(const std::string &bytes)
{
    auto file = readBytes(bytes);
    if (!file) {
        return PreviewShader();
    }
    return generatePreviewShader(*file);
}

} // namespace

class TestPreviewShader : public QObject
{
    Q_OBJECT

private slots:
    void networks_data();
    void networks();
    void textures();
    void blendModes_data();
    void blendModes();
    void everySampleFile_data();
    void everySampleFile();
    void folderTextures();
    void indexTextures_data();
    void indexTextures();
    void decodedOnce();
    void valueEdits_data();
    void valueEdits();
    void swatches_data();
    void swatches();
    void swatchesMove();
};

void TestPreviewShader::networks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("contains");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("animated");

    using Proxies = std::map<std::string, std::string>;
    // note is a substring that shader.notes must contain, and an empty note demands no notes at
    // all. animated must match both shader.animated and whether gwTime appears in the code.
    auto row = [](const char *name, const std::string &file, const QStringList &contains,
                  const QString &note = QString(), bool animated = false) {
        QTest::newRow(name) << QByteArray(file.data(), qsizetype(file.size())) << contains << note
                            << animated;
    };
    row("constant diffuse",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}}, constant(1, 1, 0, 0)),
        {"vec4 gwNode1 = vec4(1.0, 0.0, 0.0, 1.0);", "vec4 gwDiffuse = gwNode1;"});
    row("sampler on mesh coordinates",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}}, sampler(1, "a.png")),
        {"vec4 gwNode1 = texture(gwTexture0, gwUv);"});
    const char *const combinerForms[] = {"(gwNode1) + (gwNode2)", "(gwNode1) - (gwNode2)",
                                         "(gwNode1) * (gwNode2)", "max(gwNode1, gwNode2)",
                                         "min(gwNode1, gwNode2)"};
    const char *const combinerNames[] = {"combiner add", "combiner subtract", "combiner multiply",
                                         "combiner max", "combiner min"};
    // The five combiner rows share one network and differ only in the type value, which indexes
    // both arrays.
    for (int type = 0; type < 5; ++type) {
        row(combinerNames[type],
            defaultShader("", Proxies{{"ColorSrcDiffuse", link(3)}},
                          constant(1, 0.5, 0.5, 0.5) + sampler(2, "a.png") +
                              combiner(3, type, link(1), link(2))),
            {QString::fromLatin1(combinerForms[type]), "vec4 gwDiffuse = gwNode3;"});
    }
    // Type 9 lies outside 0 to 4. The expected code passes ColorSrc1 through unchanged and adds a
    // note.
    row("unknown combiner type",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(3)}},
                      constant(1, 1, 1, 1) + constant(2, 0, 0, 0) +
                          combiner(3, 9, link(1), link(2))),
        {"vec4 gwNode3 = gwNode1;"}, "combiner type 9 is unknown");
    row("component and modifier on a link",
        defaultShader("", Proxies{{"ColorSrcOpacity", link(1, 4, 2)}}, constant(1, 1, 1, 1)),
        {"(vec4(1.0) - ((gwNode1).aaaa))"});
    // Masks 7 → 6 → … → 1 give each link its own component and modifier. The strings pair them as
    // follows: 3 and 3 give .gggg in clamp, 1 and 4 give the rgb with alpha 1.0 in ceil, 0 and 5
    // give floor, 5 and 6 give .bbbb in abs, and 0 and 7 give fract. The diffuse link, component 2
    // with modifier 1, negates .rrrr.
    row("every modifier",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(7, 2, 1)}},
                      constant(1, 1, 1, 1) + mask(2, link(1, 3, 3)) + mask(3, link(2, 1, 4)) +
                          mask(4, link(3, 0, 5)) + mask(5, link(4, 5, 6)) + mask(6, link(5, 0, 7)) +
                          mask(7, link(6))),
        {"clamp((gwNode1).gggg, 0.0, 1.0)", "ceil(vec4((gwNode2).rgb, 1.0))", "floor(gwNode3)",
         "abs((gwNode4).bbbb)", "fract(gwNode5)", "(-((gwNode7).rrrr))"});
    row("scroller feeds a sampler",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}},
                      sampler(1, "a.png", 2) +
                          texCoord("eCTexCoordSrcScroller", 2,
                                   "property Speed bCVector2 { f32 X 0.5 f32 Y 0 }")),
        {"vec2 gwNode2 = gwUv + vec4(0.5, 0.0, 0.0, 0.0).xy * gwTime;",
         "texture(gwTexture0, gwNode2)"},
        QString(), true);
    // Speed 0.25 is expected as 1.570796, which is 0.25 × 2π to seven digits. It is packed with
    // the centre (0.5, 0.5) into one uniform, read as .x and .yz.
    row("rotator about its centre",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}},
                      sampler(1, "a.png", 2) +
                          texCoord("eCTexCoordSrcRotator", 2,
                                   "property Speed float { f32 0.25 } property Center bCVector2 "
                                   "{ f32 X 0.5 f32 Y 0.5 }")),
        {"float gwNode2Angle = gwTime * vec4(1.570796, 0.5, 0.5, 0.0).x;",
         "- vec4(1.570796, 0.5, 0.5, 0.0).yz)"},
        QString(), true);
    // Written out by hand because, unlike texCoord(), its classdata has no Version field.
    row("oscillator pans",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}},
                      sampler(1, "a.png", 2) +
                          "object eCTexCoordSrcOscillator { property Amplitude bCVector2 { f32 X "
                          "0.02 f32 Y 0.02 } classdata { group TexCoord { use tp \"" +
                          Zero + "\" } group Inherited { u16 Version 1 use eb " + token(2) +
                          " } } }"),
        {"gwUv + vec4(0.02, 0.02, 1.0, 1.0).xy * sin(gwTime"}, QString(), true);
    // Term 2, power 4 and Invert are expected as 1 − pow(1 − N·V, 4). The second string checks
    // that the result reaches the specular exponent.
    row("fresnel to a power, inverted",
        defaultShader("", Proxies{{"ColorSrcSpecularPower", link(1)}},
                      "object eCColorSrcFresnel { property Term \"bTPropertyContainer<enum "
                      "eEFresnelTerm>\" { u16 1 u32 2 } property Power float { f32 4 } property "
                      "Invert bool { bool 1 } classdata { u16 Version 1 use cb " +
                          token(1) + " } }"),
        {"vec4((1.0 - pow((1.0 - max(dot(gwN, gwV), 0.0)), vec4(4.0, 0.0, 0.0, 0.0).x)))",
         "gwExponent"});
    row("vertex colour is white",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}}, plain("eCColorSrcVertexColor", 1)),
        {"vec4 gwNode1 = vec4(1.0);"});
    row("camera distance is not previewed",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}}, plain("eCColorSrcCamDistance", 1)),
        {"vec4 gwNode1 = vec4(1.0);"}, "not previewed: eCColorSrcCamDistance");
    row("cube sampler is not previewed",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}}, plain("eCColorSrcCubeSampler", 1)),
        {"vec4 gwNode1 = vec4(1.0);"}, "not previewed: eCColorSrcCubeSampler");
    // Masks 1 and 2 point at each other. Node 2, reached second, is cut to vec4(0.0) with a note,
    // so the generated code has no cycle.
    row("a cycle ends in a neutral value",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}},
                      mask(1, link(2)) + mask(2, link(1))),
        {"vec4 gwNode2 = vec4(0.0);", "vec4 gwNode1 = gwNode2;"}, "closes a cycle");
    // No element carries token 9, so the diffuse input falls back to vec4(1.0) with a note.
    row("a proxy that names no element",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(9)}}, constant(1, 1, 1, 1)),
        {"vec4 gwDiffuse = vec4(1.0);"}, "names no element");
    // The sampler feeds both the combiner and the specular input, yet its texture() line must
    // appear under one node name, gwNode1.
    row("a shared input is computed once",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(3)}, {"ColorSrcSpecular", link(1)}},
                      sampler(1, "a.png") + constant(2, 1, 1, 1) +
                          combiner(3, 2, link(1), link(2))),
        {"vec4 gwNode1 = texture(gwTexture0, gwUv);"});
    row("normal map in tangent space",
        defaultShader("", Proxies{{"ColorSrcNormal", link(1)}}, sampler(1, "n.png")),
        {"vec3 gwTangentNormal = (gwNode1).rgb * 2.0 - 1.0;"});
    // The distortion input does not change the code, so only the note and some output code are
    // checked.
    row("distortion is not previewed",
        defaultShader("", Proxies{{"ColorSrcDistortion", link(1)}}, constant(1, 1, 1, 1)),
        {"FRAGCOLOR"}, "not previewed: distortion");
    row("unlit when lighting is off",
        defaultShader("property DisableLighting bool { bool 1 }",
                      Proxies{{"ColorSrcDiffuse", link(1)}}, constant(1, 1, 0, 0)),
        {"vec3 gwColor = gwDiffuse.rgb + (vec4(0.0)).rgb;"});
    row("unknown element class",
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(1)}},
                      "object eCColorSrcBase { classdata { u16 Version 1 use eb " + token(1) +
                          " } }"),
        {"vec4 gwNode1 = vec4(1.0);"}, "not previewed: eCColorSrcBase");
}

void TestPreviewShader::networks()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, contains);
    QFETCH(QString, note);
    QFETCH(bool, animated);

    const PreviewShader shader = generate(file.toStdString());
    // Uniform names are replaced by their values so that a row can state constants literally.
    const QString code = withValues(shader);
    for (const QString &part : contains) {
        QVERIFY2(code.contains(part),
                 qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(part, code)));
    }
    if (note.isEmpty()) {
        QVERIFY2(shader.notes.isEmpty(), qPrintable(shader.notes.join(QLatin1Char('\n'))));
    } else {
        QVERIFY2(shader.notes.join(QLatin1Char('\n')).contains(note),
                 qPrintable(shader.notes.join(QLatin1Char('\n'))));
    }
    QCOMPARE(shader.animated, animated);
    // gwTime appears in the code exactly when the shader is marked animated.
    QCOMPARE(shader.fragmentCode.contains(QLatin1String("gwTime")), animated);
    const QString fragment = standaloneFragmentShader(shader);
    // bake is called a second time only to put the baker's message into the failure text.
    QVERIFY2(bake(fragment, QShader::FragmentStage).isEmpty(),
             qPrintable(bake(fragment, QShader::FragmentStage) + QLatin1Char('\n') + fragment));
    // The vertex stage is baked as well, so a change to the shared interface cannot break it
    // unnoticed.
    QVERIFY(bake(standaloneVertexShader(shader), QShader::VertexStage).isEmpty());
}

void TestPreviewShader::textures()
{
    using Proxies = std::map<std::string, std::string>;
    // Two samplers of one texture and state share a sampler; a different state gets its own.
    const PreviewShader shader = generate(
        defaultShader("", Proxies{{"ColorSrcDiffuse", link(3)}, {"ColorSrcSpecular", link(4)}},
                      sampler(1, "Textures/a.dds", 0, 1, 2, false) +
                          sampler(2, "Textures/a.dds", 0, 1, 2, false) +
                          combiner(3, 0, link(1), link(2)) + sampler(4, "Textures/a.dds")));
    // Samplers 1 and 2 share path and state, so they give one entry. Sampler 4 differs only in
    // repeat and mip state, yet gets the second entry.
    QCOMPARE(int(shader.textures.size()), 2);
    QCOMPARE(shader.textures[0].path, QStringLiteral("Textures/a.dds"));
    // The shared entry is first with gwTexture0, and sampler 4's entry is gwTexture1.
    QCOMPARE(shader.textures[0].uniform, QStringLiteral("gwTexture0"));
    QCOMPARE(shader.textures[0].repeatU, 1u);
    QCOMPARE(shader.textures[0].repeatV, 2u);
    QCOMPARE(shader.textures[0].mipMaps, false);
    QCOMPARE(shader.textures[1].uniform, QStringLiteral("gwTexture1"));
    QCOMPARE(shader.textures[1].repeatU, 0u);
    QCOMPARE(shader.textures[1].mipMaps, true);
    // Node 2 reuses gwTexture0 rather than getting a texture of its own.
    QVERIFY(
        shader.fragmentCode.contains(QLatin1String("vec4 gwNode2 = texture(gwTexture0, gwUv);")));
}

void TestPreviewShader::blendModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("code");

    // Each row gives the expected blend factors, empty where there is no blending, and a fragment
    // snippet. In the masked row, .y carries the MaskReference 100 set by blendModes().
    QTest::newRow("normal") << 0 << QString() << QString() << "FRAGCOLOR = vec4(gwColor, 1.0);";
    QTest::newRow("masked") << 1 << QString() << QString()
                            << "if (gwOpacity * 255.0 < vec4(1.0, 100.0, 0.0, 0.0).y)";
    QTest::newRow("alpha blend") << 2 << "SrcAlpha"
                                 << "OneMinusSrcAlpha"
                                 << "FRAGCOLOR = vec4(gwColor, gwOpacity);";
    QTest::newRow("modulate") << 3 << "DstColor"
                              << "Zero"
                              << "gwOpacity);";
    QTest::newRow("alpha modulate") << 4 << "DstColor"
                                    << "OneMinusSrcAlpha"
                                    << "gwOpacity);";
    QTest::newRow("translucent") << 5 << "SrcAlpha"
                                 << "OneMinusSrcAlpha"
                                 << "gwOpacity);";
    QTest::newRow("darken") << 6 << "DstColor"
                            << "Zero"
                            << "gwOpacity);";
    QTest::newRow("brighten") << 7 << "SrcAlpha"
                              << "One"
                              << "gwOpacity);";
    QTest::newRow("invisible") << 8 << QString() << QString() << "    discard;\n}";
    // 40 lies outside the known modes. It renders like normal and, per the notes check in
    // blendModes(), leaves a note.
    QTest::newRow("unknown") << 40 << QString() << QString() << "FRAGCOLOR = vec4(gwColor, 1.0);";
}

void TestPreviewShader::blendModes()
{
    QFETCH(int, mode);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, code);

    const PreviewShader shader = generate(
        defaultShader(std::string("property BlendMode ") + Blend + " { u16 Version 1 u32 Value " +
                          std::to_string(mode) + " } property MaskReference char { char 100 }",
                      {{"ColorSrcDiffuse", link(1)}}, constant(1, 1, 1, 1)));
    QCOMPARE(shader.sourceBlend(), source);
    QCOMPARE(shader.destinationBlend(), destination);
    QVERIFY2(withValues(shader).contains(code), qPrintable(withValues(shader)));
    QCOMPARE(shader.maskReference, 100);
    // Modes 0 to 8 leave no notes, and any other value adds one.
    QCOMPARE(shader.notes.isEmpty(), mode <= 8);
    QVERIFY(bake(standaloneFragmentShader(shader), QShader::FragmentStage).isEmpty());
}

void TestPreviewShader::everySampleFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("note");
    const QDir examples(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples"));
    QTest::newRow("typical") << examples.filePath(QStringLiteral("typical._xmat")) << QString();
    QTest::newRow("leafs") << examples.filePath(QStringLiteral("leafs._xmat")) << QString();
    QTest::newRow("light streaks")
        << examples.filePath(QStringLiteral("light-streaks._xmat")) << QString();
    QTest::newRow("particle") << examples.filePath(QStringLiteral("particle._xmat")) << QString();
    // The sky dome uses camera distance, which gets a note. The other samples need only produce
    // code that bakes.
    QTest::newRow("sky dome") << examples.filePath(QStringLiteral("sky-dome._xmat"))
                              << "not previewed: eCColorSrcCamDistance";
}

void TestPreviewShader::everySampleFile()
{
    QFETCH(QString, path);
    QFETCH(QString, note);
    QFile input(path);
    QVERIFY(input.open(QIODevice::ReadOnly));
    const PreviewShader shader = generate(input.readAll().toStdString());
    QVERIFY(!shader.fragmentCode.isEmpty());
    if (!note.isEmpty()) {
        QVERIFY2(shader.notes.join(QLatin1Char('\n')).contains(note),
                 qPrintable(shader.notes.join(QLatin1Char('\n'))));
    }
    const QString fragment = standaloneFragmentShader(shader);
    QVERIFY2(bake(fragment, QShader::FragmentStage).isEmpty(),
             qPrintable(bake(fragment, QShader::FragmentStage) + QLatin1Char('\n') + fragment));
}

void TestPreviewShader::folderTextures()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(QDir(second.path()).mkpath(QStringLiteral("Textures")));
    QImage image(4, 2, QImage::Format_RGBA8888);
    image.fill(QColor(10, 200, 30));
    QVERIFY(image.save(second.filePath(QStringLiteral("Textures/Stone.png"))));
    QFile broken(second.filePath(QStringLiteral("Textures/Broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();

    // Folders are searched in the given order. first holds nothing, so Stone.png must come from
    // second despite the backslash and case.
    const TextureSource source = folderTextureSource({first.path(), second.path()});
    QString reason;
    // Found in the second folder, the game's backslashes and another case of letters too.
    const QImage found = source(QStringLiteral("textures\\STONE.png"), &reason);
    QCOMPARE(found.size(), QSize(4, 2));
    QCOMPARE(found.pixelColor(1, 1), QColor(10, 200, 30));
    QVERIFY(source(QStringLiteral("Textures/Missing.png"), &reason).isNull());
    QVERIFY(reason.contains(QLatin1String("none of the data folders")));
    QVERIFY(source(QStringLiteral("Textures/Broken.png"), &reason).isNull());
    QVERIFY(reason.contains(QLatin1String("Broken.png")));
    // A path climbing out of the folders with .. and an empty path both give a null image.
    QVERIFY(source(QStringLiteral("../Textures/Stone.png"), &reason).isNull());
    QVERIFY(source(QString(), &reason).isNull());

    // The check pattern: (0, 0) must be magenta and (8, 0) black, so both colours appear.
    const QImage check = missingTextureImage();
    QCOMPARE(check.pixelColor(0, 0), QColor(255, 0, 255));
    QCOMPARE(check.pixelColor(8, 0), QColor(0, 0, 0));
}

void TestPreviewShader::indexTextures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QColor>("colour"); // invalid: not found
    QTest::addColumn<QString>("reason");

    // The mod's files are green and the game's red, so a row's expected colour tells which folder
    // answered.
    const QColor mod(10, 200, 30);
    const QColor game(200, 10, 30);
    QTest::newRow("as it stands") << "Textures/Stone.png" << mod << QString();
    QTest::newRow("backslashes, other case") << "TEXTURES\\stone.PNG" << mod << QString();
    QTest::newRow("below Textures") << "Stone.png" << mod << QString();
    QTest::newRow("only in the game's folder") << "Textures/Sand.png" << game << QString();
    QTest::newRow("missing") << "Textures/Nowhere.dds" << QColor() << "not in the data folders";
    QTest::newRow("outside the folders") << "../Stone.png" << QColor() << "leads out of its folder";
    QTest::newRow("not an image") << "Broken.png" << QColor() << "Broken.png";
    QTest::newRow("empty") << "" << QColor() << "empty path";
    // Named.dds holds PNG data. The expected green shows the file is decoded by its content, not
    // by its extension.
    QTest::newRow("a PNG under a DDS name") << "Textures/Named.dds" << mod << QString();
}

void TestPreviewShader::indexTextures()
{
    QFETCH(QString, path);
    QFETCH(QColor, colour);
    QFETCH(QString, reason);
    // A mod's folder before the game's: its files shadow the game's.
    QTemporaryDir modFolder;
    QTemporaryDir gameFolder;
    QVERIFY(QDir(modFolder.path()).mkpath(QStringLiteral("Textures")));
    QVERIFY(QDir(gameFolder.path()).mkpath(QStringLiteral("Textures")));
    QImage image(4, 2, QImage::Format_RGBA8888);
    image.fill(QColor(10, 200, 30));
    QVERIFY(image.save(modFolder.filePath(QStringLiteral("Textures/Stone.png"))));
    // The format is forced to PNG because the .dds name would otherwise choose the writer.
    QVERIFY(image.save(modFolder.filePath(QStringLiteral("Textures/Named.dds")), "PNG"));
    image.fill(QColor(200, 10, 30));
    QVERIFY(image.save(gameFolder.filePath(QStringLiteral("Textures/Stone.png"))));
    QVERIFY(image.save(gameFolder.filePath(QStringLiteral("Textures/Sand.png"))));
    QFile broken(modFolder.filePath(QStringLiteral("Textures/Broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();

    // modFolder is listed first, so its green Stone.png wins over the game's red one. Sand.png
    // exists only in the game's folder.
    const TextureSource source = indexTextureSource({modFolder.path(), gameFolder.path()});
    QString why;
    const QImage found = source(path, &why);
    if (colour.isValid()) {
        QVERIFY2(!found.isNull(), qPrintable(why));
        QCOMPARE(found.pixelColor(1, 1), colour);
    } else {
        QVERIFY(found.isNull());
        QVERIFY2(why.contains(reason), qPrintable(why));
        // A second ask gives the same answer, from what was kept.
        QString again;
        QVERIFY(source(path, &again).isNull());
        QCOMPARE(again, why);
    }
}

void TestPreviewShader::decodedOnce()
{
    // An unchanged file is taken from what was decoded; one changed on disk is decoded anew,
    // and a source made smaller keeps to its side.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Stone.png"));
    QImage image(64, 32, QImage::Format_RGBA8888);
    image.fill(QColor(10, 200, 30));
    QVERIFY(image.save(file));
    int lookups = 0;
    // The resolver counts its calls and always answers Found with the same file. 16 limits the
    // decoded size.
    const TextureSource source = resolvedTextureSource(
        [&](const QString &) {
            ++lookups;
            assets::Resolution resolution;
            resolution.state = assets::Resolution::State::Found;
            resolution.file = file;
            return resolution;
        },
        16);
    QString reason;
    const QImage first = source(QStringLiteral("Stone.png"), &reason);
    // 64 × 32 scaled to fit within 16 keeps its 2:1 shape as 16 × 8.
    QCOMPARE(first.size(), QSize(16, 8));
    const QImage second = source(QStringLiteral("Stone.png"), &reason);
    // The same cacheKey shows the second call returned the kept image, while lookups == 2 shows
    // the resolver is still asked each time.
    QCOMPARE(second.cacheKey(), first.cacheKey());
    QCOMPARE(lookups, 2);

    QImage changed(32, 32, QImage::Format_RGBA8888);
    changed.fill(QColor(0, 0, 250));
    // Rewriting the file changes it on disk, so the next call decodes anew: 32 × 32 becomes 16 ×
    // 16 in the new blue.
    QVERIFY(changed.save(file));
    const QImage third = source(QStringLiteral("Stone.png"), &reason);
    QCOMPARE(third.size(), QSize(16, 16));
    QCOMPARE(third.pixelColor(3, 3), QColor(0, 0, 250));
}

void TestPreviewShader::valueEdits_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("sameCode");

    // properties go only into the after file, which is how the intensity row differs while its
    // elements stay equal.
    auto row = [](const char *name, const std::string &before, const std::string &after,
                  const std::string &properties, bool same, int diffuse = 1) {
        const std::string a = defaultShader("", {{"ColorSrcDiffuse", link(diffuse)}}, before);
        const std::string b =
            defaultShader(properties, {{"ColorSrcDiffuse", link(diffuse)}}, after);
        QTest::newRow(name) << QByteArray(a.data(), qsizetype(a.size()))
                            << QByteArray(b.data(), qsizetype(b.size())) << same;
    };
    const std::string scrolled = sampler(1, "a.png", 2);
    row("a constant's colour", constant(1, 1, 0, 0), constant(1, 0, 1, 0), "", true);
    // Only the speed values change, and they live in uniforms.
    row("a scroller's speed",
        scrolled + texCoord("eCTexCoordSrcScroller", 2,
                            "property Speed bCVector2 { f32 X 0.5 f32 Y 0 }"),
        scrolled + texCoord("eCTexCoordSrcScroller", 2, "property Speed bCVector2 { f32 X 2 f32 Y 1 }"),
        "", true);
    // Identical elements; only SpecularIntensity differs, and it must still count as a value edit.
    row("the highlight's intensity", constant(1, 1, 0, 0), constant(1, 1, 0, 0),
        "property SpecularIntensity float { f32 3 }", true);
    const std::string constants = constant(1, 1, 0, 0) + constant(2, 0, 1, 0);
    // The diffuse input points at 3, the combiner. Changing its type from add to multiply changes
    // the code.
    row("a combiner's type", constants + combiner(3, 0, link(1), link(2)),
        constants + combiner(3, 2, link(1), link(2)), "", false, 3);
    row("another texture", sampler(1, "a.png"), sampler(1, "b.png"), "", false);
    row("another class", constant(1, 1, 0, 0), plain("eCColorSrcVertexColor", 1), "", false);
}

void TestPreviewShader::valueEdits()
{
    // A value edit changes the uniforms alone, so the shown material needs no new compile;
    // anything else changes the code or the textures.
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, sameCode);
    const PreviewShader a = generate(before.toStdString());
    const PreviewShader b = generate(after.toStdString());
    // Checked both ways, since comparing the code must not depend on which side asks.
    QCOMPARE(a.sameCode(b), sameCode);
    QCOMPARE(b.sameCode(a), sameCode);
    // When the code is shared but the bytes differ, the difference must show in the uniforms.
    // a.sameCode(a) is the case of comparing with itself.
    if (sameCode && before != after) {
        QVERIFY(a.uniforms != b.uniforms);
    }
    QVERIFY(a.sameCode(a));
}

void TestPreviewShader::swatches_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("node");
    QTest::addColumn<QColor>("centre"); // invalid: no picture
    QTest::addColumn<QString>("note");

    auto row = [](const char *name, const std::string &elements, int node, const QColor &centre,
                  const QString &note = QString()) {
        // Diffuse links to node, so the swatch under test is always reachable in the graph.
        const std::string file = defaultShader("", {{"ColorSrcDiffuse", link(node)}}, elements);
        QTest::newRow(name) << QByteArray(file.data(), qsizetype(file.size())) << node << centre
                            << note;
    };
    // Green 0.5 is 127.5, expected as 128 within the ±2 tolerance.
    row("constant", constant(1, 1, 0.5f, 0), 1, QColor(255, 128, 0));
    // Multiply gives 0.4, 0.2 and 0.1, which become 102, 51 and 25.5, taken as 26.
    row("grey multiplies", constant(1, 0.8f, 0.4f, 0.2f) + constant(2, 0.5f, 0.5f, 0.5f) +
        combiner(3, 2, link(1), link(2)), 3, QColor(102, 51, 26));
    // Add gives 0.5, 0.3 and 0.2, which become 128, 77 and 51.
    row("add", constant(1, 0.2f, 0.2f, 0.2f) + constant(2, 0.3f, 0.1f, 0) +
        combiner(3, 0, link(1), link(2)), 3, QColor(128, 77, 51));
    // Subtract gives 0.4, −0.2 and 0.6. The negative channel shows as 0, giving 102, 0 and 153.
    row("subtract", constant(1, 0.6f, 0.6f, 0.6f) + constant(2, 0.2f, 0.8f, 0) +
        combiner(3, 1, link(1), link(2)), 3, QColor(102, 0, 153));
    // Max gives 0.6, 0.8 and 0.6, which become 153, 204 and 153. Min below gives 0.2, 0.1 and 0,
    // which become 51, 26 and 0.
    row("max", constant(1, 0.6f, 0.1f, 0.6f) + constant(2, 0.2f, 0.8f, 0) +
        combiner(3, 3, link(1), link(2)), 3, QColor(153, 204, 153));
    row("min", constant(1, 0.6f, 0.1f, 0.6f) + constant(2, 0.2f, 0.8f, 0) +
        combiner(3, 4, link(1), link(2)), 3, QColor(51, 26, 0));
    row("mask passes its colour", constant(1, 0, 0, 1) + mask(2, link(1)), 2, QColor(0, 0, 255));
    // Component 2 spreads red 0.2 to every channel, giving 51. Component 3 with modifier 2 gives 1
    // − 0.6 = 0.4, or 102.
    row("component R", constant(1, 0.2f, 0.6f, 0.9f) + mask(2, link(1, 2)), 2,
        QColor(51, 51, 51));
    row("component G, inverted", constant(1, 0.2f, 0.6f, 0.9f) + mask(2, link(1, 3, 2)), 2,
        QColor(102, 102, 102));
    // Modifier 1 turns 0.5 into −0.5, which shows as 0.
    row("negated, then nothing below zero", constant(1, 0.5f, 0.5f, 0.5f) + mask(2, link(1, 0, 1)),
        2, QColor(0, 0, 0));
    // The combiner takes itself as both inputs; its swatch is black.
    row("a cycle stands in black", combiner(1, 0, link(1), link(1)), 1, QColor(0, 0, 0));
    row("vertex colour is white", plain("eCColorSrcVertexColor", 1), 1, QColor(255, 255, 255));
    // These classes give no image and a note containing the given word.
    row("camera distance", plain("eCColorSrcCamDistance", 1), 1, QColor(), "camera");
    row("obstacle", plain("eCColorSrcCamObstacle", 1), 1, QColor(), "camera");
    row("cube sampler", plain("eCColorSrcCubeSampler", 1), 1, QColor(), "environment");
    row("sky-dome sampler", plain("eCColorSrcSkydomeSampler", 1), 1, QColor(), "environment");
    row("texture found", sampler(1, "Textures/Green.png"), 1, QColor(10, 200, 30));
    // Node 2 is the scroller, which yields coordinates, so it has no image and no note.
    row("coordinates are no colour",
        sampler(1, "Textures/Green.png", 2) +
            texCoord("eCTexCoordSrcScroller", 2,
                     "property Speed bCVector2 { f32 X 0.5 f32 Y 0 }"),
        2, QColor());
}

void TestPreviewShader::swatches()
{
    QFETCH(QByteArray, file);
    QFETCH(int, node);
    QFETCH(QColor, centre);
    QFETCH(QString, note);
    auto material = readBytes(file.toStdString());
    QVERIFY(material);
    const ShaderGraph graph = ShaderGraph::extract(*material);
    QVERIFY(node < int(graph.nodes.size()));
    // Only Textures/Green.png resolves; every other path returns a null image with a reason.
    const TextureSource textures = [](const QString &path, QString *reason) {
        if (path != QLatin1String("Textures/Green.png")) {
            *reason = QStringLiteral("not here");
            return QImage();
        }
        QImage image(4, 4, QImage::Format_RGBA8888);
        image.fill(QColor(10, 200, 30));
        return image;
    };
    // One swatch per graph node, each 24 pixels square. Entry 0 never has an image.
    const std::vector<NodeSwatch> swatches = computeNodeSwatches(graph, textures, 24);
    QCOMPARE(swatches.size(), graph.nodes.size());
    QVERIFY(swatches[0].image.isNull());
    const NodeSwatch &swatch = swatches[std::size_t(node)];
    QVERIFY2(swatch.note.contains(note), qPrintable(swatch.note));
    // contains() passes for an empty expected note, so this second check makes an unexpected note
    // fail.
    QCOMPARE(swatch.note.isEmpty(), note.isEmpty());
    if (!centre.isValid()) {
        QVERIFY(swatch.image.isNull());
        return;
    }
    QCOMPARE(swatch.image.size(), QSize(24, 24));
    const QColor actual = swatch.image.pixelColor(12, 12);
    // ±2 per channel absorbs rounding of values such as 127.5.
    QVERIFY2(std::abs(actual.red() - centre.red()) <= 2 &&
                 std::abs(actual.green() - centre.green()) <= 2 &&
                 std::abs(actual.blue() - centre.blue()) <= 2,
             qPrintable(QVariant(actual).toString()));
}

void TestPreviewShader::swatchesMove()
{
    // Left half black, right half white, clamped: a scroller at half a texture a second has
    // moved the white half a quarter of the way after half a second; a missing texture shows
    // the check; Fresnel is dark where the disc faces the viewer and bright at its rim.
    const std::string file = defaultShader(
        "", {{"ColorSrcDiffuse", link(1)}},
        sampler(1, "Textures/Stripes.png", 2, 1, 1) +
            texCoord("eCTexCoordSrcScroller", 2,
                     "property Speed bCVector2 { f32 X 0.5 f32 Y 0 }") +
            sampler(3, "Textures/Missing.png") + plain("eCColorSrcFresnel", 4));
    auto material = readBytes(file);
    QVERIFY(material);
    const ShaderGraph graph = ShaderGraph::extract(*material);
    // Entry 0 plus the four elements, numbered 1 to 4.
    QCOMPARE(graph.nodes.size(), std::size_t(5));
    const TextureSource textures = [](const QString &path, QString *reason) {
        if (path != QLatin1String("Textures/Stripes.png")) {
            *reason = QStringLiteral("not here");
            return QImage();
        }
        // A 2 × 1 texture with a black left and a white right texel, drawn with repeat 1 on both
        // axes.
        QImage image(2, 1, QImage::Format_RGBA8888);
        image.setPixelColor(0, 0, Qt::black);
        image.setPixelColor(1, 0, Qt::white);
        return image;
    };
    const int side = 40;
    // The last argument is the time in seconds at which the swatches are drawn.
    const std::vector<NodeSwatch> early = computeNodeSwatches(graph, textures, side, 0);
    const std::vector<NodeSwatch> late = computeNodeSwatches(graph, textures, side, 0.5);
    // At 0 the border is in the middle; half a second later, 0.25 further to the right of
    // the texture, so the swatch's u = 0.3 reads 0.55: white.
    QCOMPARE(early[1].image.pixelColor(12, 20), QColor(Qt::black));
    QCOMPARE(late[1].image.pixelColor(12, 20), QColor(Qt::white));
    // Pixel 28 of 40 lies at u = 0.7, already on the white half at time 0.
    QCOMPARE(early[1].image.pixelColor(28, 20), QColor(Qt::white));

    // The top row of node 3's swatch must hold magenta and black and no other colour.
    QSet<QRgb> check;
    for (int x = 0; x < side; ++x) {
        check.insert(early[3].image.pixel(x, 0));
    }
    QCOMPARE(check, (QSet<QRgb>{qRgb(255, 0, 255), qRgb(0, 0, 0)}));

    // The centre faces the viewer and must be dark, below 10. The corner (0, 0) lies at the rim
    // and must be bright, above 245.
    QVERIFY(early[4].image.pixelColor(side / 2, side / 2).red() < 10);
    QVERIFY(early[4].image.pixelColor(0, 0).red() > 245);
}

QTEST_GUILESS_MAIN(TestPreviewShader)
#include "tst_previewshader.moc"
