// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyScan.h"

#include "MaterialCatalogue.h"
#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "ModelList.h"
#include "bCAccessorPropertyObject.h"
#include "vxFileStream.h"
#include "xmatFile.h"

#include <QFileInfo>

#include <algorithm>

using namespace vxDummyClass;

namespace workspace {

namespace {

// Long values (a colour scale's items) are cut for the list they are shown in.
constexpr std::size_t ShownValueLength = 60;

// The property's data is listed as rows and the non-empty row texts are joined with ", ". Once the
// text passes 60 characters it is cut to 60 and "..." is appended.
std::string valueTextOf(WrittenClassBase &data)
{
    exchange::MaterialRows rows(data);
    std::string text;
    for (std::size_t i = 0; i < rows.rows().size(); ++i) {
        const std::string value = rows.valueText(int(i));
        if (value.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += value;
        if (text.size() > ShownValueLength) {
            return text.substr(0, ShownValueLength) + "...";
        }
    }
    return text;
}

} // namespace

void PropertyScan::setFolders(const QStringList &folders)
{
    // The cache is dropped only when the folder list actually differs, so the next refresh rereads
    // every file.
    if (folders != m_folders) {
        m_folders = folders;
        m_files.clear();
    }
}

std::vector<PropertyScan::Seen> PropertyScan::scanFile(const QString &path, QString *error)
{
    std::vector<Seen> seen;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, error);
    // The open reports its own error through `error`, and the file contributes nothing.
    if (!document) {
        return seen;
    }
    try {
        for (const ModelList &list : ModelList::allIn(document->file())) {
            if (list.kind != ModelList::Kind::Properties) {
                continue;
            }
            const bCAccessorPropertyObject &object = *list.propertyObject();
            for (const auto &property : object.Properties) {
                Seen one;
                one.className = object.ClassName.Value.str();
                one.name = property->Name.Value.str();
                one.type = property->Type.Value.str();
                vxOutFileStream out;
                out.openMemory("property", 4096);
                // Each property is serialised whole; these bytes identify its value when tallying
                // and are what make reads back later.
                property->write(out);
                one.bytes = out.memoryBytes();
                if (property->Data) {
                    one.valueText = valueTextOf(*property->Data);
                }
                seen.push_back(std::move(one));
            }
        }
    } catch (const std::exception &failure) {
        if (error != nullptr) {
            *error = QString::fromLocal8Bit(failure.what());
        }
        // A failure partway drops what was already collected, so a file is either scanned whole or
        // not at all.
        return {};
    }
    return seen;
}

void PropertyScan::refresh()
{
    m_filesRead = 0;
    m_problems.clear();
    // The cache is rebuilt from the files found now, so files that are gone drop out. `m_problems`
    // lists only files read this time, because cached files are not read again.
    std::map<QString, FileFacts> kept;
    for (const QString &path : materialsBelow(m_folders)) {
        const QFileInfo info(path);
        FileFacts facts;
        facts.size = info.size();
        facts.modified = info.lastModified();
        auto cached = m_files.find(path);
        // A file counts as unchanged when both its size and its modification time match the cached
        // entry.
        if (cached != m_files.end() && cached->second.size == facts.size &&
            cached->second.modified == facts.modified) {
            kept.emplace(path, std::move(cached->second));
            continue;
        }
        QString error;
        facts.seen = scanFile(path, &error);
        ++m_filesRead;
        if (!error.isEmpty()) {
            m_problems.append(path + QStringLiteral(": ") + error);
        }
        kept.emplace(path, std::move(facts));
    }
    m_files = std::move(kept);
}

std::vector<ScannedProperty> PropertyScan::propertiesOf(const std::string &className) const
{
    struct Tally
    {
        std::string type;
        std::size_t carriers = 0;
        // Per value: how often, and one text for it.
        std::map<std::string, std::pair<std::size_t, std::string>> values;
    };
    std::map<std::string, Tally> tallies;
    for (const auto &[path, facts] : m_files) {
        for (const Seen &seen : facts.seen) {
            if (seen.className != className) {
                continue;
            }
            // One tally per property name. The type kept is the first one seen, and each
            // occurrence counts as one carrier.
            Tally &tally = tallies[seen.name];
            if (tally.type.empty()) {
                tally.type = seen.type;
            }
            ++tally.carriers;
            auto &value = tally.values[seen.bytes];
            // Values are grouped by their exact bytes, and the text of the first occurrence stands
            // for all of them.
            if (value.first++ == 0) {
                value.second = seen.valueText;
            }
        }
    }
    std::vector<ScannedProperty> found;
    for (const auto &[name, tally] : tallies) {
        ScannedProperty property;
        property.name = name;
        property.type = tally.type;
        property.carriers = tally.carriers;
        // Ties go to the first value in byte order, so the choice does not depend on the walk.
        for (const auto &[bytes, value] : tally.values) {
            // A strict comparison keeps the earliest value in map order on a tie.
            if (value.first > property.commonCount) {
                property.commonCount = value.first;
                property.commonBytes = bytes;
                property.commonValue = value.second;
            }
        }
        found.push_back(std::move(property));
    }
    // The stable sort keeps the map's name order among properties with the same carrier count; for
    // example, two names each carried 5 times stay in alphabetical order.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.carriers > b.carriers;
    });
    return found;
}

std::unique_ptr<bCAccessorProperty> PropertyScan::make(const ScannedProperty &scanned)
{
    try {
        vxInFileStream in;
        in.openMemory("property", scanned.commonBytes, 4096);
        auto property = std::make_unique<bCAccessorProperty>();
        // Reads the stored bytes back into a fresh property; any read failure is caught and yields
        // null.
        property->read(in);
        return property;
    } catch (const std::exception &) {
        return nullptr;
    }
}

} // namespace workspace
