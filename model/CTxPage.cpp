#include "CTxPage.h"

#include "CTxGroupParts.h"
#include "CTxPageDocument.h"
#include "CTxParts.h"
#include "CTxRectParts.h"

#include "graphics/CArchive.h"
#include "graphics/CRuntimeClass.h"

#include <algorithm>
#include <memory>

namespace {

// Class name of the background part as the registry knows it.
constexpr const char* kBackgroundClass = "CTxBackGround";

const CRuntimeClass* g_backgroundClass = nullptr;

} // namespace

CTxPage::CTxPage(CTxPageDocument* document) : m_pDocument(document)
{ }

CTxPage::~CTxPage()
{
    RemoveAll();
}

bool CTxPage::Contains(const CTxParts* part) const
{
    return std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end();
}

bool CTxPage::IsShown(CTxEditSite* site, CTxParts* part) const
{
    return !m_pDocument || m_pDocument->IsPartsVisible(site, part);
}

int CTxPage::AddParts(CTxParts* part)
{
    if (!part || Contains(part))
        return 0;
    part->SetPage(this);
    m_parts.push_front(part);
    return 1;
}

int CTxPage::RemoveParts(CTxParts* part, int del)
{
    auto it = std::find(m_parts.begin(), m_parts.end(), part);
    if (!part || it == m_parts.end())
        return 0;
    Deselect(part);
    m_parts.erase(it);
    if (m_pInPlace == part)
        m_pInPlace = nullptr;
    if (del)
        delete part;
    return 1;
}

int CTxPage::RemoveAll()
{
    const int hadBackground = m_pBackground ? 1 : 0;
    SetBackGround(nullptr);
    const int hadParts = m_parts.empty() ? 0 : 1;
    m_selection.clear();
    m_pInPlace = nullptr;
    for (CTxParts* part : m_parts)
        delete part;
    m_parts.clear();
    return hadParts ? 1 : hadBackground;
}

// ---- Selection -----------------------------------------------------------------------------

int CTxPage::IsSelected(CTxParts* part) const
{
    return std::find(m_selection.begin(), m_selection.end(), part) != m_selection.end() ? 1 : 0;
}

int CTxPage::Select(CTxParts* part, int toggle)
{
    auto it = std::find(m_selection.begin(), m_selection.end(), part);
    if (it == m_selection.end()) {
        m_selection.push_front(part);
        return 1;
    }
    if (toggle) {
        m_selection.erase(it);
        return 1;
    }
    return 0;
}

int CTxPage::Deselect(CTxParts* part)
{
    if (!part) {
        if (m_selection.empty())
            return 0;
        m_selection.clear();
        return 1;
    }
    auto it = std::find(m_selection.begin(), m_selection.end(), part);
    if (it == m_selection.end())
        return 0;
    m_selection.erase(it);
    return 1;
}

CTxParts* CTxPage::HitTest(double x, double y, CTxEditSite* site)
{
    for (CTxParts* part : m_parts)
        if (IsShown(site, part) && part->HitTest(x, y, site))
            return part;
    return nullptr;
}

CTxParts* CTxPage::HitTestSelectedHandle(double x, double y, int& handle, CTxEditSite* site)
{
    for (CTxParts* part : m_selection)
        if (IsShown(site, part) && part->HitTestHandle(x, y, handle, site))
            return part;
    return nullptr;
}

std::vector<CTxParts*> CTxPage::SelectInRect(const DRect& rect, int contained, CTxEditSite* site)
{
    std::vector<CTxParts*> changed(m_selection.begin(), m_selection.end());
    m_selection.clear();
    for (CTxParts* part : m_parts) {
        if (IsShown(site, part) && part->IsInRect(rect, site, contained)) {
            Select(part, 0);
            changed.push_back(part);
        }
    }
    return changed;
}

void CTxPage::GetSelectionBounds(DRect& out)
{
    out = DRect{};
    bool first = true;
    for (CTxParts* part : m_selection) {
        DPoint poly[4];
        part->GetBoundingPolygon(poly, 0.0);
        DRect box;
        GetPointsBounds(box, poly, 4);
        if (first) {
            out = box;
            first = false;
        } else {
            out.left = std::min(out.left, box.left);
            out.top = std::min(out.top, box.top);
            out.right = std::max(out.right, box.right);
            out.bottom = std::max(out.bottom, box.bottom);
        }
    }
}

