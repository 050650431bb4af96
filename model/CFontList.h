// A list of font descriptions: the font families of the screen (filled through fontconfig), or a
// document's font-name table (face names only). Also the fixed list of font sizes.
#pragma once

#include "platform/WinGdi.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;
class CDC;
class QComboBox;
class QListWidget;
struct _FcConfig;

// A font family as the font list keeps it: its LOGFONT (CP932 face name of at most 31 bytes),
// full name and style name. 156 bytes.
struct ENUMLOGFONT {
    LOGFONT elfLogFont;
    CHAR elfFullName[64] = {};
    CHAR elfStyle[32] = {};
};
static_assert(sizeof(ENUMLOGFONT) == 156);

// Font type flag of an enumerated family.
constexpr int TRUETYPE_FONTTYPE = 0x0004;

class CFontList {
public:
    // The longest face name a record holds, in bytes.
    static constexpr std::size_t kMaxFaceBytes = LF_FACESIZE - 1;

    CFontList();
    ~CFontList();
    CFontList(const CFontList&) = delete;
    CFontList& operator=(const CFontList&) = delete;

    void RemoveAll();
    int GetCount() const { return int(m_records.size()); }

    // Empties the list, then adds one record per outline font family (TrueType or OpenType)
    // installed for the device; faces beginning with "@" are left out. A family is listed under
    // its Japanese name when it has one that code page 932 can hold, else under its first name;
    // the character set is SHIFTJIS_CHARSET when the family covers Japanese, else ANSI_CHARSET.
    // The Windows faces that the face-name table maps to a listed family are listed too, with
    // that family's description. Answers 1 when at least one record was added, else 0. The
    // device plays no part: every device draws with the same installed fonts.
    BOOL Enumerate(CDC* dc = nullptr);

    // Reorders by face name, ascending when the flag is nonzero: Japanese collation ignoring
    // character width, kana type and case. Names that compare equal come out in the reverse of
    // their previous order.
    void Sort(BOOL ascending = TRUE);

    // The font-name table: DWORD n, then n archive strings. Loading appends one record per name,
    // the face name cut to 31 bytes on a character boundary.
    void Serialize(CArchive& ar);

    // The first record whose face name equals face (exact, case-sensitive); null when none.
    const ENUMLOGFONT* FindFace(const std::string& face) const;
    int FindFaceIndex(const std::string& face) const;
    // Null when number is out of range.
    const ENUMLOGFONT* GetAt(int number) const;
    // The number in this list of the face that other has at number; -1 when there is none.
    int TranslateIndex(int number, const CFontList& other) const;

    // Appends a record with only the face name set (cut to 31 bytes on a character boundary).
    void AddFace(const std::string& face);
    // The face name of a record (CP932).
    static std::string FaceName(const ENUMLOGFONT& record);

    // The families installed on the machine, enumerated once for the whole run (the first
    // caller enumerates them while any other waits) and never changed after: any thread may
    // read it. A print job has it made before its workers start.
    static const CFontList& Installed();

    // The fontconfig configuration Enumerate reads; null (the default) is the current one.
    // Tests give a configuration of their own. The list does not take ownership.
    static void SetFontConfig(_FcConfig* config);

private:
    std::vector<std::unique_ptr<ENUMLOGFONT>> m_records;
};

// The font sizes the size controls offer, in points.
constexpr int kFontSizeCount = 19;
extern const int kFontSizes[kFontSizeCount];

// Empty the control and add the 19 sizes as decimal texts; answer 1.
BOOL FillFontSizeCombo(QComboBox* combo);
BOOL FillFontSizeListBox(QListWidget* list);
