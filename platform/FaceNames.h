// Face names of stored documents and fonts to installed font families. The Windows Japanese
// faces map to the IPA families; other faces go through fontconfig's best match. A face that
// begins with "@" is the vertical form of the same family.
#pragma once

#include <QString>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The installed family for a face (the "@" of a vertical face is ignored). Never empty.
QString MapFaceName(const QString& windowsFace);
// The same for a face in CP932 bytes (a LOGFONT face name).
QString MapFaceName(const std::string& cp932Face);
// True when the face names the vertical form ("@" first).
bool IsVerticalFace(const QString& face);
bool IsVerticalFace(const std::string& cp932Face);
// The face without its leading "@".
QString HorizontalFace(const QString& face);
// The fixed pairs (Windows face, installed family).
const std::vector<std::pair<QString, QString>>& FaceNameTable();
// The file of the installed font that best matches a family, weight (FW_ scale) and slant,
// through fontconfig; empty when none. faceIndex receives the face within the file. Each
// family, weight and slant is asked once; the answer is kept for the rest of the run.
QString FindFontFile(const QString& family, int weight = 400, bool italic = false,
                     int* faceIndex = nullptr);

// Held around each of our calls into fontconfig: the print workers draw at the same time, and
// each of them looks up fonts; one question is asked at a time.
std::mutex& FontConfigMutex();
