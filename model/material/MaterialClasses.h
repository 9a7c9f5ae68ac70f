#pragma once

#include "WrittenClassBase.h"

#include <string>

// A new, unread object for a class name of the material families (resource, shaders,
// proxies, color sources, texture-coordinate sources), or null for any other name.
vxDummyClass::WrittenClassBase *createMaterialClass(const std::string &name);
