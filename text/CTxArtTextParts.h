// The art-text part: a short text (at most 64 bytes) drawn as glyph outlines by one of two
// engines, bent between two curved edges (CHenkei) or set along a curve (CTypeAlign), flat or
// extruded. The part owns both engines and uses the one its engine mode selects; it keeps the
// master copy of the settings and copies it into the active engine before every draw, store,
// measure or layout. The box of the part is always refitted to the engine's text size.
#pragma once

#include "ArtTextSettings.h"
#include "CHenkei.h"
#include "CTypeAlign.h"
#include "model/CTxRectParts.h"

#include <string>

class CDC;

class CTxArtTextParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxArtTextParts)

public:
    CTxArtTextParts();
    // Copies the settings, the mode, the scale and the reserved word, and only the active
    // engine.
    CTxArtTextParts(const CTxArtTextParts& other);
    ~CTxArtTextParts() override;

    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void RestoreAspectRatio() override;
    void SetNaturalSize(const DPoint* limit, CTxEditSite* site) override;
    void Flip(CTxEditSite* site, int horizontal) override;
    // With shape handles: keeps a handle drag from making the box smaller than the minimum size
    // (the offset is cut back); the part itself does not change.
    int OnHandleDragKeys(CTxEditSite* site, UINT keyFlags, int& handle, DPoint& delta,
                         const DPoint& start) override;
    int IsEmpty() override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    void GetBoundingPolygon(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    // Font changes of a panel: 1 face (const char*), 2 size (WORD), 3 bold and italic (value and
    // mask: two int32 each), 4 fill colour (COLORREF). 1 for ids 1..4.
    int ApplyAttribute(CDC* dc, int id, const void* value, const void* mask);

    // Copies the settings into the active engine; answers the engine mode.
    int SyncEngineSettings();
    // Measures the text (a new one when given) with the font of the settings; 1 on success.
    int Measure(CDC& dc, const std::string* newText = nullptr);
    // Lays the text out again: update 0 from the shape's preset or curve, 1 keeping the current
    // shape unless the shape index changed.
    void Relayout(CDC& dc, int update);
    DPoint GetTextSize() const;
    // Makes the box the text size, about its centre (keepCentre 1) or from its top-left corner.
    void FitRectToText(int keepCentre);
    DPoint GetMinimumSize(CTxEditSite* site);

    // Sets new settings (mode from the settings) and lays out with the scale on dc: what the
    // art-text sheet and the insertion do.
    void SetSettings(CDC& dc, const ArtTextSettings& settings, double scale);

    const ArtTextSettings& GetSettings() const { return m_settings; }
    ArtTextSettings& Settings() { return m_settings; }
    BYTE GetEngineMode() const { return m_bEngineMode; }
    double GetLayoutScale() const { return m_dLayoutScale; }
    void SetLayoutScale(double scale) { m_dLayoutScale = scale; }
    CHenkei& GetHenkei() { return m_henkei; }
    CTypeAlign& GetTypeAlign() { return m_typeAlign; }
    DWORD GetReserved() const { return m_dwReserved; }

private:
    int DrawEngine(CDC& dc, int printFlag);
    void ScaleEngine(CDC& dc, double sx, double sy, double targetW, double targetH, int scaleFont,
                     int singlePass);

    BYTE m_bEngineMode = 0;
    double m_dLayoutScale = 0.0;
    CTypeAlign m_typeAlign;
    CHenkei m_henkei;
    DWORD m_dwReserved = 0;
    ArtTextSettings m_settings;
    DWORD m_dwResizeMode = 0;
};
