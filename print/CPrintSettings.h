// The print settings of a card document: merging of card records, numbering, the sides printed,
// the shift of the printed picture, and the header and footer. One value that knows its
// defaults and its stored form (the block after the pages of a card document); the document
// holds one, hands out copies and announces every change.
#pragma once

#include "platform/WinTypes.h"

#include <string>

class CArchive;

class CPrintSettings {
public:
    CPrintSettings();

    // The stored block: numbering, records, offsets, header and footer. selectionActive is
    // the label selection's switch, stored with them; it belongs to the document.
    void Write(CArchive& ar, int selectionActive) const;
    // Reads the block of a file of the version; the reader of a damaged file throws like every
    // reader (nothing is taken then: read into a fresh value). Records chosen only and groups
    // of labels come back on, as a new document has them; a record fills at least one label,
    // and a file whose record fills more labels than a sheet can have is damaged.
    void Read(CArchive& ar, int version, int* selectionActive);

    bool operator==(const CPrintSettings&) const = default;

    // ---- Accessors (each Set answers the value, so that changes chain) ---------------------
    // Numbering parts count up from label to label.
    int GetNumberAdvances() const { return m_bNumberAdvances; }
    CPrintSettings& SetNumberAdvances(int value)
    {
        m_bNumberAdvances = value;
        return *this;
    }
    // Labels not chosen for printing still advance the numbering.
    int GetCountSkippedLabels() const { return m_bCountSkippedLabels; }
    CPrintSettings& SetCountSkippedLabels(int value)
    {
        m_bCountSkippedLabels = value;
        return *this;
    }
    // The numbering goes on over the copies of a job.
    int GetNumberOverCopies() const { return m_bNumberOverCopies; }
    CPrintSettings& SetNumberOverCopies(int value)
    {
        m_bNumberOverCopies = value;
        return *this;
    }
    // The labels merge the card records.
    int GetUseCardData() const { return m_bUseCardData; }
    CPrintSettings& SetUseCardData(int value)
    {
        m_bUseCardData = value;
        return *this;
    }
    // Only the records chosen for printing are merged.
    WORD GetMarkedOnly() const { return m_bMarkedOnly; }
    CPrintSettings& SetMarkedOnly(WORD value)
    {
        m_bMarkedOnly = value;
        return *this;
    }
    // A record fills a group of labels.
    WORD GetGroupLabels() const { return m_bGroupLabels; }
    CPrintSettings& SetGroupLabels(WORD value)
    {
        m_bGroupLabels = value;
        return *this;
    }
    // Labels a record fills (at least 1).
    WORD GetLabelsPerPerson() const { return m_nLabelsPerPerson; }
    CPrintSettings& SetLabelsPerPerson(WORD value)
    {
        m_nLabelsPerPerson = value;
        return *this;
    }
    // Each label shows its own record (else a record fills the sheet).
    int GetPersonPerLabel() const { return m_bPersonPerLabel; }
    CPrintSettings& SetPersonPerLabel(int value)
    {
        m_bPersonPerLabel = value;
        return *this;
    }
    // A photo card: no card records are merged.
    int GetPhotoCard() const { return m_bPhotoCard; }
    CPrintSettings& SetPhotoCard(int value)
    {
        m_bPhotoCard = value;
        return *this;
    }
    // Shift of the printed picture, design units (1/10 mm).
    int GetPrintOffsetX() const { return m_nPrintOffsetX; }
    CPrintSettings& SetPrintOffsetX(int value)
    {
        m_nPrintOffsetX = value;
        return *this;
    }
    int GetPrintOffsetY() const { return m_nPrintOffsetY; }
    CPrintSettings& SetPrintOffsetY(int value)
    {
        m_nPrintOffsetY = value;
        return *this;
    }
    // Sides printed: 0 front, 1 back, 2 both.
    int GetPrintSides() const { return m_nPrintSides; }
    CPrintSettings& SetPrintSides(int value)
    {
        m_nPrintSides = value;
        return *this;
    }
    // Both sides: the back comes first.
    int GetBackFirst() const { return m_bBackFirst; }
    CPrintSettings& SetBackFirst(int value)
    {
        m_bBackFirst = value;
        return *this;
    }
    // Both sides: all fronts, then all backs (else alternating).
    int GetFrontsThenBacks() const { return m_bFrontsThenBacks; }
    CPrintSettings& SetFrontsThenBacks(int value)
    {
        m_bFrontsThenBacks = value;
        return *this;
    }
    // Header and footer: 0 none, 1 left, 2 centre, 3 right; the margin in design units;
    int GetHeaderPos() const { return m_nHeaderPos; }
    CPrintSettings& SetHeaderPos(int value)
    {
        m_nHeaderPos = value;
        return *this;
    }
    int GetHeaderMargin() const { return m_nHeaderMargin; }
    CPrintSettings& SetHeaderMargin(int value)
    {
        m_nHeaderMargin = value;
        return *this;
    }
    // the texts (CP932) of the front and of the back.
    const std::string& GetHeader() const { return m_strHeader; }
    CPrintSettings& SetHeader(const std::string& value)
    {
        m_strHeader = value;
        return *this;
    }
    const std::string& GetHeader2() const { return m_strHeader2; }
    CPrintSettings& SetHeader2(const std::string& value)
    {
        m_strHeader2 = value;
        return *this;
    }
    int GetFooterPos() const { return m_nFooterPos; }
    CPrintSettings& SetFooterPos(int value)
    {
        m_nFooterPos = value;
        return *this;
    }
    int GetFooterMargin() const { return m_nFooterMargin; }
    CPrintSettings& SetFooterMargin(int value)
    {
        m_nFooterMargin = value;
        return *this;
    }
    const std::string& GetFooter() const { return m_strFooter; }
    CPrintSettings& SetFooter(const std::string& value)
    {
        m_strFooter = value;
        return *this;
    }
    const std::string& GetFooter2() const { return m_strFooter2; }
    CPrintSettings& SetFooter2(const std::string& value)
    {
        m_strFooter2 = value;
        return *this;
    }
    // Header and footer font: face (CP932), colour, size in 1/10 pt.
    const std::string& GetHFFont() const { return m_strHFFont; }
    CPrintSettings& SetHFFont(const std::string& value)
    {
        m_strHFFont = value;
        return *this;
    }
    COLORREF GetHFColor() const { return m_crHFColor; }
    CPrintSettings& SetHFColor(COLORREF value)
    {
        m_crHFColor = value;
        return *this;
    }
    int GetHFFontSize() const { return m_nHFFontSize; }
    CPrintSettings& SetHFFontSize(int value)
    {
        m_nHFFontSize = value;
        return *this;
    }

private:
    int m_bNumberAdvances = 0;
    int m_bCountSkippedLabels = 0;
    int m_bNumberOverCopies = 1;
    int m_bUseCardData = 1;
    WORD m_bMarkedOnly = 1;
    WORD m_bGroupLabels = 1;
    WORD m_nLabelsPerPerson = 1;
    int m_bPersonPerLabel = 0;
    int m_bPhotoCard = 0;
    int m_nPrintOffsetX = 0;
    int m_nPrintOffsetY = 0;
    int m_nPrintSides = 0;
    int m_bBackFirst = 0;
    int m_bFrontsThenBacks = 0;
    int m_nHeaderPos = 0;
    int m_nHeaderMargin = 150;
    std::string m_strHeader;
    std::string m_strHeader2;
    int m_nFooterPos = 0;
    int m_nFooterMargin = 150;
    std::string m_strFooter;
    std::string m_strFooter2;
    std::string m_strHFFont;
    COLORREF m_crHFColor = 0;
    int m_nHFFontSize = 120;
};
