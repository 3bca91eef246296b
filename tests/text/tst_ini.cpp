/*
 * Checks the lookup of one value in an INI file by section and key. Each row gives the raw bytes
 * of a file, the names to look up and the expected text; readString writes the bytes into a
 * temporary directory, opens the file with TIniFile, compares the value and then checks that the
 * bytes are unchanged. Using bytes instead of text lets the rows fix line ends and encodings as
 * well. Rows that expect the default stand for a key that was not found, which differs from a key
 * that is present but empty.
 */
#include "platform/text/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using plat::TIniFile;

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void missingFile();

private:
    // Created with the test object and deleted with its contents when that object goes. The slots
    // share it, so missingFile uses a file name that readString does not write.
    QTemporaryDir m_dir;
};

void TestIniFile::readString_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Must equal the default that readString passes in. None of the contents holds this word, so
    // getting it back proves that the key was not found.
    const QString def = QStringLiteral("Standard");
    const QByteArray basic = "[BDados]\nTipo=Interbase\nCaminho=srv:/dados/base.fdb\n";

    QTest::newRow("plain") << basic << "BDados"
                           << "Caminho"
                           << "srv:/dados/base.fdb";
    QTest::newRow("names ignore letter case") << QByteArray("[bdados]\nTIPO=Interbase\n") << "BDados"
                                              << "tipo"
                                              << "Interbase";
    QTest::newRow("value keeps its letter case") << QByteArray("[BDados]\nTipo=InterBase\n") << "BDados"
                                                 << "Tipo"
                                                 << "InterBase";
    // Blanks and tabs are dropped before the bracket, inside it, around the key and around the
    // value.
    QTest::newRow("blanks around names and values")
        << QByteArray("  [ BDados ]  \n \t Tipo \t=  Interbase  \n") << "BDados"
        << "Tipo"
        << "Interbase";
    // Quotes are the way to keep outer blanks: without them this value would be trimmed as in the
    // row above. One enclosing pair is removed.
    QTest::newRow("double quotes removed, inner blanks kept")
        << QByteArray("[BDados]\nCaminho=\" C:\\Dados \"\n") << "BDados"
        << "Caminho"
        << " C:\\Dados ";
    QTest::newRow("single quotes removed") << QByteArray("[BDados]\nCaminho='C:\\Dados'\n") << "BDados"
                                           << "Caminho"
                                           << "C:\\Dados";
    QTest::newRow("unmatched quotes kept") << QByteArray("[BDados]\nCaminho='C:\\Dados\"\n") << "BDados"
                                           << "Caminho"
                                           << "'C:\\Dados\"";
    // A single quote character is both the first and the last of the value, so comparing the two
    // ends is not enough: removing a pair takes at least two characters.
    QTest::newRow("lone quote kept") << QByteArray("[BDados]\nCaminho=\"\n") << "BDados"
                                     << "Caminho"
                                     << "\"";
    QTest::newRow("empty quotes give empty") << QByteArray("[BDados]\nCaminho=\"\"\n") << "BDados"
                                             << "Caminho"
                                             << "";
    // Covers a comment with and without a blank after the semicolon. If either were read as a key,
    // MSSQL would win as the first match.
    QTest::newRow("comment line skipped")
        << QByteArray("[BDados]\n; Tipo=MSSQL\n;Tipo=MSSQL\nTipo=Interbase\n") << "BDados"
        << "Tipo"
        << "Interbase";
    QTest::newRow("commented key is missing") << QByteArray("[BDados]\n;Tipo=MSSQL\n") << "BDados"
                                              << "Tipo" << def;
    // A semicolon starts a comment at the beginning of a line, not in the middle of a value.
    QTest::newRow("semicolon inside a value kept") << QByteArray("[BDados]\nTipo=MSSQL ; old\n") << "BDados"
                                                   << "Tipo"
                                                   << "MSSQL ; old";
    // The line is split at its first equals sign: key "Caminho", value "a=b".
    QTest::newRow("equals sign inside a value kept") << QByteArray("[BDados]\nCaminho=a=b\n") << "BDados"
                                                     << "Caminho"
                                                     << "a=b";
    // The second key differs in letter case but still counts as a duplicate, and the earlier line
    // is the one used.
    QTest::newRow("first key wins") << QByteArray("[BDados]\nTipo=MSSQL\ntipo=Interbase\n") << "BDados"
                                    << "Tipo"
                                    << "MSSQL";
    QTest::newRow("first section wins")
        << QByteArray("[BDados]\nTipo=MSSQL\n[Outra]\nX=1\n[BDADOS]\nTipo=Interbase\n") << "BDados"
        << "Tipo"
        << "MSSQL";
    // Sections of the same name are not merged. Caminho stands in the second [BDados] alone, so
    // the search ends with the first one and gives the default.
    QTest::newRow("later section of the same name ignored")
        << QByteArray("[BDados]\nTipo=MSSQL\n[BDados]\nCaminho=C:\\Outro\n") << "BDados"
        << "Caminho" << def;
    QTest::newRow("key of another section")
        << QByteArray("[Outra]\nTipo=MSSQL\n[BDados]\nCaminho=x\n") << "BDados"
        << "Tipo" << def;
    QTest::newRow("key before any section") << QByteArray("Tipo=MSSQL\n[BDados]\n") << "BDados"
                                            << "Tipo" << def;
    QTest::newRow("missing section") << basic << "Outra"
                                     << "Tipo" << def;
    QTest::newRow("missing key") << basic << "BDados"
                                 << "Senha" << def;
    QTest::newRow("line without equals sign is no key") << QByteArray("[BDados]\nTipo\n") << "BDados"
                                                        << "Tipo" << def;
    // A key with nothing after the equals sign gives an empty text, not the default.
    QTest::newRow("present but empty") << QByteArray("[BDados]\nCaminho=\n") << "BDados"
                                       << "Caminho"
                                       << "";
    QTest::newRow("present, blanks only") << QByteArray("[BDados]\nCaminho=   \n") << "BDados"
                                          << "Caminho"
                                          << "";
    QTest::newRow("empty file") << QByteArray() << "BDados"
                                << "Tipo" << def;
    // The carriage return belongs to the line end; left on the value, it would make "srv:/base\r"
    // and fail the comparison.
    QTest::newRow("CRLF lines") << QByteArray("[BDados]\r\nTipo=Interbase\r\nCaminho=srv:/base\r\n")
                                << "BDados"
                                << "Caminho"
                                << "srv:/base";
    QTest::newRow("last line without line end") << QByteArray("[BDados]\r\nCaminho=srv:/base") << "BDados"
                                                << "Caminho"
                                                << "srv:/base";
    // Bytes C3 A1 are U+00E1 in UTF-8. The hex escape stops at the 'r', which is no hex digit, so
    // the literal needs no split.
    QTest::newRow("UTF-8") << QByteArray("[BDados]\nCaminho=C:\\Usu\xc3\xa1rios\n") << "BDados"
                           << "Caminho" << QStringLiteral("C:\\Usu\u00e1rios");
    // The three mark bytes stand before the '['. Unless they are skipped, the first line is not
    // seen as a section header and the key is lost.
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xef\xbb\xbf[BDados]\nTipo=MSSQL\n") << "BDados"
        << "Tipo"
        << "MSSQL";
    // A lone E1 followed by 'r' is not valid UTF-8, so the content has to be taken as Latin-1,
    // where E1 is U+00E1.
    QTest::newRow("ANSI (Latin-1)") << QByteArray("[BDados]\nCaminho=C:\\Usu\xe1rios\n") << "BDados"
                                    << "Caminho" << QStringLiteral("C:\\Usu\u00e1rios");
    // The longest value that stays whole. The next row, with 3000 characters, loses its last 953.
    QTest::newRow("2047 characters kept") << "[BDados]\nCaminho=" + QByteArray(2047, 'x') + "\n"
                                          << "BDados"
                                          << "Caminho" << QString(2047, u'x');
    QTest::newRow("longer value cut to 2047") << "[BDados]\nCaminho=" + QByteArray(3000, 'x') + "\n"
                                              << "BDados"
                                              << "Caminho" << QString(2047, u'x');
}

void TestIniFile::readString() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("Brivanta.ini"));
    QFile file(path);
    // Each row reuses the same file name, so Truncate is needed to drop what a longer earlier row
    // left behind.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // Closing flushes QFile's buffer. Without it the reader could find the file empty or
    // incomplete.
    file.close();

    const TIniFile ini(path);
    QCOMPARE(ini.readString(section, key, QStringLiteral("Standard")), expected);

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content); // never written
}

// A file that does not exist acts like an empty one: the lookup gives the default, and neither
// opening nor reading may create the file. filePath() merely builds the name.
void TestIniFile::missingFile() {
    const QString path = m_dir.filePath(QStringLiteral("absent.ini"));
    const TIniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("BDados"), QStringLiteral("Caminho"),
                            QStringLiteral("C:\\Sistemas\\Dados")),
             QStringLiteral("C:\\Sistemas\\Dados"));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini.moc"