// ---- Background ----------------------------------------------------------------------------

void CTxPage::SetBackGround(CTxParts* background)
{
    if (m_pBackground != background)
        delete m_pBackground;
    m_pBackground = background;
    m_bHasBackground = background ? 1 : 0;
}

CTxParts* CTxPage::DetachBackGround()
{
    CTxParts* background = m_pBackground;
    m_pBackground = nullptr;
    m_bHasBackground = 0;
    return background;
}

void CTxPage::SetBackGroundRect(const DRect& rect)
{
    if (auto* area = DynamicDowncast<CTxRectParts>(m_pBackground))
        area->SetRect(rect);
}

void CTxPage::FlushCaches()
{
    for (CTxParts* part : m_parts) {
        part->GetRenderCache().Flush(part);
        if (auto* group = dynamic_cast<CTxGroupParts*>(part))
            group->FlushMemberCaches();
    }
}

// ---- Stored form ---------------------------------------------------------------------------

UINT CTxPage::BackgroundSchemaForVersion(int version)
{
    if (version >= 0x3000)
        return 5;
    if (version >= 0x2000)
        return 4;
    if (version >= 0x1000)
        return 3;
    if (version >= 0x500)
        return 2;
    // Documents of 0x400 set no schema: the part record reads in its newest form, while the
    // background's own fields still follow the document version (the shorter paint block).
    if (version >= 0x400)
        return CArchive::kNoSchema;
    return 0;
}

const CRuntimeClass* CTxPage::GetBackgroundClass()
{
    return g_backgroundClass ? g_backgroundClass : CRuntimeClass::FromName(kBackgroundClass);
}

void CTxPage::SetBackgroundClass(const CRuntimeClass* cls)
{
    g_backgroundClass = cls;
}

CTxPage::LoadRecord::LoadRecord() = default;
CTxPage::LoadRecord::~LoadRecord() = default;

void CTxPage::LoadRecord::Discard(CTxParts* part)
{
    m_discarded.emplace_back(part);
}

void CTxPage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteObjectList(m_parts);
        ar << DWORD(m_pBackground ? 1 : 0);
        if (m_pBackground)
            m_pBackground->Serialize(ar);
        return;
    }
    LoadRecord record;
    Load(ar, record);
}

std::vector<CTxParts*> CTxPage::ReadParts(CArchive& ar, LoadRecord& record)
{
    // The parts, front-most first. Each is taken as soon as it is read, so that a group read
    // later cannot take it as well; an entry that finds its part taken (a back reference) and a
    // null entry are dropped, and so is a part read empty.
    std::vector<CTxParts*> kept;
    try {
        const DWORD n = ar.ReadCount();
        for (DWORD i = 0; i < n; ++i) {
            auto* part = static_cast<CTxParts*>(ar.ReadObject(RUNTIME_CLASS(CTxParts)));
            if (!part || part->GetPage() || part->GetParentGroup())
                continue;
            part->SetPage(this);
            if (part->IsEmpty())
                record.Discard(part);
            else
                kept.push_back(part);
        }
    } catch (...) {
        for (CTxParts* part : kept)
            delete part;
        throw;
    }
    return kept;
}

void CTxPage::Load(CArchive& ar, LoadRecord& record)
{
    SetBackGround(nullptr);
    const std::vector<CTxParts*> kept = ReadParts(ar, record);
    m_parts.insert(m_parts.end(), kept.begin(), kept.end());

    const UINT schema = BackgroundSchemaForVersion(ar.GetFileVersion());
    if (schema != 0) {
        DWORD has = 0;
        ar >> has;
        if (has) {
            const CRuntimeClass* cls = GetBackgroundClass();
            CObject* made = cls ? cls->CreateObject() : nullptr;
            if (made && !made->IsKindOf(RUNTIME_CLASS(CTxParts))) {
                delete made;
                made = nullptr;
            }
            if (!made)
                ar.ThrowError(CArchiveException::badClass);
            std::unique_ptr<CTxParts> background(static_cast<CTxParts*>(made));
            ar.SetObjectSchema(schema);
            background->Serialize(ar);
            ar.SetObjectSchema(CArchive::kNoSchema);
            SetBackGround(background.release());
        }
    }

    if (auto* document = dynamic_cast<CTxPageDocument*>(ar.m_pDocument))
        m_pDocument = document;
}
