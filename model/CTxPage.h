// One face of one card: an optional background part, the parts in their stacking order and the
// current selection.
//
// The parts list owns its parts; its head is the front-most part and drawing runs from the tail
// to the head. The selection refers to parts of the list, the most recently selected at its
// head. Every part of the list carries this page as its page link.
//
// Stored form: the parts as an object list (front-most first); then, for documents from version
// 0x400 on, a DWORD has-background flag and, when it is set, the background part's own record
// without class information, read with the schema that the document version implies.
//
// Reading keeps every part owned once. A part belongs to the first page or group that takes it
// (its page link or parent group is set from then on); a damaged file that refers to it again,
// from this page, a later page or a group, finds it taken and that entry is dropped.
#pragma once

#include "graphics/Geometry.h"
#include "platform/WinTypes.h"

#include <list>
#include <memory>
#include <vector>

class CArchive;
struct CRuntimeClass;
class CTxEditSite;
class CTxPageDocument;
class CTxParts;

class CTxPage {
public:
    explicit CTxPage(CTxPageDocument* document = nullptr);
    ~CTxPage();
    CTxPage(const CTxPage&) = delete;
    CTxPage& operator=(const CTxPage&) = delete;

    // Puts the part at the front and gives it this page; 0 for null or a part already listed.
    int AddParts(CTxParts* part);
    // Deselects and removes the part, destroying it when del is nonzero; 0 when not listed.
    int RemoveParts(CTxParts* part, int del);
    // Destroys the background and every part; 1 when there were parts, else whether there was a
    // background.
    int RemoveAll();

    int IsSelected(CTxParts* part) const;
    // A part not selected goes to the head of the selection (1). A selected part is deselected
    // with toggle (1), else nothing changes (0).
    int Select(CTxParts* part, int toggle);
    // With a part: removes it from the selection (0 when it was not selected). With null:
    // empties the selection (0 when it was empty).
    int Deselect(CTxParts* part);

    // The front-most shown part that the point hits.
    CTxParts* HitTest(double x, double y, CTxEditSite* site);
    // The first selected, shown part (from the head of the selection) with a handle under the
    // point; the handle index is stored.
    CTxParts* HitTestSelectedHandle(double x, double y, int& handle, CTxEditSite* site);
    // Replaces the selection by the shown parts in (contained) or touching the rectangle.
    // Answers the previously selected parts followed by the newly selected ones: every part
    // whose handles may need repainting.
    std::vector<CTxParts*> SelectInRect(const DRect& rect, int contained, CTxEditSite* site);
    // Union of the boxes of the selected parts' bounding polygons; all zero with no selection.
    void GetSelectionBounds(DRect& out);

    // Takes ownership of the background (a CTxBackGround, or null), destroying the old one.
    void SetBackGround(CTxParts* background);
    // Lets go of the background without destroying it (its holder disposes of it); the page has
    // no background afterwards. Answers the background let go of.
    CTxParts* DetachBackGround();
    // The card area of the background, when there is one.
    void SetBackGroundRect(const DRect& rect);
    CTxParts* GetBackGround() const { return m_pBackground; }
    int HasBackGround() const { return m_bHasBackground; }

    // Empties the render cache of every part.
    void FlushCaches();

    // What the pages read from one stream share: parts read empty are dropped but freed only
    // when the record goes, so that a later back reference in the stream finds them taken
    // rather than freed.
    class LoadRecord {
    public:
        LoadRecord();
        ~LoadRecord();
        LoadRecord(const LoadRecord&) = delete;
        LoadRecord& operator=(const LoadRecord&) = delete;
        void Discard(CTxParts* part);

    private:
        std::vector<std::unique_ptr<CTxParts>> m_discarded;
    };

    // Storing writes the page; loading reads it with a record of its own.
    void Serialize(CArchive& ar);
    // Reads the stored page into this page (its background replaced, the parts added behind
    // the ones it has), the record shared with the other pages of the same stream. An error in
    // the part list frees every part read for the page.
    void Load(CArchive& ar, LoadRecord& record);
    // Reads a stored part list (a count and the parts, front-most first) without adding it to
    // the page: the parts answered name this page but are not listed yet; the caller owns them.
    // On an error every part read is freed and nothing is answered.
    std::vector<CTxParts*> ReadParts(CArchive& ar, LoadRecord& record);

    // Schema of the background record in a document of the given version; 0 when such a
    // document has no background record, CArchive::kNoSchema when the record reads as the
    // newest form.
    static UINT BackgroundSchemaForVersion(int version);
    // The class that reading makes backgrounds of: the registered "CTxBackGround" unless another
    // class was set (null restores that).
    static const CRuntimeClass* GetBackgroundClass();
    static void SetBackgroundClass(const CRuntimeClass* cls);

    CTxPageDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CTxPageDocument* document) { m_pDocument = document; }
    CTxParts* GetInPlaceParts() const { return m_pInPlace; }
    void SetInPlaceParts(CTxParts* part) { m_pInPlace = part; }

    // The parts from front to back, and the selection from the most recent. Code that reorders
    // the list (arrangement, grouping) keeps the invariants: each part once, page links set.
    std::list<CTxParts*>& GetPartsList() { return m_parts; }
    const std::list<CTxParts*>& GetPartsList() const { return m_parts; }
    const std::list<CTxParts*>& GetSelection() const { return m_selection; }
    int GetPartsCount() const { return int(m_parts.size()); }
    int GetSelectedCount() const { return int(m_selection.size()); }

private:
    bool IsShown(CTxEditSite* site, CTxParts* part) const;
    bool Contains(const CTxParts* part) const;

    CTxPageDocument* m_pDocument = nullptr;
    CTxParts* m_pInPlace = nullptr;
    int m_bHasBackground = 0;
    CTxParts* m_pBackground = nullptr;
    std::list<CTxParts*> m_parts;
    std::list<CTxParts*> m_selection;
};
