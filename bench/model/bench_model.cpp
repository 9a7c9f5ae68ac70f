// SPDX-License-Identifier: GPL-3.0-or-later
// Reads, writes, describes and fills rows for generated materials from about 10 KB to
// 50 MB and prints each as MB/s of the file's bytes, beside a plain stream read of the
// same bytes, so that one sees whether the cost grows linearly. Times are the best of
// several runs in thread CPU time.
//
// bench_model [largest size in MB, default 50]

#include "../RowCountingSink.h"
#include "vxFileStream.h"
#include "vxPropertySink.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using vxDummyClass::xmatFile;

namespace {

// Appends little-endian values to data, each call returning *this for chaining. u16 writes the low
// byte first and u32 the low half first, so u32(0x01020304) appends 04 03 02 01.
class Bytes
{
public:
    Bytes &u8(std::uint8_t v)
    {
        data.push_back(char(v));
        return *this;
    }
    Bytes &u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // Copies the float's four bytes into a u32 and writes that, so they land in the same byte
    // order as the integers.
    Bytes &f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes &str(const std::string &text)
    {
        u16(std::uint16_t(text.size()));
        data += text;
        return *this;
    }
    Bytes &raw(const std::string &bytes)
    {
        data += bytes;
        return *this;
    }
    // Four u32 values made from seed times a constant plus 0 to 3, wrapping modulo 2^32, then four
    // flag bytes. That is 20 bytes, and the same seed always gives the same bytes.
    Bytes &guid(std::uint32_t seed)
    {
        for (int i = 0; i < 4; ++i) {
            u32(seed * 2654435761u + std::uint32_t(i));
        }
        return u8(1).u8(0).u8(0).u8(0); // Valid, then the three alignment bytes
    }
    std::string data;
};

// Name, type, a fixed u16, then the datum's size as a u32 and the datum itself.
Bytes property(const std::string &name, const std::string &type, const std::string &datum)
{
    Bytes b;
    return b.str(name).str(type).u16(30).u32(std::uint32_t(datum.size())).raw(datum);
}

// The u32 before the body is 6 plus the sizes of the properties and class data. The 6 are the u16
// 201 and the u32 count written right after it, so the size covers everything that follows it.
Bytes propertyObject(const std::string &className, const std::vector<Bytes> &properties,
                     const std::string &classData)
{
    Bytes props;
    for (const Bytes &p : properties) {
        props.raw(p.data);
    }
    Bytes b;
    b.u16(1).u8(1).u16(1).u8(1).str(className).u16(1).u8(1).u16(1).u16(0);
    b.u32(std::uint32_t(6 + props.data.size() + classData.size()));
    b.u16(201).u32(std::uint32_t(properties.size())).raw(props.data).raw(classData);
    return b;
}

// 39 bytes: a u16, the 20-byte guid, four u32 values 10, 20, 110 and 120, and one byte.
std::string elementBase(std::uint32_t token)
{
    Bytes b;
    b.u16(2).guid(token).u32(10).u32(20).u32(110).u32(120).u8(1);
    return b.data;
}

// 32 bytes: three u32 values and the 20-byte guid of the referenced token.
std::string colorProxy(std::uint32_t token)
{
    Bytes b;
    b.u32(666).u32(1).u32(0).guid(token);
    return b.data;
}

// A sampler element with a handful of typical properties.
Bytes samplerElement(std::uint32_t index)
{
    const std::string path = "Textures/Generated/Texture_" + std::to_string(index) + "_Diffuse.dds";
    std::vector<Bytes> props;
    props.push_back(property("ImageFilePath", "bCImageResourceString", Bytes().str(path).data));
    props.push_back(property("TexRepeatU", "bTPropertyContainer<enum eEColorSrcSampleTexRepeat>",
                             Bytes().u16(201).u32(index % 3).data));
    props.push_back(property("TexRepeatV", "bTPropertyContainer<enum eEColorSrcSampleTexRepeat>",
                             Bytes().u16(201).u32(0).data));
    props.push_back(property("UseMipMaps", "bool", Bytes().u8(1).data));
    props.push_back(property("SwitchRepeat", "eEColorSrcSwitchRepeat", Bytes().u32(2).data));
    props.push_back(property("Scale", "float", Bytes().f32(1.5f).data));
    props.push_back(property("Layer", "int", Bytes().u32(index).data));
    props.push_back(property("Offset", "bCVector2", Bytes().f32(0.25f).f32(0.5f).data));
    props.push_back(property("Extra", "bCUnknownThing", std::string(12, '\x5A')));
    Bytes data;
    data.u16(2).u32(0).guid(index + 7777).u32(0).u16(1).raw(elementBase(index));
    return propertyObject("eCColorSrcSampler", props, data.data);
}

// Builds the header object, then the shader's class data (a u16, eight proxies, a base, the
// element count and the elements), wrapped with one property into the data object.
std::string generateMaterial(std::uint32_t elementCount)
{
    Bytes header = propertyObject("eCMaterialResource2", {}, Bytes().u16(1).data);
    Bytes shader;
    shader.u16(3);
    for (std::uint32_t i = 0; i < 8; ++i) {
        shader.raw(colorProxy(i));
    }
    shader.u16(1).raw(elementBase(99999)).u32(elementCount);
    for (std::uint32_t i = 0; i < elementCount; ++i) {
        shader.raw(samplerElement(i).data);
    }
    std::vector<Bytes> props;
    props.push_back(property("BlendMode", "bTPropertyContainer<enum eEShaderMaterialBlendMode>",
                             Bytes().u16(201).u32(0).data));
    Bytes data = propertyObject("eCShaderDefault", props, shader.data);
    Bytes file;
    // The file header is 40 bytes: two 4-byte tags, four u32 fields, two more u32 fields and an
    // 8-byte name. So the header object starts at offset 40 and the data object right after it,
    // matching the offset and size fields written here.
    file.raw("GR01").raw("GD01").u32(40).u32(std::uint32_t(header.data.size()));
    file.u32(40 + std::uint32_t(header.data.size())).u32(std::uint32_t(data.data.size()));
    file.u32(0xD53E8000).u32(0x01D6DEB1).raw(std::string("._xmat\0\0", 8));
    return file.raw(header.data).raw(data.data).data;
}

// The CPU time of this thread: the machine is shared, and time spent waiting for a core
// says nothing about the model.
double cpuSeconds()
{
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time; seconds and nanoseconds are
    // joined into one double.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Best of several runs, in seconds; `cleanUp` runs after each timed run, untimed.
double best(int runs, const std::function<void()> &work, const std::function<void()> &cleanUp)
{
    // Starts far above any run, so the first run always replaces it. cleanUp runs after the clock
    // is read, so it never adds to a time.
    double fastest = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuSeconds();
        work();
        fastest = std::min(fastest, cpuSeconds() - start);
        cleanUp();
    }
    return fastest;
}

double best(int runs, const std::function<void()> &work)
{
    return best(runs, work, [] {});
}

} // namespace

