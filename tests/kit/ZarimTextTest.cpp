/*
 * Checks the conversions between the program's byte strings and Qt's strings. Widget text goes
 * through Latin-1, while paths have a conversion pair of their own, tested with a real file
 * because their names may hold characters Latin-1 lacks. Escaping works on the byte string and
 * leaves its Latin-1 bytes as they are.
 */
#include "kit/ZarimText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

TEST(ZarimTextTest, WidgetTextIsLatin1)
{
    EXPECT_EQ(ZarimText("Caf\xe9"), QString::fromUtf8("Caf\xc3\xa9"));
    EXPECT_EQ(ZarimString(QString::fromUtf8("Caf\xc3\xa9")), std::string("Caf\xe9"));
    EXPECT_TRUE(ZarimText(nullptr).isEmpty());
}

TEST(ZarimTextTest, FileNamesOutsideLatin1SurviveTheRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QString::fromUtf8("\xce\xa6\xcf\x89\xcf\x82 \xe5\x85\x89.exr");
    const QString qtPath = QDir(dir.path()).filePath(name);

    const std::string path = ZarimPathString(qtPath);
    EXPECT_EQ(ZarimPath(path), qtPath);

    // A file written by the rest of the program under that name is the one Qt sees.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("data", file);
    std::fclose(file);
    EXPECT_TRUE(QFile::exists(qtPath));
    // Exactly one entry with the original name shows that fopen did not create a differently
    // encoded one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
}

TEST(ZarimTextTest, EscapedTextHasNoMarkup)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    };
    // Text that already looks escaped is escaped again, "&amp;" becoming "&amp;amp;", so it
    // displays as typed.
    const Case cases[] = {
        {"plain path/light.exr", "plain path/light.exr"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"a & b", "a &amp; b"},
        {"<a href='x'>\"q\"</a>", "&lt;a href=&#39;x&#39;&gt;&quot;q&quot;&lt;/a&gt;"},
        {"Caf\xe9 &amp;", "Caf\xe9 &amp;amp;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZarimEscaped(c.text), c.escaped);
    }
}

} // namespace
