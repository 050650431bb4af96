// A vector picture on the card: a rectangle part that owns one metafile (plain, placeable or
// enhanced) and plays it into its box. Metafiles cannot be played turned, so a turned part plays
// its picture upright into the largest rectangle of the box's centre and proportions that fits
// the box when turned.
//
// Stored form: the rectangle record, then the metafile's own stored form.
#pragma once

#include "CTxRectParts.h"

#include <QString>
#include <memory>

class CWMF;

class CTxWmfParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxWmfParts)

public:
    CTxWmfParts();
    // Rectangle data and a copy of the other's metafile.
    CTxWmfParts(const CTxWmfParts& other);
    ~CTxWmfParts() override;

    // Replaces the metafile by the file's (.EMF by its extension, else a plain or placeable
    // metafile); 1 on success, 0 otherwise.
    int LoadFile(const QString& path);
    CWMF* GetMetafile() const { return m_pWmf.get(); }
    // The natural size of the picture in design units (254 per inch); (0, 0) without one.
    DPoint GetPictureSize() const;
    // The rectangle the picture is played into: the box scaled to fit it when turned.
    DRect GetPlayRect() const;

    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Offset(double dx, double dy) override;
    // Turns about the given centre (the box's own centre when none is given): the box's centre
    // goes round the centre and the angle grows by the degrees.
    void Rotate(double degrees, const DPoint* centre) override;
    void SetAngle(double degrees) override;
    void RestoreAspectRatio() override;
    void SetNaturalSize(const DPoint* limit, CTxEditSite* site) override;
    int CanFlip() override;
    int IsEmpty() override;
    int CanRestoreAspectRatio() override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

private:
    std::unique_ptr<CWMF> m_pWmf;
};
