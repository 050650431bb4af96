// The scanner access of the program: a thin layer over SANE. The library is started once per
// use (Init/Exit are counted), devices are listed by name, and one device is opened, its
// options read and set by name, and a scan read frame by frame.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct SaneDeviceInfo {
    QString name;
    QString vendor;
    QString model;
    QString type;
    QString Label() const;
};

// The constraint of a numeric option: a range (min, max, step 0 when any value) or a list.
struct SaneNumberConstraint {
    bool valid = false;
    double min = 0, max = 0, quant = 0;
    std::vector<double> list;
};

// What the next frame of a scan holds.
struct SaneFrame {
    enum Format { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };
    int format = Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1; // -1 while unknown
    int depth = 8;
};

class CSaneScanner {
public:
    // Status codes of the scanner calls (those of SANE).
    enum Status {
        Good = 0,
        Unsupported = 1,
        Cancelled = 2,
        Busy = 3,
        Inval = 4,
        Eof = 5,
        NoMem = 10
    };

    // Starts the library (counted); false when it cannot start.
    static bool Init();
    static void Exit();
    // The devices the library finds (it must be started); localOnly skips network devices.
    static std::vector<SaneDeviceInfo> Devices(bool localOnly);
    static QString StatusText(int status);

    CSaneScanner();
    ~CSaneScanner();
    CSaneScanner(const CSaneScanner&) = delete;
    CSaneScanner& operator=(const CSaneScanner&) = delete;

    // Opens the device of that name (empty: the first device found); a status code.
    int Open(const QString& name);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    QString DeviceName() const { return m_name; }

    // Options by their SANE names ("resolution", "mode", "tl-x" ...).
    bool HasOption(const char* name) const;
    bool IsActive(const char* name) const;
    // Numeric options (integer or fixed); lengths in millimetres.
    bool GetNumber(const char* name, double& value) const;
    bool SetNumber(const char* name, double value);
    SaneNumberConstraint NumberConstraint(const char* name) const;
    QString GetString(const char* name) const;
    bool SetString(const char* name, const QString& value);
    QStringList StringList(const char* name) const;

    // A scan: Start, then per frame Parameters and Read until Eof; Cancel ends it early (and
    // must follow the last frame as well).
    int Start();
    int Parameters(SaneFrame& frame) const;
    int Read(unsigned char* buffer, int maxLength, int& length);
    void Cancel();

private:
    int Find(const char* name) const;

    void* m_handle = nullptr;
    QString m_name;
};
