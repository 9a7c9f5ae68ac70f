// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings of a shader element read by property name, with a fallback for each that is
// missing, of another type or not a finite number. Shared by the shader code and the
// swatches, so that both read a setting alike.

#include "EnumValue.h"
#include "ValueClasses.h"
#include "bCAccessorPropertyObject.h"
#include "bTPropertyContainer.h"

#include <QString>

#include <cmath>
#include <cstdint>

namespace vxDummyClass {

// The settings of an element, looked up by property name.
class ElementSettings
{
public:
    explicit ElementSettings(bCAccessorPropertyObject *object) : m_object(object) {}

    WrittenClassBase *find(const char *name) const
    {
        if (!m_object) {
            return nullptr;
        }
        for (const auto &ownedProperty : m_object->Properties) {
            bCAccessorProperty &property = *ownedProperty;
            if (property.Name.Value == name) {
                return property.Data.get();
            }
        }
        return nullptr;
    }
    float real(const char *name, float fallback) const
    {
        if (auto *value = dynamic_cast<GEFloat *>(find(name))) {
            return std::isfinite(value->Value) ? value->Value : fallback;
        }
        return fallback;
    }
    bool flag(const char *name, bool fallback) const
    {
        if (auto *value = dynamic_cast<GEBool *>(find(name))) {
            return value->Value;
        }
        return fallback;
    }
    int byte(const char *name, int fallback) const
    {
        if (auto *value = dynamic_cast<GEChar *>(find(name))) {
            return value->Value;
        }
        return fallback;
    }
    bool vector(const char *name, float *x, float *y) const
    {
        if (auto *value = dynamic_cast<bCVector2 *>(find(name))) {
            *x = std::isfinite(value->X) ? value->X : 0;
            *y = std::isfinite(value->Y) ? value->Y : 0;
            return true;
        }
        return false;
    }
    std::uint32_t enumeration(const char *name, std::uint32_t fallback) const
    {
        if (auto *container = dynamic_cast<bTPropertyContainer *>(find(name))) {
            if (auto *value = dynamic_cast<EnumValue *>(container->Value.get())) {
                return value->Value;
            }
        }
        return fallback;
    }
    QString text(const char *name) const
    {
        if (auto *value = dynamic_cast<bCString *>(find(name))) {
            return QString::fromStdString(value->Value);
        }
        return QString();
    }
    bCFloatColor *color(const char *name) const { return dynamic_cast<bCFloatColor *>(find(name)); }
    // The first colour among the properties, whatever its name.
    bCFloatColor *firstColor() const
    {
        if (!m_object) {
            return nullptr;
        }
        for (const auto &ownedProperty : m_object->Properties) {
            bCAccessorProperty &property = *ownedProperty;
            if (auto *color = dynamic_cast<bCFloatColor *>(property.Data.get())) {
                return color;
            }
        }
        return nullptr;
    }

private:
    bCAccessorPropertyObject *m_object;
};

} // namespace vxDummyClass
