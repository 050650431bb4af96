#include "PdfJoin.h"

#include "CAtomicFile.h"
#include "CPrintedPictures.h"

#include <QCryptographicHash>

// qpdf's own smart pointers are std::shared_ptr (no transition warnings).
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <zlib.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The writer's output into the file that replaces the target on success.
class AtomicFilePipeline : public Pipeline {
public:
    explicit AtomicFilePipeline(CAtomicFile& file) : Pipeline("joined PDF", nullptr), m_file(file)
    { }
    void write(unsigned char const* data, size_t len) override
    {
        if (!m_file.Write(data, qint64(len)))
            throw std::runtime_error(m_file.ErrorString().toStdString());
    }
    void finish() override { }

private:
    CAtomicFile& m_file;
};

// The pictures put in place of their stand-ins, read when the joined file is written.
class PictureProvider : public QPDFObjectHandle::StreamDataProvider {
public:
    void Add(QPDFObjGen object, CPrintedPictures* pictures, const CPrintedPictures::Encoded& at)
    {
        m_pictures[object] = {pictures, at};
    }
    void provideStreamData(QPDFObjGen const& object, Pipeline* pipeline) override
    {
        const auto it = m_pictures.find(object);
        if (it == m_pictures.end())
            throw std::runtime_error("picture not found");
        const QByteArray bytes = it->second.pictures->Read(it->second.at);
        if (bytes.isEmpty())
            throw std::runtime_error("picture cannot be read");
        pipeline->write(reinterpret_cast<const unsigned char*>(bytes.constData()),
                        size_t(bytes.size()));
        pipeline->finish();
    }

private:
    struct Picture {
        CPrintedPictures* pictures;
        CPrintedPictures::Encoded at;
    };
    std::map<QPDFObjGen, Picture> m_pictures;
};

// The first bytes of a stand-in's rows: its stored data is a compressed one-bit picture.
bool StandInMark(QPDFObjectHandle image, unsigned char* mark, std::size_t size)
{
    QPDFObjectHandle dict = image.getDict();
    if (!dict.getKey("/BitsPerComponent").isInteger() ||
        dict.getKey("/BitsPerComponent").getIntValue() != 1 || !dict.getKey("/Width").isInteger() ||
        dict.getKey("/Width").getIntValue() < CPrintedPictures::kMinWidth ||
        !dict.getKey("/Filter").isNameAndEquals("/FlateDecode") ||
        !dict.getKey("/DecodeParms").isNull())
        return false;
    const std::shared_ptr<Buffer> raw = image.getRawStreamData();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = raw->getBuffer();
    z.avail_in = uInt(raw->getSize());
    z.next_out = mark;
    z.avail_out = uInt(size);
    const int result = inflate(&z, Z_SYNC_FLUSH);
    const bool ok = (result == Z_OK || result == Z_STREAM_END) && z.avail_out == 0;
    inflateEnd(&z);
    return ok;
}

// A shape's placement as the form that holds it would have it: its coordinates into the unit
// square the page draws the stand-in over, the box's top at the square's top.
std::vector<double> ShapeMatrix(const CPrintedPictures::Encoded& at)
{
    const double x = at.box[0], y = at.box[1], w = at.box[2], h = at.box[3];
    return {1 / w, 0, 0, -1 / h, -x / w, (y + h) / h};
}

QPDFObjectHandle Real(double value)
{
    return QPDFObjectHandle::newReal(value, 12, true);
}

