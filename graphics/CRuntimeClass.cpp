#include "CRuntimeClass.h"

#include "CObject.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

Registry& TheRegistry()
{
    static Registry r;
    return r;
}

} // namespace

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (!base)
        return false;
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base)
            return true;
    }
    return false;
}

bool CRuntimeClass::Register(const CRuntimeClass* cls)
{
    if (!cls || !cls->m_lpszClassName)
        return false;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto [it, inserted] = r.byName.emplace(cls->m_lpszClassName, cls);
    return inserted || it->second == cls;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const CRuntimeClass*> CRuntimeClass::RegisteredClasses()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<const CRuntimeClass*> out;
    for (const auto& [name, cls] : r.byName)
        out.push_back(cls);
    return out;
}
