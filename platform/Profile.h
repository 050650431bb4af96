// The application's settings profile: values by section and name, kept with QSettings in an
// INI file of the organisation "TOVAN SYSTEMS" and the application "カルセトニア３".
// Section and value names are given as the program spells them; string values are CP932.
// When the file's place holds something that is not a regular file (a named pipe, a device, a
// folder, a link leading nowhere), the values are kept for the run only and the writers answer
// false: that file is never opened nor replaced.
#pragma once

#include <QString>
#include <string>
#include <vector>

class CProfile {
public:
    static int GetProfileInt(const QString& section, const QString& entry, int defaultValue);
    static bool WriteProfileInt(const QString& section, const QString& entry, int value);

    static std::string GetProfileString(const QString& section, const QString& entry,
                                        const std::string& defaultValue = {});
    static bool WriteProfileString(const QString& section, const QString& entry,
                                   const std::string& value);

    // Texts kept as they are rather than as CP932 (file paths): defaultValue when missing. A
    // value written by WriteProfileString reads as the same text.
    static QString GetProfileText(const QString& section, const QString& entry,
                                  const QString& defaultValue = QString());
    static bool WriteProfileText(const QString& section, const QString& entry,
                                 const QString& value);
    // Removes a section with all its values.
    static void RemoveSection(const QString& section);

    // Answers false (and leaves data empty) when the value is missing.
    static bool GetProfileBinary(const QString& section, const QString& entry,
                                 std::vector<unsigned char>& data);
    static bool WriteProfileBinary(const QString& section, const QString& entry,
                                   const std::vector<unsigned char>& data);

    // The INI file in use. Tests point the profile at a file of their own.
    static QString FileName();
    static void SetFileName(const QString& path);
    static void Sync();
};
