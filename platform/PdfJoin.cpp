#include "PdfJoin.h"

#include "CAtomicFile.h"

// qpdf's own smart pointers are std::shared_ptr (no transition warnings).
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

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

} // namespace

struct CPdfJoiner::Data {
    QPDF joined;
    std::unique_ptr<QPDFPageDocumentHelper> pages;
    // The inputs are read again while the joined file is written: they live until then.
    std::vector<std::unique_ptr<QPDF>> inputs;
};

CPdfJoiner::CPdfJoiner() : d(std::make_unique<Data>())
{
    d->joined.emptyPDF();
    d->pages = std::make_unique<QPDFPageDocumentHelper>(d->joined);
}

CPdfJoiner::~CPdfJoiner() = default;

bool CPdfJoiner::Add(const QString& part, QString* error)
{
    try {
        auto input = std::make_unique<QPDF>();
        input->processFile(part.toLocal8Bit().constData());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*input).getAllPages())
            d->pages->addPage(page, false);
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

bool CPdfJoiner::Write(const QString& target, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (d->inputs.empty())
        return fail(QStringLiteral("no pages"));
    CAtomicFile file(target);
    if (!file.Open())
        return fail(file.ErrorString());
    try {
        AtomicFilePipeline out(file);
        QPDFWriter writer(d->joined);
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
