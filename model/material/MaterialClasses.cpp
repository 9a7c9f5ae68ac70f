#include "MaterialClasses.h"

vxDummyClass::WrittenClassBase *createMaterialClass(const std::string &)
{
    return nullptr;
}
