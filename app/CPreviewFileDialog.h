// The program's open-file dialog: the toolkit's own (not the desktop's) file dialog with a
// preview pane and a check box that turns the preview on and off. In picture mode it lists
// bitmaps, metafiles, JPEG, PNG, TIFF, GIF and Photo CD files and shows the selected picture; in
// document mode it lists card documents and design files and shows the thumbnail stored in them.
//
// Also here: the Photo CD import options that the picture loaders ask for when they read a
// Photo CD image.
#pragma once

#include "graphics/CDIB.h"
#include "graphics/CWMF.h"

#include <QFileDialog>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QPainter;
class QPushButton;

class CPreviewFileDialog : public QFileDialog {
    Q_OBJECT
public:
    enum Mode { kPictures = 0, kDocuments = 1 };
    // Kinds of preview LoadPreview answers.
    enum Preview { kNone = 0, kMetafile = 1, kBitmap = 2, kDocumentWithoutPicture = 4 };
    // Control ids of the pane and the check box.
    static constexpr int IDC_PREVIEW_PANE = 1398;
    static constexpr int IDC_PREVIEW_CHECK = 1365;
    // The largest stored thumbnail the preview reads (bytes of its bitmap).
    static constexpr int kMaxThumbnailBytes = 4 * 1024 * 1024;

    // mode 0 pictures (the filter is built here; gif adds the GIF entry), else documents with
    // the caller's filter ("description (patterns)" entries separated by ";;").
    CPreviewFileDialog(bool open, int mode, const QString& defaultExtension,
                       const QString& fileName, const QString& filter, bool gif,
                       QWidget* parent = nullptr);
    ~CPreviewFileDialog() override;

    // The picture-mode filter entries in order; the first lists every kind, GIF included.
    static QStringList BuildPictureFilter(bool gif);

    // The preview follows the file selected in the dialog (an empty path shows nothing).
    void SetCurrentPath(const QString& path);
    const QString& GetCurrentPath() const { return m_strCurrentPath; }
    int GetPreviewFlag() const { return m_bPreview; }
    void SetPreviewFlag(int on);

    // The kind of preview of the current file (Preview) and the picture's size. Loads the
    // picture or the stored thumbnail on first use after a selection.
    int LoadPreview(QSize& size);
    // Reads the thumbnail stored at the head of a card document or design file: 2 when one was
    // read into dib, else 0. Reads at most the head it needs; damaged or foreign files answer 0.
    static int ReadDocumentPreview(const QString& path, CDIB& dib);
    // The picture of w x h fitted into the pane keeping its proportions, centred.
    static QRect FitPicture(const QRect& pane, int w, int h);
    // A file's size as the list shows it: "512 バイト", "1.5 KB", "2.0 MB".
    static QString SizeText(qint64 bytes);
    // Paints the preview pane into rect (the pane's own rectangle).
    void PaintPreview(QPainter& painter, const QRect& rect);
    // The pane as it shows now (tests and the pane widget).
    QImage RenderPreview(const QSize& size);

    // Choosing files: a picture (every kind), a design file, a card document. Empty when
    // cancelled. Each starts in the folder remembered for its kind and remembers the choice.
    static QString GetPictureFile(QWidget* parent);
    static QString GetDesignFile(QWidget* parent);
    static QString GetDocumentFile(QWidget* parent, const QString& startFolder);
    // Runs the modal dialogs above (tests); an empty function restores the normal run.
    using Runner = std::function<int(CPreviewFileDialog&)>;
    static void SetRunner(Runner runner);

    const CDIB& GetPreviewBitmap() const { return m_dib; }

private:
    void OnPreviewCheck(bool on);
    void OnPhotoCdOptions();
    static int Run(CPreviewFileDialog& dialog);

    int m_bPreview = 1;
    int m_nMode = kPictures;
    QString m_strFilter;
    QString m_strCurrentPath;
    CDIB m_dib;
    CWMF m_wmf;
    int m_bTriedDocument = 0; // the thumbnail of the current document was looked for
    QWidget* m_pPane = nullptr;
    QCheckBox* m_pCheck = nullptr;
    QPushButton* m_pPhotoCd = nullptr;
};

// The Photo CD import options: the resolution code (1 to 4) and colour code (11 full colour,
// 10 grey, 13 256 colours) to read a Photo CD image with. Config/PcdSelect nonzero takes the
// stored Config/PcdImageSize and Config/PcdColor; otherwise the options dialog asks. 1 to read
// the image, 0 to cancel it. The picture loaders take it as their Photo CD callback.
int GetPhotoCDOptions(int* resolution, int* colour);
// The codes of the stored choices: size index 0..3 -> resolution 1..4 (else 2); colour index
// 1 -> 11, 2 -> 10, else 13.
int PhotoCdResolutionCode(int sizeIndex);
int PhotoCdColourCode(int colourIndex);

// The Photo CD options dialog: shows the size (0..3) and colour (0..2) choices and takes the
// user's; answers 1 for OK. Without one set, the stored choices are used without asking.
using PhotoCdOptionsDialog = std::function<int(QWidget* parent, int& size, int& colour)>;
void SetPhotoCdOptionsDialog(PhotoCdOptionsDialog dialog);
