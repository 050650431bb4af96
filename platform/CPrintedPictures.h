// Pictures a print job puts into its PDF files in an encoding of its own: a JPEG with the
// colours at full resolution, so that thin coloured lines and small coloured text keep their
// colours (Qt's PDF engine writes pictures as JPEGs with the colours at half the resolution,
// which turns a thin blue line greyish).
//
// The printer context draws a stand-in for each picture: a one-bit picture of one row that
// carries a mark of this object and the picture's number, over the picture's rectangle. The
// encoded pictures go into a file of their own; CPdfJoiner puts each picture in place of its
// stand-in when it takes the PDF file in. A job uses one of these for each PDF file it prints, on
// the thread that prints the file; the joiner reads it afterwards.
//
// Shapes drawn again and again (the glyphs of a bold name on every label) or drawn with many
// small fills (a QR code's cells) go in the same way: the stand-in becomes a form of the PDF (a
// piece of page content of its own) that holds the shape in its own coordinates, written once
// in the joined file however often its pages draw it.
#pragma once

#include <QFile>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class QPainterPath;

class CPrintedPictures {
public:
    // The encoded pictures go into file (created, or emptied).
    explicit CPrintedPictures(const QString& file);
    ~CPrintedPictures();
    CPrintedPictures(const CPrintedPictures&) = delete;
    CPrintedPictures& operator=(const CPrintedPictures&) = delete;

    // The stand-in to draw for picture, the same one for a picture drawn again (the same image
    // or the same pixels, lately); a null image when the picture gets none (narrower than
    // kMinWidth, or the file cannot take it): it is then drawn as it is. No pixels are kept.
    QImage StandIn(const QImage& picture);
    // The stand-in for a shape: shape is what a PDF page's content says to draw it (paths and
    // their fills, no colour), in the shape's own coordinates, and box a rectangle of those
    // coordinates that holds the whole shape. Drawn over box, with the painter's transform
    // taking the shape's coordinates to the page, it becomes the shape filled in color (opaque,
    // on a colour page); the same one for the same shape, box and colour. Null when the file
    // cannot take it (the shape is then drawn as it is).
    QImage ShapeStandIn(const QByteArray& shape, const QRectF& box, QRgb color);
    // A path's content for ShapeStandIn: its outline and a fill by its fill rule.
    static QByteArray PathContent(const QPainterPath& path);
    // How many pictures and shapes have a stand-in.
    int Count() const { return int(m_pictures.size()); }

    struct Encoded {
        qint64 offset = 0;
        qint64 size = 0;
        int width = 0;
        int height = 0;
        // Of the pixels: the same in every job's pictures for the same pixels, so that a
        // picture several files hold is written once. Of a shape: of its content and box.
        std::uint64_t digest[2] = {};
        // A shape (ShapeStandIn): its stored bytes are its content compressed with zlib, of
        // contentSize bytes, box its rectangle (left, top, width, height), and draws how many
        // times it was drawn; width and height are 0.
        bool shape = false;
        double box[4] = {};
        qint64 contentSize = 0;
        int draws = 0;
    };
    // The picture a stand-in's first row names (its first kMarkBytes bytes); false when the
    // row is not one of this object's stand-ins.
    bool Find(const unsigned char* row, std::size_t size, Encoded* out) const;
    // The encoded picture (a JPEG file's bytes, or a shape's compressed content); empty when it
    // cannot be read.
    QByteArray Read(const Encoded& picture);
    // A shape's content as given to ShapeStandIn (with its colour); empty when it cannot be
    // read.
    QByteArray ReadShape(const Encoded& shape);

    static constexpr int kMarkBytes = 20;
    static constexpr int kMinWidth = kMarkBytes * 8;
    // Quality of the JPEG encoding (colours at full resolution: no subsampling).
    static constexpr int kQuality = 90;

    // The JPEG encoding of an image (drawn over white where it is not opaque); empty on failure.
    static QByteArray EncodeJpeg(const QImage& image, int quality = kQuality);

private:
    QFile m_file;
    qint64 m_nEnd = 0; // where the next encoded picture goes in the file
    bool m_bWritable = false;
    std::uint64_t m_nonce = 0;
    std::vector<Encoded> m_pictures;
    // The latest pictures (their image's key and a hash of their pixels) and their stand-ins.
    struct Recent {
        qint64 key = 0;
        QSize size;
        std::uint64_t hash[2] = {};
        QImage standIn;
    };
    std::vector<Recent> m_recent;
    // The shapes' stand-ins by the digest of their content and box: a shape drawn again is the
    // same picture to the PDF writer, which writes it once.
    struct Shape {
        std::size_t index = 0; // in m_pictures
        QImage standIn;
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, Shape> m_shapes;

    QImage NewStandIn(const Encoded& encoded);
    bool Store(const QByteArray& bytes, Encoded* encoded);
};
