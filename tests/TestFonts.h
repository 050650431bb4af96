// Test fonts: a fontconfig configuration that knows only the font files given, linked into a
// temporary folder, installed as the font list's configuration for the object's lifetime.
#pragma once

#include "model/CFontList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <vector>

// A fontconfig configuration that knows only the fonts linked into a temporary folder.
class TestFonts {
public:
    explicit TestFonts(const std::vector<QString>& files)
    {
        for (const QString& f : files)
            QFile::link(f, m_dir.filePath(QFileInfo(f).fileName()));
        QDir(m_dir.path()).mkdir(QStringLiteral("cache"));
        // (The folders' paths as XML text: a temporary folder's may hold a "&" or a "<".)
        const QByteArray xml = "<fontconfig><dir>" +
            QFile::encodeName(m_dir.path().toHtmlEscaped()) + "</dir><cachedir>" +
            QFile::encodeName(m_dir.filePath(QStringLiteral("cache")).toHtmlEscaped()) +
            "</cachedir></fontconfig>";
        m_config = FcConfigCreate();
        FcConfigParseAndLoadFromMemory(m_config, reinterpret_cast<const FcChar8*>(xml.constData()),
                                       FcTrue);
        FcConfigBuildFonts(m_config);
        CFontList::SetFontConfig(m_config);
    }
    ~TestFonts()
    {
        CFontList::SetFontConfig(nullptr);
        FcConfigDestroy(m_config);
    }
    TestFonts(const TestFonts&) = delete;
    TestFonts& operator=(const TestFonts&) = delete;

private:
    QTemporaryDir m_dir;
    FcConfig* m_config = nullptr;
};