int main(int argc, char **argv)
{
    // Reports of levels 2 to 8 go as formatted text to stderr, leaving stdout for the table.
    vxReportHandler errors;
    errors.kind = FormattedText;
    errors.lowestLevel = 2;
    errors.highestLevel = 8;
    errors.formattedText = [](const std::string &text) {
        std::fprintf(stderr, "%s\n", text.c_str());
    };
    vxAddReportHandler(errors);
    const double largestMb = argc > 1 ? std::atof(argv[1]) : 50.0;
    // Element 0's size sets how many elements each target needs. Later elements have longer paths
    // (more index digits), so files come out slightly above the target.
    const std::uint32_t elementBytes = std::uint32_t(samplerElement(0).data.size());
    std::printf("%10s %8s %9s %12s %12s %12s %12s %12s\n", "bytes", "elements", "rows",
                "plain MB/s", "read MB/s", "write MB/s", "describe", "rows MB/s");
    // The sizes rise, so the first one above the largest ends the loop; a largest below 0.01 runs
    // none.
    for (double mb : {0.01, 0.1, 1.0, 10.0, 50.0}) {
        if (mb > largestMb) {
            break;
        }
        // At least one element: an element of 500 bytes would give 20 for 0.01 MB and 100000 for
        // 50 MB.
        const auto elements = std::uint32_t(std::max(1.0, mb * 1e6 / elementBytes));
        const std::string bytes = generateMaterial(elements);
        const double size = double(bytes.size());
        // About 200 MB of bytes per measurement, kept between 3 and 200 runs: about 200 runs at 1
        // MB, 20 at 10 MB and 4 at 50 MB.
        const int runs = std::clamp(int(200e6 / size), 3, 200);

        // Copy, open and one read of every byte into a buffer of the same size.
        const double plain = best(runs, [&] {
            std::string copy = bytes;
            vxInFileStream in;
            in.openMemory("plain", std::move(copy), 200000);
            std::string sink(bytes.size(), '\0');
            in.read(sink.data(), std::uint32_t(sink.size()));
        });
        // Copy and open alone; this is subtracted from plain and from read so that those rates
        // count only the reading.
        const double copyOnly = best(runs, [&] {
            std::string copy = bytes;
            vxInFileStream in;
            in.openMemory("plain", std::move(copy), 200000);
        });
        // The document is read into a fresh model each time; tearing it down is not reading.
        std::unique_ptr<xmatFile> fresh;
        // Each run builds a new model from a fresh copy of the bytes, so no run reads into a model
        // that is already filled.
        const double read = best(
            runs,
            [&] {
                std::string copy = bytes;
                vxInFileStream in;
                in.openMemory("read", std::move(copy), 200000);
                fresh = std::make_unique<xmatFile>();
                fresh->read(in);
            },
            [&] { fresh.reset(); });
        // One model, read once and untimed, serves write, describe and rows.
        xmatFile file;
        {
            vxInFileStream in;
            in.openMemory("read", bytes, 200000);
            file.read(in);
        }
        std::string output;
        const double write = best(runs, [&] {
            vxOutFileStream out;
            out.openMemory("write", 200000);
            file.write(out);
            output = out.memoryBytes();
        });
        // The written bytes must equal the generated ones exactly, or the program exits with 1
        // before printing that size's row.
        if (output != bytes) {
            std::fprintf(stderr, "The generated material did not write back unchanged.\n");
            return 1;
        }
        // A quarter of the runs, at least one: 200 runs give 50, and 3 give 1.
        const double describe = best(std::max(1, runs / 4), [&] {
            vxOutFileStream out;
            out.openMemory("describe", 200000);
            file.describe(out, std::string());
        });
        RowCountingSink nullSink;
        const double rows = best(runs, [&] {
            // Reset on each run, so after best the count is that of one pass, which is the count
            // printed.
            nullSink.rows = 0;
            file.assignMemberProperties(&nullSink);
        });

        // MB of the file's bytes per second; the max(1e-9, ...) below keeps it finite when copying
        // costs as much as the whole read.
        auto rate = [&](double seconds) { return size / 1e6 / seconds; };
        // The copy into the memory stream is setup, not reading.
        std::printf("%10.0f %8u %9zu %12.0f %12.0f %12.0f %12.0f %12.0f\n", size, elements,
                    nullSink.rows, rate(std::max(1e-9, plain - copyOnly)),
                    rate(std::max(1e-9, read - copyOnly)), rate(write), rate(describe), rate(rows));
    }
    return 0;
}
