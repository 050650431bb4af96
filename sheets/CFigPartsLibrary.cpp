/*
 * Converts figures between library bytes, Entry records and new drawing parts. Read checks the
 * file and passes its contents to ReadBytes, which takes fields in the order Write stores them and
 * delivers either the complete list or an empty one. IsUsable guards both decoding and MakePart,
 * so the point arithmetic there can rely on its count rules.
 */
#include "CFigPartsLibrary.h"

#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "model/CTxBezierParts.h"
#include "model/CTxPolyParts.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <memory>

bool CFigPartsLibrary::IsUsable(const Entry& e)
{
    const int n = int(e.points.size());
    if (n < 2 || n > kMaxPoints)
        return false;
    // Compared without std::abs, which has no answer for INT_MIN.
    auto inside = [](LONG v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
    for (const POINT& p : e.points)
        if (!inside(p.x) || !inside(p.y))
            return false;
    // A closed curve's count includes three points for the closing segment: 7 is one four-point
    // curve plus 3, while an open curve needs just the 4.
    if (e.type == 1)
        return e.closed ? (n >= 7 && (n - 4) % 3 == 0) : (n >= 4 && (n - 1) % 3 == 0);
    // A closed triangle is therefore stored as 4 points.
    return !e.closed || n >= 4; // a closed polygon repeats its first point
}

bool CFigPartsLibrary::ReadBytes(const QByteArray& bytes, std::vector<Entry>& entries)
{
    entries.clear();
    try {
        CArchive ar(bytes.constData(), std::size_t(bytes.size()));
        std::string banner;
        ar >> banner;
        DWORD version = 0, count = 0;
        ar >> version >> count;
        if (banner != "VeskParts" || version != 1 || count < 1 || count > kMaxEntries)
            return false;
        // Figures collect in a local list and move to the caller after the last one passes, so a
        // bad figure near the end leaves no partial result.
        std::vector<Entry> read;
        for (DWORD i = 0; i < count; ++i) {
            Entry e;
            DWORD type = 0, closed = 0, n = 0;
            ar >> e.name >> type >> closed >> n;
            // Tested while still unsigned and before the resize, so a damaged count cannot cause a
            // huge allocation.
            if (n < 2 || n > DWORD(kMaxPoints))
                return false;
            e.type = int(type);
            e.closed = closed ? 1 : 0;
            e.points.resize(n);
            for (POINT& p : e.points) {
                int x = 0, y = 0;
                ar >> x >> y;
                p = POINT{x, y};
            }
            if (!IsUsable(e))
                return false;
            read.push_back(std::move(e));
        }
        entries = std::move(read);
        return true;
    } catch (const std::exception&) {
        entries.clear();
        return false;
    }
}

bool CFigPartsLibrary::Read(const QString& path, std::vector<Entry>& entries)
{
    entries.clear();
    QFile file(path);
    if (path.isEmpty() || OpenRegularFile(file) != 0)
        return false;
    // A library is small: refuse anything that could not be one.
    if (file.size() > qint64(kMaxEntries) * (8 * kMaxPoints + 300))
        return false;
    return ReadBytes(file.readAll(), entries);
}

QByteArray CFigPartsLibrary::Write(const std::vector<Entry>& entries)
{
    QByteArray bytes;
    {
        // The inner block closes and destroys the archive, which writes through a pointer to
        // bytes, before bytes is returned.
        CArchive ar(&bytes, CArchive::store);
        ar << std::string("VeskParts") << DWORD(1) << DWORD(entries.size());
        for (const Entry& e : entries) {
            ar << e.name << DWORD(e.type) << DWORD(e.closed) << DWORD(e.points.size());
            for (const POINT& p : e.points)
                ar << int(p.x) << int(p.y);
        }
        ar.Close();
    }
    return bytes;
}

// The caller owns the returned part. The unique_ptr holds it during setup, so an exception there
// does not leak it.
CTxParts* CFigPartsLibrary::MakePart(const Entry& e)
{
    if (!IsUsable(e))
        return nullptr;
    if (e.type == 1) {
        std::vector<DPoint> pts;
        for (const POINT& p : e.points)
            pts.push_back(DPoint{double(p.x), double(p.y)});
        // An open figure gets the straight closing segment: last point, first point twice.
        if (!e.closed) {
            // An open curve P0 P1 P2 P3 becomes P0 P1 P2 P3 P3 P0 P0, the 7-point layout of a
            // closed one, while the closed flag passed on stays 0.
            const DPoint first = pts.front(), last = pts.back();
            pts.insert(pts.end(), {last, first, first});
        }
        auto part = std::make_unique<CTxBezierParts>();
        part->SetCurvePoints(pts.data(), int(pts.size()), e.closed);
        return part.release();
    }
    // Leaves out the repeated first point: a closed triangle stored as 4 points is passed as 3.
    const int n = int(e.points.size()) - (e.closed ? 1 : 0);
    auto part = std::make_unique<CTxPolyParts>();
    part->SetPolyPoints(e.points.data(), n, nullptr);
    part->SetClosed(e.closed);
    part->CommitDisplayPoints(1);
    return part.release();
}
