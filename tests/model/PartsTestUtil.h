// Helpers of the part and page tests: little-endian byte building, archives over byte arrays,
// and small part classes.
#pragma once

#include "model/CTxRectParts.h"

#include "graphics/CArchive.h"

#include <QByteArray>
#include <cstring>
#include <memory>

namespace partstest {

// Appends little-endian values.
class Bytes {
public:
    Bytes& Word(WORD v) { return Raw(&v, 2); }
    Bytes& Dword(DWORD v) { return Raw(&v, 4); }
    Bytes& Int(int v) { return Raw(&v, 4); }
    Bytes& Double(double v) { return Raw(&v, 8); }
    Bytes& Point(double x, double y) { return Double(x).Double(y); }
    Bytes& Append(const QByteArray& b)
    {
        m_data += b;
        return *this;
    }
    // A new object of a class not yet written: tag, class record (schema, name), then the data.
    Bytes& NewObject(const char* className, WORD schema)
    {
        Word(0xFFFF).Word(schema).Word(WORD(std::strlen(className)));
        m_data += QByteArray(className);
        return *this;
    }
    const QByteArray& Data() const { return m_data; }

private:
    Bytes& Raw(const void* p, int n)
    {
        m_data.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray m_data;
};

// A document for reading: the file version and (optionally) parts hidden by the layers.
template <class Base>
class TestDocumentT : public Base {
public:
    int version = CArchive::kCurrentFileVersion;
    std::vector<const CTxParts*> hidden;
    int GetFileVersion() const override { return version; }
    int IsPartsVisible(CTxEditSite*, CTxParts* part) override
    {
        return std::find(hidden.begin(), hidden.end(), part) == hidden.end() ? 1 : 0;
    }
};

// Writes one object into bytes.
inline QByteArray StoreObject(const CObject* obj)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(obj);
    ar.Close();
    return out;
}

// Reads one object from bytes, with an optional document.
inline std::unique_ptr<CObject> LoadObject(const QByteArray& bytes,
                                           CArchiveDocument* document = nullptr)
{
    QByteArray copy = bytes;
    CArchive ar(&copy, CArchive::load);
    ar.m_pDocument = document;
    return std::unique_ptr<CObject>(ar.ReadObject());
}

inline DRect RectOf(const CTxRectParts& p)
{
    return p.GetRect();
}

} // namespace partstest
