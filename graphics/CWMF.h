// CWMF: one vector picture held as the raw bytes of a Windows metafile (without its placeable
// header) or of an enhanced metafile, with its bounding box and the units per inch of that box.
// Pictures are played through our own record player (platform/MetafilePlayer.h).
#pragma once

#include "CObject.h"
#include "platform/GlobalMem.h"
#include "platform/WinTypes.h"

#include <QString>

class CArchive;
class CDC;
class QWidget;

class CWMF : public CObject {
    QUORVI_DECLARE_SERIAL(CWMF)
public:
    // Units per inch of an empty object.
    static constexpr WORD kEmptyUnitsPerInch = 100;

    CWMF();
    ~CWMF() override;
    CWMF(const CWMF&) = delete;
    CWMF& operator=(const CWMF&) = delete;

    // Releases the bytes and resets every field to the empty state.
    void Free();
    // Reads a .WMF (plain or placeable) or, by the path's last four characters, an .EMF file.
    // 0 ok, 1 out of memory, 3 bad format, 4 read error (also: the file cannot be opened).
    int Load(const QString& path);
    // Byte copy of other's bytes and fields; 1 ok, 0 out of memory (this object is then empty).
    BOOL Copy(const CWMF& other);
    // Draws the picture stretched into rect (logical units of dc), between a save and a restore
    // of the context's state.
    void Play(CDC& dc, const RECT& rect) const;
    // A packed DIB (24 bits) of the picture on white at the resolution of the window's screen
    // (96 dots per inch without a window). 0 ok, 1 out of resources, 3 the picture cannot be
    // drawn (no bytes, or a size that does not add up), 6 (LOAD_TOOLARGE) a bitmap larger than
    // the program takes (platform/ImageLoaders.h).
    int RenderToDIB(QWidget* window, CGlobalMem& dib) const;
    int RenderToDIB(int dpiX, int dpiY, CGlobalMem& dib) const;

    void Serialize(CArchive& ar) override;

    bool IsEmpty() const { return m_hData.IsNull(); }
    bool IsEnhanced() const { return m_bEnhanced != 0; }
    const RECT& GetBox() const { return m_rcBox; }
    LONG GetWidth() const { return m_nWidth; }
    LONG GetHeight() const { return m_nHeight; }
    WORD GetUnitsPerInch() const { return m_nUnitsPerInch; }
    DWORD GetSize() const { return m_nSize; }
    const BYTE* GetBits() const { return m_hData.Data(); }

private:
    int LoadEnhanced(class CTxFile& file);
    int LoadWindows(class CTxFile& file);
    // Checks that the held bytes start with a header the player accepts.
    bool BitsAreValid() const;

    BOOL m_bEnhanced = 0;
    RECT m_rcBox;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    WORD m_nUnitsPerInch = kEmptyUnitsPerInch;
    DWORD m_nSize = 0;
    CGlobalMem m_hData;
};
