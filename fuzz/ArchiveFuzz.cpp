// Loading through the archive from arbitrary bytes: every input must end either normally or in
// one of the archive's errors, never in a crash, a hang or an absurd allocation.
#include "graphics/CArchive.h"
#include "graphics/CFileException.h"
#include "graphics/CMemoryException.h"
#include "graphics/CNotSupportedException.h"
#include "graphics/DrawStyles.h"
#include "graphics/Geometry.h"
#include "graphics/StorableClasses.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace {

// Every fuzz object, so that all of them can be deleted after each input whatever refers to what.
std::set<CObject*>& Live()
{
    static std::set<CObject*> live;
    return live;
}

// Objects of the library's own registered classes (they hold no references to other objects).
std::set<CObject*>& Others()
{
    static std::set<CObject*> others;
    return others;
}

CObject* Keep(CObject* obj)
{
    if (obj && !Live().count(obj))
        Others().insert(obj);
    return obj;
}

// A versionable record holding a string, a point and a list of other objects (any class).
class CFuzzNode : public CObject {
    DECLARE_SERIAL(CFuzzNode)
public:
    CFuzzNode() { Live().insert(this); }
    ~CFuzzNode() override { Live().erase(this); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        UINT schema = ar.GetObjectSchema();
        ar.SetObjectSchema(schema);
        ar >> text;
        if (schema >= 3)
            ReadPoint(ar, point);
        DWORD n = ar.ReadCount();
        for (DWORD i = 0; i < n; ++i)
            children.push_back(Keep(ar.ReadObject()));
    }
    std::string text;
    DPoint point;
    std::vector<CObject*> children; // not owned
};
IMPLEMENT_SERIAL(CFuzzNode, CObject, VERSIONABLE_SCHEMA | 5)

// A non-versionable record with the three style records.
class CFuzzStyles : public CObject {
    DECLARE_SERIAL(CFuzzStyles)
public:
    CFuzzStyles() { Live().insert(this); }
    ~CFuzzStyles() override { Live().erase(this); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        ReadLineStyle(ar, line);
        ReadArrowStyle(ar, arrow);
        ReadPaintStyle(ar, paint);
        ValidateStyles(&line, &paint);
        Keep(ar.ReadObject(RUNTIME_CLASS(CFuzzNode)));
    }
    LineStyle line;
    ArrowStyle arrow;
    PaintStyle paint;
};
IMPLEMENT_SERIAL(CFuzzStyles, CObject, 2)

void ReadOne(CArchive& ar, BYTE op)
{
    switch (op % 10) {
    case 0: ar.ReadString(); break;
    case 1: ar.ReadCount(); break;
    case 2: Keep(ar.ReadObject()); break;
    case 3: Keep(ar.ReadObject(RUNTIME_CLASS(CFuzzNode))); break;
    case 4: ar.ReadClass(); break;
    case 5: {
        PaintStyle p;
        if (op & 0x10)
            ReadPaintStyleOld(ar, p);
        else
            ReadPaintStyleRaw(ar, p);
        break;
    }
    case 6: {
        std::vector<std::string> list;
        ar.ReadStringList(list);
        break;
    }
    case 7: {
        BYTE buf[300];
        ar.Read(buf, UINT(op) + 20);
        break;
    }
    case 8: {
        DRect r;
        ReadRect(ar, r);
        DPoint poly[4];
        RectToRotatedPolygon(r.left, r, poly);
        ScaleRectForRotation(r, r.top, r);
        break;
    }
    case 9: {
        std::vector<CObject*> list;
        try {
            ar.ReadObjectList<CObject>(list);
        } catch (...) {
            for (CObject* o : list)
                Keep(o);
            throw;
        }
        for (CObject* o : list)
            Keep(o);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool registered = [] {
        RegisterGraphicsClasses();
        CRuntimeClass::Register(RUNTIME_CLASS(CFuzzNode));
        CRuntimeClass::Register(RUNTIME_CLASS(CFuzzStyles));
        return true;
    }();
    (void)registered;

    try {
        CArchive ar(data, size, CArchive::kMinBufferSize);
        for (int steps = 0; steps < 64; ++steps) {
            BYTE op = 0;
            ar >> op;
            ReadOne(ar, op);
        }
    } catch (const CException&) {
    }
    for (CObject* o : Others())
        delete o;
    Others().clear();
    while (!Live().empty())
        delete *Live().begin();
    return 0;
}
