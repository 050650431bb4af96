#include "CImeHelper.h"

#include "Profile.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kConversionProperty = "quorviImeConversion";
constexpr const char* kSentenceProperty = "quorviImeSentence";
// What a field starts with: native full-width input with romaji.
constexpr DWORD kDefaultConversion = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;

// The built-in back end: input-method hints of the field (see the header).
class QtImeBackend : public IImeBackend {
public:
    void* GetContext(QWidget* window) override
    {
        if (!window || !window->testAttribute(Qt::WA_WState_Created))
            return nullptr;
        return window;
    }
    void ReleaseContext(QWidget*, void*) override { }
    int GetOpenStatus(void* context) override
    {
        auto* w = static_cast<QWidget*>(context);
        return w->inputMethodHints() & Qt::ImhLatinOnly ? 0 : 1;
    }
    bool SetOpenStatus(void* context, int open) override
    {
        auto* w = static_cast<QWidget*>(context);
        Qt::InputMethodHints hints = w->inputMethodHints();
        hints.setFlag(Qt::ImhLatinOnly, open == 0);
        Apply(w, hints);
        return true;
    }
    bool GetConversionStatus(void* context, DWORD& conversion, DWORD& sentence) override
    {
        auto* w = static_cast<QWidget*>(context);
        const QVariant c = w->property(kConversionProperty);
        conversion = c.isValid() ? c.toUInt() : kDefaultConversion;
        sentence = w->property(kSentenceProperty).toUInt();
        return true;
    }
    bool SetConversionStatus(void* context, DWORD conversion, DWORD sentence) override
    {
        auto* w = static_cast<QWidget*>(context);
        w->setProperty(kConversionProperty, QVariant::fromValue(uint(conversion)));
        w->setProperty(kSentenceProperty, QVariant::fromValue(uint(sentence)));
        Qt::InputMethodHints hints = w->inputMethodHints();
        hints.setFlag(Qt::ImhPreferLatin, (conversion & IME_CMODE_NATIVE) == 0);
        Apply(w, hints);
        return true;
    }

private:
    static void Apply(QWidget* w, Qt::InputMethodHints hints)
    {
        if (w->inputMethodHints() == hints)
            return;
        w->setInputMethodHints(hints);
        if (w->hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImHints);
    }
};

QtImeBackend g_qtBackend;
IImeBackend* g_backend = nullptr;

} // namespace

void CImeHelper::SetBackend(IImeBackend* backend)
{
    g_backend = backend;
}

IImeBackend* CImeHelper::Backend()
{
    return g_backend ? g_backend : &g_qtBackend;
}

CImeHelper::CImeHelper(QWidget* window, int saveNow, int reserved)
    : m_pWindow(window), m_nReserved(reserved), m_bSaveAtConstruction(saveNow)
{
    if (m_bSaveAtConstruction)
        SaveState();
}

CImeHelper::~CImeHelper()
{
    RestoreState();
}

int CImeHelper::SaveState()
{
    if (m_bSaved || !m_pWindow)
        return 0;
    IImeBackend* ime = Backend();
    void* context = ime->GetContext(m_pWindow);
    if (!context)
        return 0;
    m_nSavedOpen = ime->GetOpenStatus(context);
    ime->GetConversionStatus(context, m_nSavedConversion, m_nSavedSentence);
    m_bSaved = 1;
    ime->ReleaseContext(m_pWindow, context);
    return 1;
}

void CImeHelper::RestoreState()
{
    if (!m_bSaved)
        return;
    if (m_pWindow) {
        IImeBackend* ime = Backend();
        if (void* context = ime->GetContext(m_pWindow)) {
            ime->SetConversionStatus(context, m_nSavedConversion, m_nSavedSentence);
            ime->SetOpenStatus(context, m_nSavedOpen);
            ime->ReleaseContext(m_pWindow, context);
        }
    }
    m_bSaved = 0;
}

int CImeHelper::SetOpen(int open)
{
    if (!m_pWindow)
        return 0;
    IImeBackend* ime = Backend();
    if (void* context = ime->GetContext(m_pWindow)) {
        ime->SetOpenStatus(context, open);
        ime->ReleaseContext(m_pWindow, context);
    }
    return 0;
}

DWORD CImeHelper::ComputeConversion(DWORD current, int kind, int fullWidth)
{
    DWORD mode = current;
    if (kind == 1)
        mode |= IME_CMODE_NATIVE | IME_CMODE_KATAKANA;
    else if (kind == 2)
        mode = (mode & ~IME_CMODE_KATAKANA) | IME_CMODE_NATIVE;
    else
        mode &= ~IME_CMODE_NATIVE;
    if (fullWidth)
        mode |= IME_CMODE_FULLSHAPE;
    else
        mode &= ~IME_CMODE_FULLSHAPE;
    return mode;
}

int CImeHelper::SetConversionMode(int kind, int fullWidth, QWidget* target, int)
{
    QWidget* window = target ? target : m_pWindow;
    if (!window)
        return 0;
    IImeBackend* ime = Backend();
    void* context = ime->GetContext(window);
    if (!context)
        return 0;
    const int open = ime->GetOpenStatus(context);
    if (!open)
        ime->SetOpenStatus(context, 1);
    DWORD conversion = 0, sentence = 0;
    ime->GetConversionStatus(context, conversion, sentence);
    if (!m_bSaved) {
        m_nSavedOpen = open;
        m_nSavedConversion = conversion;
        m_nSavedSentence = sentence;
        m_bSaved = 1;
    }
    const DWORD mode = ComputeConversion(conversion, kind, fullWidth);
    int answer = 1;
    if (mode != conversion)
        answer = ime->SetConversionStatus(context, mode, sentence) ? 1 : 0;
    ime->ReleaseContext(window, context);
    return answer;
}

int CImeHelper::IsImeEnabled()
{
    return CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("Ime"), 1) != 0;
}
