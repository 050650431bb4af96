// The printer driver beneath the two printer makers' adapters: the choices of a print queue (paper
// sizes, sources, media types, cartridges, qualities), its default settings, and the job options
// that a chosen set of settings gives. CPrinterDriverState is the driver's settings as a plain
// copyable value; the adapters keep one and hand it to the print job. The Linux back end is
// CCupsPrinterDriver; tests script their own.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// Paper codes of the driver state: below 256 the standard printer paper codes (9 = A4),
// 256 the user size (width and length), above 256 sizes the queue names itself.
struct CPrinterDriverState {
    int paperCode = 9;
    int width = 0;  // 1/10 mm, for the user size
    int length = 0; // 1/10 mm, for the user size
    int source = 7; // 7 the normal source, 257 roll paper, 4 the disc tray
    int mediaType = 1;
    int cartridge = 0;
    int quality = 0;     // 1 fine, 2 fast (standard for BJ), 3 fastest; 0 the queue's own
    int orientation = 1; // 1 portrait, 2 landscape
    int copies = 1;
    int borderless = 0;
    int overhang = 0;  // 0 smallest .. 3 largest
    int rollFlags = 0; // bit value 4: roll paper set up
    // The queue's further options the user chose in the option editor (keyword -> choice), for
    // the options the fields above do not cover.
    std::map<QString, QString> options;
    bool operator==(const CPrinterDriverState&) const = default;
};

struct CDriverChoice {
    int code = 0;
    QString name;
};
using CDriverChoiceList = std::vector<CDriverChoice>;

// One option of a queue as the option editor shows it: its keyword and shown name, its choices
// (keyword and shown name) and the choice a driver state holds.
struct CDriverOption {
    QString keyword;
    QString text;
    std::vector<std::pair<QString, QString>> choices;
    QString current;
};
using CDriverOptionList = std::vector<CDriverOption>;

enum class DriverList { PaperSize, PaperSource, MediaType, Cartridge, Quality, BorderlessMedia };
enum class DriverFeature { Borderless, Overhang, DiscTray };

class CPrinterDriver {
public:
    virtual ~CPrinterDriver() = default;

    // The maker of the queue's printer ("EPSON", "Canon", ...); empty when there is no such queue.
    virtual QString GetMake(const QString& device) = 0;
    // The queue's default settings; false when they cannot be read.
    virtual bool GetDefaults(const QString& device, CPrinterDriverState& state) = 0;
    // The choices of one list, in the queue's order; false when the queue refuses.
    virtual bool GetChoices(const QString& device, DriverList list, CDriverChoiceList& out) = 0;
    // The user-size limits in 1/10 mm; false when the queue gives none.
    virtual bool GetUserSizeRange(const QString& device, int& minWidth, int& minLength,
                                  int& maxWidth, int& maxLength) = 0;
    // The size of a listed paper in 1/10 mm; false when unknown.
    virtual bool GetPaperDimensions(const QString& device, int code, int& width, int& length) = 0;
    // The queue's paper code for a maker's paper number; false when it has none.
    virtual bool TranslatePaperNumber(const QString& device, int number, int& code) = 0;
    virtual bool Supports(const QString& device, DriverFeature feature) = 0;
    // Puts the settings to the queue: false when refused. The queue may correct the state (a
    // quality the media does not take, the roll flags of a source).
    virtual bool Validate(const QString& device, CPrinterDriverState& state) = 0;
    // The options a print job gets for the settings: name, value, name, value...
    virtual QStringList JobOptions(const QString& device, const CPrinterDriverState& state) = 0;
    // The queue's options with the choices the state holds; false when the queue lists none
    // (a driver without an option list lists none).
    virtual bool GetOptions(const QString& device, const CPrinterDriverState& state,
                            CDriverOptionList& out);
    // Puts one choice of an option into the state; false when the queue does not offer it.
    virtual bool SetOption(const QString& device, CPrinterDriverState& state,
                           const QString& keyword, const QString& choice);

    // The settings a maker's adapter opens a queue with: the given state, else the queue's
    // defaults, put to the queue; false when the queue's printer is not of the maker (its
    // make starts otherwise), the defaults cannot be read or the queue refuses the state.
    bool OpenMakersQueue(const QString& device, const QString& maker,
                         const CPrinterDriverState* given, CPrinterDriverState& state);

    // The driver the adapters use unless given one (the CUPS back end until replaced).
    static std::shared_ptr<CPrinterDriver> Default();
    static void SetDefault(std::shared_ptr<CPrinterDriver> driver);
};

// Names of a list: the name of a code (empty when not listed), the code of a name (fallback when
// not listed).
QString DriverChoiceName(const CDriverChoiceList& list, int code);
int DriverChoiceCode(const CDriverChoiceList& list, const QString& name, int fallback);
bool DriverChoiceListed(const CDriverChoiceList& list, int code);
