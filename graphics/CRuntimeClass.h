// The run-time class record of a class derived from CObject: its name, schema number, factory
// and base class. Records of storable classes are entered in one registry at start-up
// (RegisterStorableClasses); the archive finds a stored class by its exact name there.
#pragma once

#include "platform/WinTypes.h"

#include <string_view>
#include <vector>

class CObject;

// Bit 31 of a schema: the class reads older schemas itself (it asks CArchive::GetObjectSchema).
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;
// Schema of a class that has a run-time class record but cannot be stored.
constexpr UINT NONSTORABLE_SCHEMA = 0xFFFFu;

struct CRuntimeClass {
    const char* m_lpszClassName;
    UINT m_nSchema;                    // schema number, bit 31 = versionable
    CObject* (*m_pfnCreateObject)();   // null for classes that cannot be created by name
    const CRuntimeClass* m_pBaseClass; // null for CObject

    // A new empty object of the class; null when the class has no factory.
    CObject* CreateObject() const;
    // True when this class is `base` or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The schema number without the versionable bit.
    UINT GetSchemaNumber() const { return m_nSchema & ~VERSIONABLE_SCHEMA; }
    bool IsVersionable() const { return (m_nSchema & VERSIONABLE_SCHEMA) != 0; }

    // The registry of storable classes. Register is idempotent; it answers false when another
    // record of the same name is already registered (the first one stays).
    static bool Register(const CRuntimeClass* cls);
    static const CRuntimeClass* FromName(std::string_view name);
    static std::vector<const CRuntimeClass*> RegisteredClasses();
};
