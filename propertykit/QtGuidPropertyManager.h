// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qtpropertymanager.h"

// GUID text rows. Differs from the string manager only by its class name, which
// the line-edit factory and the linker use to tell GUID rows apart.
class QtGuidPropertyManager : public QtStringPropertyManager
{
    Q_OBJECT
public:
    explicit QtGuidPropertyManager(QObject *parent = nullptr);
    ~QtGuidPropertyManager() override;
};
