// The print settings of a card document: defaults and stored form.
#include "CPrintSettings.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "graphics/StoredNumbers.h"
#include "model/PaperLimits.h"
#include "platform/Cp932.h"

#include <algorithm>

CPrintSettings::CPrintSettings() : m_strHFFont(cp932::FromUtf8("ＭＳ ゴシック"))
{ }

void CPrintSettings::Write(CArchive& ar, int selectionActive) const
{
    ar << m_bNumberAdvances << m_bCountSkippedLabels << m_bNumberOverCopies << m_bUseCardData;
    ar << m_bMarkedOnly << m_bGroupLabels << m_nLabelsPerPerson;
    ar << m_bPersonPerLabel << m_bPhotoCard << selectionActive << m_nPrintOffsetX
       << m_nPrintOffsetY;
    ar << m_nHeaderPos << m_nHeaderMargin;
    ar << m_strHeader << m_strHeader2;
    ar << m_nFooterPos << m_nFooterMargin;
    ar << m_strFooter << m_strFooter2;
    ar << m_strHFFont;
    ar << int(m_crHFColor) << m_nHFFontSize;
}

void CPrintSettings::Read(CArchive& ar, int version, int* selectionActive)
{
    int numberAdvances = 0, countSkipped = 0, numberOverCopies = 1, useCardData = 1;
    ar >> numberAdvances >> countSkipped >> numberOverCopies >> useCardData;
    WORD markedOnly = 1, groupLabels = 1, labelsPerPerson = 1;
    ar >> markedOnly >> groupLabels >> labelsPerPerson;
    int personPerLabel = 0, photoCard = 0, selection = 0, offsetX = 0, offsetY = 0;
    ar >> personPerLabel;
    if (version >= 0x2000)
        ar >> photoCard;
    ar >> selection >> offsetX >> offsetY;
    int headerPos = 0, headerMargin = 150, footerPos = 0, footerMargin = 150;
    std::string header, header2, footer, footer2, hfFont;
    ar >> headerPos >> headerMargin;
    ar >> header;
    if (version >= 0x1000)
        ar >> header2;
    ar >> footerPos >> footerMargin;
    ar >> footer;
    if (version >= 0x1000)
        ar >> footer2;
    ar >> hfFont;
    int hfColor = 0, hfSize = 120;
    ar >> hfColor >> hfSize;
    // The offsets and margins move the printed sheet and its texts: beyond any sheet they are
    // damage, not settings (the sums of the print layout would overflow).
    for (int v : {offsetX, offsetY, headerMargin, footerMargin})
        if (!IsStoredCoordinate(v))
            ar.ThrowError(CArchiveException::genericError);
    // Labels a record fills: the persons page offers up to 999, and a record that fills the
    // sheet takes its label count, kMaxPaperLabels at most. More was made by no user: the count
    // sizes a print job (a record for every so many labels), and such a file is damaged.
    if (labelsPerPerson > kMaxPaperLabels)
        ar.ThrowError(CArchiveException::genericError);

    m_bNumberAdvances = numberAdvances;
    m_bCountSkippedLabels = countSkipped;
    m_bNumberOverCopies = numberOverCopies;
    m_bUseCardData = useCardData;
    m_bMarkedOnly = 1;
    m_bGroupLabels = 1;
    // A record fills at least one label (0 would stall the pagination of a print job).
    m_nLabelsPerPerson = std::max<WORD>(labelsPerPerson, 1);
    m_bPersonPerLabel = personPerLabel;
    m_bPhotoCard = photoCard;
    m_nPrintOffsetX = offsetX;
    m_nPrintOffsetY = offsetY;
    m_nHeaderPos = headerPos;
    m_nHeaderMargin = headerMargin;
    m_strHeader = std::move(header);
    m_strHeader2 = std::move(header2);
    m_nFooterPos = footerPos;
    m_nFooterMargin = footerMargin;
    m_strFooter = std::move(footer);
    m_strFooter2 = std::move(footer2);
    m_strHFFont = std::move(hfFont);
    m_crHFColor = COLORREF(hfColor);
    m_nHFFontSize = hfSize;
    if (selectionActive)
        *selectionActive = selection;
}
