#include "ArchiveTestUtil.h"

#include "graphics/CArchiveDocument.h"
#include "graphics/CFileException.h"
#include "graphics/CMemoryException.h"
#include "graphics/CNotSupportedException.h"
#include "platform/Cp932.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <list>
#include <vector>

namespace {

// A versionable record (schema 5) with a value and a reference to another node (possibly
// itself); it remembers the schema it was read with.
class CArcNode : public CObject {
    DECLARE_SERIAL(CArcNode)
public:
    ~CArcNode() override { ++s_destroyed; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << value;
            ar << next;
        } else {
            readSchema = ar.GetObjectSchema();
            ar.SetObjectSchema(readSchema); // leave it for a derived class, as bases do
            ar >> value;
            ar >> next;
        }
    }
    int value = 0;
    CArcNode* next = nullptr;
    UINT readSchema = 0;
    static inline int s_destroyed = 0;
};
IMPLEMENT_SERIAL(CArcNode, CObject, VERSIONABLE_SCHEMA | 5)

class CArcDerived : public CArcNode {
    DECLARE_SERIAL(CArcDerived)
public:
    void Serialize(CArchive& ar) override
    {
        CArcNode::Serialize(ar);
        if (ar.IsLoading())
            derivedSchema = ar.GetObjectSchema();
    }
    UINT derivedSchema = 0;
};
IMPLEMENT_SERIAL(CArcDerived, CArcNode, VERSIONABLE_SCHEMA | 5)

// A non-versionable record (schema 1) without data.
class CArcLeaf : public CObject {
    DECLARE_SERIAL(CArcLeaf)
};
IMPLEMENT_SERIAL(CArcLeaf, CObject, 1)

// Creatable but not storable.
class CArcPlain : public CObject {
    DECLARE_DYNCREATE(CArcPlain)
};
IMPLEMENT_DYNCREATE(CArcPlain, CObject)

class CArcVersionDoc : public CArchiveDocument {
public:
    int GetFileVersion() const override { return 0x400; }
};

class CArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRuntimeClass::Register(RUNTIME_CLASS(CArcNode));
        CRuntimeClass::Register(RUNTIME_CLASS(CArcDerived));
        CRuntimeClass::Register(RUNTIME_CLASS(CArcLeaf));
        CRuntimeClass::Register(RUNTIME_CLASS(CArcPlain));
        CArcNode::s_destroyed = 0;
    }
};

// The class record of CArcNode as stored: tag FFFF, schema 5, name length 8, "CArcNode".
const std::string kNodeRecord = "FFFF 0500 0800 434172634e6f6465";

} // namespace

TEST_F(CArchiveTest, FixedWidthValuesAreLittleEndianBackToBack)
{
    const QByteArray bytes = Stored([](CArchive& ar) {
        ar << BYTE(0x12) << WORD(0x3456) << short(-2) << int(-1) << DWORD(0x89ABCDEF) << 1.5f
           << -2.0 << 'A' << TRUE;
    });
    EXPECT_EQ(bytes, Hex("12 5634 FEFF FFFFFFFF EFCDAB89 0000C03F 00000000000000C0 41 01000000"));

    Loaded(bytes, [](CArchive& ar) {
        BYTE b;
        WORD w;
        short s;
        int i;
        DWORD d;
        float f;
        double x;
        char c;
        BOOL flag;
        ar >> b >> w >> s >> i >> d >> f >> x >> c >> flag;
        EXPECT_EQ(b, 0x12);
        EXPECT_EQ(w, 0x3456);
        EXPECT_EQ(s, -2);
        EXPECT_EQ(i, -1);
        EXPECT_EQ(d, 0x89ABCDEFu);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(x, -2.0);
        EXPECT_EQ(c, 'A');
        EXPECT_EQ(flag, TRUE);
    });
}

TEST_F(CArchiveTest, StringLengthPrefixes)
{
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    const Case cases[] = {
        {0, "00"},
        {254, "FE"},
        {255, "FF FF00"},
        {0xFFFD, "FF FDFF"},
        {0xFFFE, "FF FFFF FEFF0000"},
        {0x10000, "FF FFFF 00000100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        if (!text.empty())
            text.back() = 'y';
        const QByteArray bytes = Stored([&](CArchive& ar) { ar << text; });
        const QByteArray prefix = Hex(c.prefix);
        ASSERT_EQ(bytes.size(), prefix.size() + qsizetype(c.length));
        EXPECT_EQ(bytes.left(prefix.size()), prefix);
        Loaded(bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadString(), text); });
    }
}