bool IsPdfSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsPdfDelimiter(char c)
{
    return IsPdfSpace(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

// A page's content (as the PDF writer made it) with the shapes drawn once put in place of their
// stand-ins: where the content draws one of those pictures ("/Name Do"), the shape's content
// goes in its place, under the matrix its form would have had.
std::string InlineShapes(const std::string& page, CPrintedPictures* pictures,
                         const std::map<std::string, CPrintedPictures::Encoded>& shapes)
{
    std::string out;
    out.reserve(page.size() + shapes.size() * 1024);
    std::size_t copied = 0;
    for (std::size_t at = page.find("Do"); at != std::string::npos; at = page.find("Do", at + 2)) {
        if (at == 0 || !IsPdfSpace(page[at - 1]) ||
            (at + 2 < page.size() && !IsPdfDelimiter(page[at + 2])))
            continue;
        std::size_t end = at;
        while (end > copied && IsPdfSpace(page[end - 1]))
            --end;
        std::size_t start = end;
        while (start > copied && !IsPdfDelimiter(page[start - 1]))
            --start;
        if (start == copied || page[start - 1] != '/')
            continue;
        --start;
        const auto it = shapes.find(page.substr(start, end - start));
        if (it == shapes.end())
            continue;
        const QByteArray content = pictures->ReadShape(it->second);
        if (content.isEmpty())
            throw std::runtime_error("shape cannot be read");
        out.append(page, copied, start - copied);
        out += "q\n";
        for (const double v : ShapeMatrix(it->second))
            out += Real(v).unparse() + ' ';
        out += "cm\n";
        out.append(content.constData(), std::size_t(content.size()));
        out += "Q";
        copied = at + 2;
    }
    out.append(page, copied, std::string::npos);
    return out;
}

// Puts the shapes a page draws once (a code's cells) into its content rather than into forms
// of their own (a form is worth its bytes for a shape drawn again and again): their stand-ins
// leave the page's resources. True when the page had any.
bool PutPageShapesDrawnOnce(QPDF& pdf, QPDFPageObjectHelper& page, CPrintedPictures* pictures)
{
    if (!pictures)
        return false;
    QPDFObjectHandle xobjects = page.getAttribute("/Resources", false).getKey("/XObject");
    if (!xobjects.isDictionary())
        return false;
    std::map<std::string, CPrintedPictures::Encoded> once;
    for (auto& [name, image] : page.getImages()) {
        unsigned char mark[CPrintedPictures::kMarkBytes];
        CPrintedPictures::Encoded at;
        if (StandInMark(image, mark, sizeof mark) && pictures->Find(mark, sizeof mark, &at) &&
            at.shape && at.draws == 1)
            once.emplace(name, at);
    }
    if (once.empty())
        return false;
    Pl_Buffer buffer("page content");
    page.pipeContents(&buffer);
    const std::shared_ptr<Buffer> data = buffer.getBufferSharedPointer();
    const std::string content = InlineShapes(
        std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), pictures,
        once);
    uLongf size = compressBound(uLong(content.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(content.data()), uLong(content.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("page content cannot be compressed");
    packed.resize(size);
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
    page.getObjectHandle().replaceKey("/Contents", stream);
    for (const auto& shape : once)
        xobjects.removeKey(shape.first);
    return true;
}

} // namespace

struct CPdfJoiner::Data {
    QPDF joined;
    std::unique_ptr<QPDFPageDocumentHelper> pages;
    // The inputs are read again while the joined file is written: they live until then.
    std::vector<std::unique_ptr<QPDF>> inputs;
    std::shared_ptr<PictureProvider> pictures = std::make_shared<PictureProvider>();
    std::size_t pageCount = 0;
    // The pictures taken in so far, by their dictionary and stored data: a picture that each
    // file holds (the card's picture, on every worker's file) is written once.
    std::map<std::string, QPDFObjectHandle> images;
    // The printed pictures put in so far, by their pixels' digest and size (shapes by the
    // digest of their content): a band or a glyph that several files printed is written once.
    std::map<std::array<std::uint64_t, 3>, QPDFObjectHandle> bands;
};

namespace {

// The same picture as one taken in before, known by its dictionary (without its length) and a
// digest of its stored data; a picture with a mask of its own is left as it is.
std::string ImageKey(QPDFObjectHandle image)
{
    QPDFObjectHandle dict = image.getDict();
    if (dict.hasKey("/SMask") || dict.hasKey("/Mask"))
        return {};
    std::string key;
    for (const std::string& name : dict.getKeys()) {
        if (name == "/Length")
            continue;
        key += name;
        key += ' ';
        key += dict.getKey(name).unparse();
        key += '\n';
    }
    const std::shared_ptr<Buffer> data = image.getRawStreamData();
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(data->getBuffer()),
                                                qsizetype(data->getSize())),
                                 QCryptographicHash::Sha256);
    key += std::to_string(data->getSize());
    key.append(digest.constData(), std::size_t(digest.size()));
    return key;
}

} // namespace

CPdfJoiner::CPdfJoiner() : d(std::make_unique<Data>())
{
    d->joined.emptyPDF();
    d->pages = std::make_unique<QPDFPageDocumentHelper>(d->joined);
}

CPdfJoiner::~CPdfJoiner() = default;

bool CPdfJoiner::Add(const QString& part, QString* error)
{
    return Add(part, nullptr, error);
}

bool CPdfJoiner::Add(const QString& part, CPrintedPictures* pictures, QString* error)
{
    try {
        auto input = std::make_unique<QPDF>();
        input->processFile(part.toLocal8Bit().constData());
        const std::size_t before = d->pageCount;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*input).getAllPages()) {
            d->pages->addPage(page, false);
            ++d->pageCount;
        }
        // The pages as taken in: their stand-ins become the pictures and shapes they stand for,
        // and a picture or shape taken in before with another file is used again. What a
        // picture of this file became is looked at once, however many pages draw it.
        const auto settle = [&](QPDFObjectHandle image, bool share) -> QPDFObjectHandle {
            unsigned char mark[CPrintedPictures::kMarkBytes];
            CPrintedPictures::Encoded at;
            if (!pictures || !StandInMark(image, mark, sizeof mark) ||
                !pictures->Find(mark, sizeof mark, &at)) {
                const std::string key = share ? ImageKey(image) : std::string();
                return key.empty() ? image : d->images.emplace(key, image).first->second;
            }
            const std::array<std::uint64_t, 3> band = {
                at.digest[0], at.digest[1],
                at.shape ? ~std::uint64_t(0)
                         : (std::uint64_t(at.width) << 32) | unsigned(at.height)};
            if (share) {
                const auto [known, fresh] = d->bands.emplace(band, image);
                if (!fresh)
                    return known->second;
            }
            d->pictures->Add(image.getObjGen(), pictures, at);
            QPDFObjectHandle dict = image.getDict();
            for (const char* key : {"/Width", "/Height", "/BitsPerComponent", "/ColorSpace",
                                    "/Decode", "/ImageMask", "/Interpolate", "/Intent"})
                dict.removeKey(key);
            if (at.shape) {
                // A form of the shape's content: its coordinates go into the unit square the
                // page draws the stand-in over, the box's top at the square's top.
                image.replaceStreamData(d->pictures, QPDFObjectHandle::newName("/FlateDecode"),
                                        QPDFObjectHandle::newNull());
                const double x = at.box[0], y = at.box[1], w = at.box[2], h = at.box[3];
                std::vector<QPDFObjectHandle> matrix;
                for (const double v : ShapeMatrix(at))
                    matrix.push_back(Real(v));
                dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
                dict.replaceKey("/BBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                             Real(x), Real(y), Real(x + w), Real(y + h)}));
                dict.replaceKey("/Matrix", QPDFObjectHandle::newArray(matrix));
                return image;
            }
            image.replaceStreamData(d->pictures, QPDFObjectHandle::newName("/DCTDecode"),
                                    QPDFObjectHandle::newNull());
            dict.replaceKey("/Width", QPDFObjectHandle::newInteger(at.width));
            dict.replaceKey("/Height", QPDFObjectHandle::newInteger(at.height));
            dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
            dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
            return image;
        };
        std::map<QPDFObjGen, QPDFObjectHandle> settled;
        std::vector<QPDFPageObjectHelper> added = d->pages->getAllPages();
        for (std::size_t i = before; i < added.size(); ++i) {
            QPDFObjectHandle xobjects =
                added[i].getAttribute("/Resources", false).getKey("/XObject");
            const bool share = xobjects.isDictionary();
            if (share)
                PutPageShapesDrawnOnce(d->joined, added[i], pictures);
            for (auto& [name, image] : added[i].getImages()) {
                auto it = settled.find(image.getObjGen());
                if (it == settled.end())
                    it = settled.emplace(image.getObjGen(), settle(image, share)).first;
                if (it->second.getObjGen() == image.getObjGen())
                    continue;
                if (share)
                    xobjects.replaceKey(name, it->second);
                else // a page whose pictures cannot be pointed elsewhere gets its own
                    settle(image, false);
            }
        }
        if (d->inputs.empty()) {
            QPDFObjectHandle info = input->getTrailer().getKey("/Info");
            if (info.isDictionary() && info.isIndirect())
                d->joined.getTrailer().replaceKey("/Info", d->joined.copyForeignObject(info));
        }
        d->inputs.push_back(std::move(input));
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

namespace {

// Writes pdf into target, which is replaced whole or not at all; false with the reason in error.
bool WritePdf(QPDF& pdf, const QString& target, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    CAtomicFile file(target);
    if (!file.Open())
        return fail(file.ErrorString());
    try {
        AtomicFilePipeline out(file);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&out);
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.write();
    } catch (const std::exception& e) {
        file.Cancel();
        return fail(QString::fromLocal8Bit(e.what()));
    }
    if (!file.Commit())
        return fail(file.ErrorString());
    return true;
}

} // namespace

bool CPdfJoiner::PutShapesDrawnOnce(const QString& part, CPrintedPictures* pictures,
                                    QString* error)
{
    QPDF pdf;
    try {
        pdf.processFile(part.toLocal8Bit().constData());
        bool changed = false;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
            changed = PutPageShapesDrawnOnce(pdf, page, pictures) || changed;
        if (!changed)
            return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    // Written beside the file and put in its place: the file is read while it is written.
    return WritePdf(pdf, part, error);
}

bool CPdfJoiner::Write(const QString& target, QString* error)
{
    if (d->inputs.empty()) {
        if (error)
            *error = QStringLiteral("no pages");
        return false;
    }
    return WritePdf(d->joined, target, error);
}
