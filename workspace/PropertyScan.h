// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vxDummyClass {
class bCAccessorProperty;
}

namespace workspace {

// A property that objects of one class carry in the scanned materials.
struct ScannedProperty
{
    std::string name;
    std::string type;
    // How many objects of the class carry it, and how many of those the most common value.
    std::size_t carriers = 0;
    std::size_t commonCount = 0;
    // The most common value as get prints it (the rows below the property, joined by ", ").
    std::string commonValue;
    // The whole property with that value, as written in the file.
    std::string commonBytes;
};

// The properties the objects of each class carry in the materials below some folders (the
// data folders), for Add property. One walk reads every material once; later refreshes read
// again only the files whose size or time changed, and forget the files that went.
class PropertyScan
{
public:
    void setFolders(const QStringList &folders);
    const QStringList &folders() const { return m_folders; }

    // Walks the folders and reads what changed since the last refresh.
    void refresh();
    // Files read by the last refresh (the rest came from the cache).
    int filesReadLastTime() const { return m_filesRead; }
    // Files that could not be read, with the reason, as "PATH: REASON".
    const QStringList &problems() const { return m_problems; }

    // What objects of `className` carry, most carried first, then by name.
    std::vector<ScannedProperty> propertiesOf(const std::string &className) const;
    // A new property as `scanned` holds it (its most common value); null when the bytes do
    // not read back.
    static std::unique_ptr<vxDummyClass::bCAccessorProperty> make(const ScannedProperty &scanned);

private:
    struct Seen
    {
        std::string className;
        std::string name;
        std::string type;
        std::string bytes;
        std::string valueText;
    };
    struct FileFacts
    {
        qint64 size = -1;
        QDateTime modified;
        std::vector<Seen> seen;
    };
    static std::vector<Seen> scanFile(const QString &path, QString *error);

    QStringList m_folders;
    std::map<QString, FileFacts> m_files;
    QStringList m_problems;
    int m_filesRead = 0;
};

} // namespace workspace