TEST_F(CArchiveTest, WideStringsAreConvertedToCodePage932)
{
    const std::string text = cp932::FromUtf8("日本語");
    // Short prefix form, and the WORD form of the length behind the wide marker.
    for (const std::string& prefix : {std::string("FF FEFF 03"), std::string("FF FEFF FF 0300")}) {
        SCOPED_TRACE(prefix);
        const QByteArray bytes = Hex(prefix + "E5652C679E8A" + "01");
        Loaded(bytes, [&](CArchive& ar) {
            EXPECT_EQ(ar.ReadString(), text);
            BYTE after = 0;
            ar >> after; // the string ends where its characters end
            EXPECT_EQ(after, 1);
        });
    }
    // A wide marker inside a wide prefix is malformed.
    EXPECT_EQ(ArchiveCause(Hex("FF FEFF FF FEFF 01"), [](CArchive& ar) { ar.ReadString(); }),
              CArchiveException::genericError);
}

TEST_F(CArchiveTest, Counts)
{
    struct Case {
        DWORD count;
        std::string bytes;
    };
    const Case cases[] = {
        {0, "0000"},
        {0xFFFE, "FEFF"},
        {0xFFFF, "FFFF FFFF0000"},
        {0x12345, "FFFF 45230100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QByteArray bytes = Stored([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, Hex(c.bytes));
        // Reading a count needs that many bytes to follow.
        QByteArray withElements = bytes + QByteArray(qsizetype(c.count), '\0');
        Loaded(withElements, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

TEST_F(CArchiveTest, LengthsAndCountsBeyondTheStreamAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(CArchive&)> read;
    };
    const Case cases[] = {
        {"count", "FFFF FFFFFF7F 0000", [](CArchive& ar) { ar.ReadCount(); }},
        {"string", "FF FFFF FFFFFFFF 41", [](CArchive& ar) { ar.ReadString(); }},
        {"wide string", "FF FEFF FF FFFF FFFFFF7F 4100", [](CArchive& ar) { ar.ReadString(); }},
        {"string list", "0500 01 41",
         [](CArchive& ar) {
             std::vector<std::string> list;
             ar.ReadStringList(list);
         }},
        {"truncated double", "000000000000",
         [](CArchive& ar) {
             double d;
             ar >> d;
         }},
        {"truncated string", "05 414243", [](CArchive& ar) { ar.ReadString(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArchiveCause(Hex(c.bytes), c.read), CArchiveException::endOfFile);
    }
}

TEST_F(CArchiveTest, SameObjectTwiceIsWrittenOnceThenByIndex)
{
    CArcNode node;
    node.value = 7;
    const QByteArray bytes = Stored([&](CArchive& ar) {
        ar << &node;
        ar << &node;
        ar.WriteObject(nullptr);
    });
    // Class index 1, object index 2; its data: value 7, null reference. Then index 2, then null.
    EXPECT_EQ(bytes, Hex(kNodeRecord + "07000000 0000" + "0200" + "0000"));

    Loaded(bytes, [](CArchive& ar) {
        CArcNode* a = nullptr;
        CArcNode* b = nullptr;
        ar >> a >> b;
        EXPECT_EQ(ar.ReadObject(), nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a->value, 7);
        EXPECT_EQ(a->readSchema, 5u);
        delete a;
    });
}

TEST_F(CArchiveTest, TwoObjectsOfOneClassAndReferencesInsideTheirOwnData)
{
    CArcNode first, second;
    first.value = 1;
    first.next = &first; // refers to itself from inside its own data
    second.value = 2;
    second.next = &first;
    const QByteArray bytes = Stored([&](CArchive& ar) { ar << &first << &second; });
    EXPECT_EQ(bytes, Hex(kNodeRecord + "01000000 0200" + "0180 02000000 0200"));

    Loaded(bytes, [](CArchive& ar) {
        CArcNode* a = nullptr;
        CArcNode* b = nullptr;
        ar >> a >> b;
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->next, a);
        EXPECT_EQ(b->next, a);
        EXPECT_EQ(b->value, 2);
        delete a;
        delete b;
    });
}

TEST_F(CArchiveTest, OldSchemaOfAVersionableClassIsHandedToTheObject)
{
    // The same record written when the class had schema 4.
    const QByteArray bytes =
        Hex("FFFF 0400 0800 434172634e6f6465 09000000 0000" + std::string("0180 0A000000 0000"));
    Loaded(bytes, [](CArchive& ar) {
        CObject* a = ar.ReadObject(RUNTIME_CLASS(CArcNode));
        CObject* b = ar.ReadObject(RUNTIME_CLASS(CArcNode));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(static_cast<CArcNode*>(a)->readSchema, 4u);
        EXPECT_EQ(static_cast<CArcNode*>(b)->readSchema, 4u); // remembered for the archive
        EXPECT_EQ(ar.GetObjectSchema(), CArchive::kNoSchema); // restored after each object
        delete a;
        delete b;
    });
}

TEST_F(CArchiveTest, SchemaIsReadOnceAndCanBeHandedOnToTheDerivedClass)
{
    CArcDerived d;
    d.value = 3;
    const QByteArray bytes = Stored([&](CArchive& ar) { ar << &d; });
    Loaded(bytes, [](CArchive& ar) {
        CArcNode* n = nullptr;
        ar >> n; // a derived object satisfies the base class
        auto* got = DynamicDowncast<CArcDerived>(n);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->readSchema, 5u);
        EXPECT_EQ(got->derivedSchema, 5u);
        delete n;
    });
    Loaded(bytes, [](CArchive& ar) {
        ar.SetObjectSchema(9);
        EXPECT_EQ(ar.GetObjectSchema(), 9u);
        EXPECT_EQ(ar.GetObjectSchema(), CArchive::kNoSchema); // a second call
    });
}

TEST_F(CArchiveTest, BadTagsAndClassesRaiseTheirCauses)
{
    const auto readNode = [](CArchive& ar) {
        CObject* o = ar.ReadObject(RUNTIME_CLASS(CArcNode));
        delete o;
    };
    const auto readAny = [](CArchive& ar) {
        CObject* o = ar.ReadObject();
        delete o;
    };
    const auto readTwo = [](CArchive& ar) {
        CObject* a = ar.ReadObject();
        CObject* b = nullptr;
        try {
            b = ar.ReadObject();
        } catch (...) {
            delete a;
            throw;
        }
        if (b != a)
            delete b;
        delete a;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(CArchive&)> read;
        int cause;
    };
    const std::string leaf = "FFFF 0100 0800 434172634c656166"; // CArcLeaf, schema 1
    const Case cases[] = {
        {"unknown class", "FFFF 0100 0500 4358797a7a", readAny, CArchiveException::badClass},
        {"name of 64 bytes", "FFFF 0100 4000" + std::string(128, '4'), readAny,
         CArchiveException::badClass},
        {"not the required class", leaf, readNode, CArchiveException::badClass},
        {"back reference not of the required class", leaf + "0200",
         [](CArchive& ar) {
             CObject* a = ar.ReadObject();
             try {
                 ar.ReadObject(RUNTIME_CLASS(CArcNode));
             } catch (...) {
                 delete a;
                 throw;
             }
             delete a;
         },
         CArchiveException::badClass},
        {"schema of a non-versionable class", "FFFF 0200 0800 434172634c656166", readAny,
         CArchiveException::badSchema},
        {"class index 0", "0080", readAny, CArchiveException::badIndex},
        {"class index beyond the last", leaf + "0580", readTwo, CArchiveException::badIndex},
        {"object where a class was expected", leaf + "0280", readTwo, CArchiveException::badIndex},
        {"back reference beyond the last", "0100", readAny, CArchiveException::badIndex},
        {"back reference to a class", leaf + "0100", readTwo, CArchiveException::badIndex},
        {"large back reference beyond the last", "FF7F 00000100", readAny,
         CArchiveException::badIndex},
        {"truncated class record", "FFFF 0500 0800 434172", readAny, CArchiveException::endOfFile},
        {"truncated object data", kNodeRecord + "0700", readAny, CArchiveException::endOfFile},
        {"class read where an object is", "0000", [](CArchive& ar) { ar.ReadClass(); },
         CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArchiveCause(Hex(c.bytes), c.read), c.cause);
    }
}

TEST_F(CArchiveTest, AFailedObjectIsDeletedBeforeTheErrorGoesOn)
{
    // A node whose reference is truncated: the new node is deleted.
    EXPECT_EQ(ArchiveCause(Hex(kNodeRecord + "07000000 01"), [](CArchive& ar) { ar.ReadObject(); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(CArcNode::s_destroyed, 1);
}

TEST_F(CArchiveTest, LargeIndicesUseTheEscape)
{
    // Reading: class 1, object 2, then a new object of class 1 by escape (index 3) and a back
    // reference to it by escape.
    const QByteArray bytes =
        Hex(kNodeRecord + "01000000 0000" + "FF7F 01000080 02000000 0000" + "FF7F 03000000");
    Loaded(bytes, [](CArchive& ar) {
        CObject* a = ar.ReadObject();
        CObject* b = ar.ReadObject();
        CObject* c = ar.ReadObject();
        EXPECT_EQ(static_cast<CArcNode*>(b)->value, 2);
        EXPECT_EQ(c, b);
        delete a;
        delete b;
    });

    // Writing: class index 1 and objects 2..0x7FFE fit the WORD form; index 0x7FFF (a class
    // here) and beyond take the escape.
    std::vector<CArcLeaf> leaves(0x7FFD);
    const QByteArray stored = Stored([&](CArchive& ar) {
        for (const CArcLeaf& l : leaves)
            ar << &l;
        ar << &leaves[0x7FFC]; // back reference 0x7FFE
        CArcNode n, n2;
        ar << &n;  // new class, index 0x7FFF; object 0x8000
        ar << &n;  // back reference 0x8000
        ar << &n2; // class index 0x7FFF
    });
    const QByteArray tail = Hex("FE7F" + kNodeRecord + "00000000 0000" + "FF7F 00800000" +
                                "FF7F FF7F0080 00000000 0000");
    EXPECT_EQ(stored.right(tail.size()), tail);
    Loaded(stored, [](CArchive& ar) {
        std::vector<CObject*> got;
        for (int i = 0; i < 0x7FFD + 4; ++i)
            got.push_back(ar.ReadObject());
        EXPECT_EQ(got[0x7FFD], got[0x7FFC]);
        EXPECT_EQ(got[0x7FFF], got[0x7FFE]);
        EXPECT_TRUE(got[0x7FFE]->IsKindOf(RUNTIME_CLASS(CArcNode)));
        EXPECT_TRUE(got[0x8000]->IsKindOf(RUNTIME_CLASS(CArcNode)));
        EXPECT_NE(got[0x8000], got[0x7FFE]);
        for (int i = 0; i < 0x7FFD; ++i)
            delete got[std::size_t(i)];
        delete got[0x7FFE];
        delete got[0x8000];
    });
}

TEST_F(CArchiveTest, ClassesThatCannotBeStored)
{
    CArcPlain plain;
    EXPECT_THROW(Stored([&](CArchive& ar) { ar << &plain; }), CNotSupportedException);
    EXPECT_THROW(
        Loaded(Hex("FFFF FFFF 0900 43417263506c61696e"), [](CArchive& ar) { ar.ReadObject(); }),
        CNotSupportedException);
}

TEST_F(CArchiveTest, ClassTagsWithoutObjects)
{
    const QByteArray bytes = Stored([](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CArcNode));
        ar.WriteClass(RUNTIME_CLASS(CArcNode));
    });
    EXPECT_EQ(bytes, Hex(kNodeRecord + "0180"));
    Loaded(bytes, [](CArchive& ar) {
        UINT schema = 0;
        EXPECT_EQ(ar.ReadClass(RUNTIME_CLASS(CObject), &schema), RUNTIME_CLASS(CArcNode));
        EXPECT_EQ(schema, 5u);
        EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CArcNode));
    });
}

TEST_F(CArchiveTest, ObjectAndStringLists)
{
    CArcNode a, b;
    a.value = 1;
    b.value = 2;
    const std::list<CArcNode*> nodes{&a, &b, &a};
    const std::vector<std::string> strings{"one", "", cp932::FromUtf8("三")};
    const QByteArray bytes = Stored([&](CArchive& ar) {
        ar.WriteObjectList(nodes);
        ar.WriteStringList(strings);
    });
    Loaded(bytes, [&](CArchive& ar) {
        std::list<CArcNode*> got{nullptr}; // loading appends at the tail
        ar.ReadObjectList<CArcNode>(got);
        std::vector<std::string> gotStrings;
        ar.ReadStringList(gotStrings);
        ASSERT_EQ(got.size(), 4u);
        auto it = std::next(got.begin());
        CArcNode* first = *it++;
        CArcNode* second = *it++;
        EXPECT_EQ(first->value, 1);
        EXPECT_EQ(second->value, 2);
        EXPECT_EQ(*it, first);
        EXPECT_EQ(gotStrings, strings);
        delete first;
        delete second;
    });
}

TEST_F(CArchiveTest, FileFormBuffersAndReportsTheFileName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    std::vector<BYTE> block(1000);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = BYTE(i * 7);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        CArchive ar(&f, CArchive::store, 128); // the smallest buffer: values straddle flushes
        for (int i = 0; i < 100; ++i)
            ar << i << double(i) / 3;
        ar.Write(block.data(), UINT(block.size())); // larger than the buffer
        ar << std::string(300, 'z');
        ar.Flush();
        EXPECT_EQ(f.pos(), 100 * 12 + 1000 + 3 + 300); // after Flush the file position is exact
        ar << WORD(0xBEEF);
        ar.Close();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    CArchive ar(&f, CArchive::load, 256);
    EXPECT_EQ(ar.GetFileName(), path);
    EXPECT_EQ(ar.GetFileVersion(), CArchive::kCurrentFileVersion);
    CArcVersionDoc doc;
    ar.m_pDocument = &doc;
    EXPECT_EQ(ar.GetFileVersion(), 0x400);
    for (int i = 0; i < 100; ++i) {
        int v;
        double d;
        ar >> v >> d;
        ASSERT_EQ(v, i);
        ASSERT_EQ(d, double(i) / 3);
    }
    ar.Flush();
    EXPECT_EQ(f.pos(), 1200); // the position a record may use directly
    std::vector<BYTE> got(1000);
    ar.ReadExact(got.data(), UINT(got.size()));
    EXPECT_EQ(got, block);
    EXPECT_EQ(ar.ReadString(), std::string(300, 'z'));
    EXPECT_EQ(ar.BytesRemaining(), 2);
    BYTE tail[8];
    EXPECT_EQ(ar.Read(tail, sizeof tail), 2u); // fewer only at the end
    try {
        WORD w;
        ar >> w;
        ADD_FAILURE() << "no error at the end of the file";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_EQ(e.m_strFileName, path);
    }
}

TEST_F(CArchiveTest, MemoryFormsAndWrongDirection)
{
    QByteArray bytes("ab");
    {
        CArchive ar(&bytes, CArchive::store);
        ar << BYTE('c');
    } // flushed when destroyed
    EXPECT_EQ(bytes, QByteArray("abc"));
    // An empty block may come without a buffer (an empty string's data, an empty bitmap).
    {
        CArchive ar(&bytes, CArchive::store);
        ar.Write(nullptr, 0);
        ar.Write("", 0);
    }
    EXPECT_EQ(bytes, QByteArray("abc"));

    const char raw[] = {3, 'x', 'y', 'z'};
    CArchive ar(raw, sizeof raw);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_EQ(ar.ReadString(), "xyz");
    try {
        ar << 1;
        ADD_FAILURE();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    ar.Close();
    EXPECT_THROW(ar.ReadString(), CArchiveException);
}

TEST_F(CArchiveTest, ClassRecordsAndTheRegistry)
{
    EXPECT_TRUE(RUNTIME_CLASS(CArcDerived)->IsDerivedFrom(RUNTIME_CLASS(CArcNode)));
    EXPECT_TRUE(RUNTIME_CLASS(CArcDerived)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(RUNTIME_CLASS(CArcNode)->IsDerivedFrom(RUNTIME_CLASS(CArcDerived)));
    EXPECT_TRUE(RUNTIME_CLASS(CArcNode)->IsVersionable());
    EXPECT_EQ(RUNTIME_CLASS(CArcNode)->GetSchemaNumber(), 5u);

    std::unique_ptr<CObject> made(RUNTIME_CLASS(CArcDerived)->CreateObject());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CArcDerived));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CArcNode)));
    EXPECT_TRUE(made->IsSerializable());
    EXPECT_FALSE(CArcPlain().IsSerializable());

    // Found by exact name; a second record of the same name does not replace the first.
    EXPECT_EQ(CRuntimeClass::FromName("CArcNode"), RUNTIME_CLASS(CArcNode));
    EXPECT_EQ(CRuntimeClass::FromName("carcnode"), nullptr);
    EXPECT_TRUE(CRuntimeClass::Register(RUNTIME_CLASS(CArcNode)));
    static const CRuntimeClass impostor = {"CArcNode", 5, nullptr, RUNTIME_CLASS(CObject)};
    EXPECT_FALSE(CRuntimeClass::Register(&impostor));
    EXPECT_EQ(CRuntimeClass::FromName("CArcNode"), RUNTIME_CLASS(CArcNode));
}
