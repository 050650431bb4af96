// Root of the classes that carry a run-time class record: dynamic creation by class name,
// IsKindOf, and storing through CArchive (Serialize).
//
// A class declares its record with one of the QUORVI_DECLARE_* macros in its body and defines it
// with the matching QUORVI_IMPLEMENT_* macro in its .cpp file:
//   DYNAMIC   class record only (not creatable, not storable);
//   DYNCREATE creatable by name, not storable;
//   SERIAL    creatable and storable with the given schema (VERSIONABLE_SCHEMA | n for classes
//             that read older schemas themselves).
// Storable classes are also entered in the registry by their library's registration function
// (see StorableClasses.h). The short names DECLARE_SERIAL, IMPLEMENT_SERIAL, RUNTIME_CLASS ...
// are the same macros.
#pragma once

#include "CRuntimeClass.h"

class CArchive;

class CObject {
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Writes or reads the object's own data (ar.IsStoring() tells which). The base does nothing.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;
    bool IsSerializable() const;

    static const CRuntimeClass classCObject;
    // The record of the class itself (each declared class has its own; templates use it).
    static const CRuntimeClass* ThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define QUORVI_RUNTIME_CLASS(cls) (&cls::class##cls)

#define QUORVI_DECLARE_DYNAMIC(cls)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##cls;                                                         \
    static const CRuntimeClass* ThisClass()                                                        \
    {                                                                                              \
        return &class##cls;                                                                        \
    }                                                                                              \
    const CRuntimeClass* GetRuntimeClass() const override;

#define QUORVI_DECLARE_DYNCREATE(cls)                                                              \
    QUORVI_DECLARE_DYNAMIC(cls)                                                                    \
    static CObject* CreateObject();

#define QUORVI_DECLARE_SERIAL(cls) QUORVI_DECLARE_DYNCREATE(cls)

#define QUORVI_IMPLEMENT_RUNTIMECLASS_(cls, base, schema, factory)                                 \
    const CRuntimeClass cls::class##cls = {#cls, schema, factory, QUORVI_RUNTIME_CLASS(base)};     \
    const CRuntimeClass* cls::GetRuntimeClass() const                                              \
    {                                                                                              \
        return QUORVI_RUNTIME_CLASS(cls);                                                          \
    }

#define QUORVI_IMPLEMENT_DYNAMIC(cls, base)                                                        \
    QUORVI_IMPLEMENT_RUNTIMECLASS_(cls, base, NONSTORABLE_SCHEMA, nullptr)

#define QUORVI_IMPLEMENT_DYNCREATE(cls, base)                                                      \
    CObject* cls::CreateObject()                                                                   \
    {                                                                                              \
        return new cls;                                                                            \
    }                                                                                              \
    QUORVI_IMPLEMENT_RUNTIMECLASS_(cls, base, NONSTORABLE_SCHEMA, cls::CreateObject)

#define QUORVI_IMPLEMENT_SERIAL(cls, base, schema)                                                 \
    CObject* cls::CreateObject()                                                                   \
    {                                                                                              \
        return new cls;                                                                            \
    }                                                                                              \
    QUORVI_IMPLEMENT_RUNTIMECLASS_(cls, base, schema, cls::CreateObject)

#ifndef RUNTIME_CLASS
#define RUNTIME_CLASS(cls) QUORVI_RUNTIME_CLASS(cls)
#define DECLARE_DYNAMIC(cls) QUORVI_DECLARE_DYNAMIC(cls)
#define DECLARE_DYNCREATE(cls) QUORVI_DECLARE_DYNCREATE(cls)
#define DECLARE_SERIAL(cls) QUORVI_DECLARE_SERIAL(cls)
#define IMPLEMENT_DYNAMIC(cls, base) QUORVI_IMPLEMENT_DYNAMIC(cls, base)
#define IMPLEMENT_DYNCREATE(cls, base) QUORVI_IMPLEMENT_DYNCREATE(cls, base)
#define IMPLEMENT_SERIAL(cls, base, schema) QUORVI_IMPLEMENT_SERIAL(cls, base, schema)
#endif

// Checked down-cast by class record: null when p is null or not of class T.
template <class T>
T* DynamicDowncast(CObject* p)
{
    return (p && p->IsKindOf(T::ThisClass())) ? static_cast<T*>(p) : nullptr;
}
