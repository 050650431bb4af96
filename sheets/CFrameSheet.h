// Property sheet of the flow-in frame panel: one page listing the card-record items a frame can
// be bound to. With a bound frame being edited, choosing an item rebinds it at once.
#pragma once

#include "CTxPropertySheet.h"

#include <string>

class CFrameInsertDialog;
class CTxFrameParts;

class CFrameSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    explicit CFrameSheet(QWidget* parent = nullptr);
    ~CFrameSheet() override;

    CFrameInsertDialog* InsertPage() const { return m_page; }
    int Group() const { return m_group; }
    int Field() const { return m_field; }
    const std::string& Sample() const { return m_sample; }
    CTxFrameParts* EditedFrame() const { return m_frame; }

    // Group 1, no sample, field 0.
    void ResetDefaults();

    void OnInitDialog() override;
    void StoreToParts(CTxParts* part) override;
    void LoadFromParts(CTxParts* part) override;
    void OnSelectionChanged(CTxParts* part) override;
    // Rebinding is stored and the frame updated; no undo step is taken.
    void ApplyToSelection(int code) override;
    CTxParts* GetEditedParts() override;

protected:
    bool Accepts(CTxParts* part) const override;

private:
    CFrameInsertDialog* m_page = nullptr;
    int m_group = 1;
    int m_field = 0;
    std::string m_sample;
    CTxFrameParts* m_frame = nullptr;
};
