// Tests that scan: SANE pointed at a configuration folder of the test program, holding the
// "test" backend (its virtual scanners) or no backend at all.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// Points SANE at a configuration of its own, with the "test" backend or with none. SANE reads
// the folder's name once per process, so every test of the process shares one folder and only
// its dll.conf changes.
class ScopedSaneConfig {
public:
    explicit ScopedSaneConfig(bool testBackend, const QByteArray& testConf = QByteArray())
    {
        static QTemporaryDir folder;
        static const bool pointed = [] {
            qputenv("SANE_CONFIG_DIR", folder.path().toLocal8Bit());
            return true;
        }();
        (void)pointed;
        QFile conf(folder.filePath(QStringLiteral("dll.conf")));
        conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
        conf.write(testBackend ? "test\n" : "");
        QFile test(folder.filePath(QStringLiteral("test.conf")));
        test.open(QIODevice::WriteOnly | QIODevice::Truncate);
        test.write(testConf);
    }
};
