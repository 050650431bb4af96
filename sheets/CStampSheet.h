// Property sheet of seal stamps: the stamp page (text, face, size, colour, style, direction,
// shape and frame options, with a live preview) over a working stamp record. With no stamp
// selected the working values are those of the next stamp the panel inserts.
#pragma once

#include "CTxPropertySheet.h"

#include "graphics/Geometry.h"
#include "model/BlockEffectStyle.h"
#include "text/StampRecord.h"

class CStampDialog;
class CTxStampParts;

class CStampSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    // The preview box of a new stamp, 1/10 mm.
    static constexpr double kNewBoxSize = 165.0;

    explicit CStampSheet(QWidget* parent = nullptr);
    ~CStampSheet() override;

    CStampDialog* StampPage() const { return m_page; }
    const StampRecord& Record() const { return m_record; }
    StampRecord& Record() { return m_record; }
    const DPoint& BoxSize() const { return m_boxSize; }
    DPoint& BoxSize() { return m_boxSize; }
    const BlockEffectStyle& BlockEffect() const { return m_effect; }
    CTxStampParts* EditedStamp() const { return m_editedStamp; }

    // Working record: "印鑑" in the default face at 14 pt, red, vertical, round; no effect.
    // The box size is left as it is.
    void ResetDefaults();

    void OnInitDialog() override;
    void StoreToParts(CTxParts* part) override;
    void LoadFromParts(CTxParts* part) override;
    void OnSelectionChanged(CTxParts* part) override;
    void ApplyToSelection(int code) override;

protected:
    bool Accepts(CTxParts* part) const override;

private:
    CStampDialog* m_page = nullptr;
    StampRecord m_record;
    DPoint m_boxSize{kNewBoxSize, kNewBoxSize};
    BlockEffectStyle m_effect;
    CTxStampParts* m_editedStamp = nullptr;
};
