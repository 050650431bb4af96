#include "CObject.h"

const CRuntimeClass CObject::classCObject = {"CObject", NONSTORABLE_SCHEMA, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&)
{ }

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

bool CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_nSchema != NONSTORABLE_SCHEMA;
}
