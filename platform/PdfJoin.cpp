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

bool JoinPdfFiles(const QStringList& parts, const QString& target, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (parts.isEmpty())
        return fail(QStringLiteral("no pages"));
    CAtomicFile file(target);
    if (!file.Open())
        return fail(file.ErrorString());
    try {
        QPDF joined;
        joined.emptyPDF();
        QPDFPageDocumentHelper pages(joined);
        // The inputs are read while the joined file is written: they live until then.
        std::vector<std::unique_ptr<QPDF>> inputs;
        for (const QString& part : parts) {
            auto input = std::make_unique<QPDF>();
            input->processFile(part.toLocal8Bit().constData());
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*input).getAllPages())
                pages.addPage(page, false);
            if (inputs.empty()) {
                QPDFObjectHandle info = input->getTrailer().getKey("/Info");
                if (info.isDictionary() && info.isIndirect())
                    joined.getTrailer().replaceKey("/Info", joined.copyForeignObject(info));
            }
            inputs.push_back(std::move(input));
        }
        AtomicFilePipeline out(file);
        QPDFWriter writer(joined);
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
