// The printer driver over CUPS: a queue's maker, its PPD options PageSize (custom sizes too),
// InputSlot (roll paper, disc tray), MediaType, cupsPrintQuality and Borderless, the queue's
// further PPD options for the option editor, and the job options that a driver state gives.
// Codes: standard page sizes keep their printer paper codes (A4 9, ...), other sizes 1000 and
// up, the custom size 256; a source whose name speaks of a roll is 257, of a disc 4, the queue's
// default source 7; media types count from 1 in the queue's order. Borderless printing comes from
// the PPD's Borderless option or its edge-to-edge page sizes, with the media types its
// constraints allow; cartridges are the queue's marker names, counted from 1.
#pragma once

#include "CPrinterDriver.h"

#include <map>

class CCupsPrinterDriver : public CPrinterDriver {
public:
    CCupsPrinterDriver();
    ~CCupsPrinterDriver() override;

    // The names of the machine's CUPS queues.
    static QStringList QueueNames();
    // What the setup dialog says of a queue: its state, make and model, location and comment
    // (the queue's information text). False when CUPS does not know the queue.
    struct Description {
        QString state, type, location, comment;
    };
    static bool Describe(const QString& device, Description& out);

    QString GetMake(const QString& device) override;
    bool GetDefaults(const QString& device, CPrinterDriverState& state) override;
    bool GetChoices(const QString& device, DriverList list, CDriverChoiceList& out) override;
    bool GetUserSizeRange(const QString& device, int& minWidth, int& minLength, int& maxWidth,
                          int& maxLength) override;
    bool GetPaperDimensions(const QString& device, int code, int& width, int& length) override;
    bool TranslatePaperNumber(const QString& device, int number, int& code) override;
    bool Supports(const QString& device, DriverFeature feature) override;
    bool Validate(const QString& device, CPrinterDriverState& state) override;
    QStringList JobOptions(const QString& device, const CPrinterDriverState& state) override;
    bool GetOptions(const QString& device, const CPrinterDriverState& state,
                    CDriverOptionList& out) override;
    bool SetOption(const QString& device, CPrinterDriverState& state, const QString& keyword,
                   const QString& choice) override;

    struct Choice {
        int code = 0;
        QString keyword; // the PPD choice
        QString text;    // shown name
        int width = 0, length = 0;
    };
    struct Queue {
        bool read = false;
        bool valid = false;
        QString make;
        std::vector<Choice> sizes, sources, media, qualities;
        // The ink cartridges (the queue's marker names) and the media types that may be
        // printed borderless (those the PPD does not constrain against borderless printing).
        std::vector<Choice> cartridges, borderlessMedia;
        // Page sizes printed to the edge (".Borderless" or "FullBleed" names, or an imageable
        // area of the whole page).
        bool borderlessSizes = false;
        bool customSize = false;
        int minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
        bool borderlessOption = false;
        // Every option the queue shows its users, in the queue's order; current is the default.
        CDriverOptionList options;
        CPrinterDriverState defaults;
    };

private:
    const Queue& Read(const QString& device);
    std::map<QString, Queue> m_queues;
};
