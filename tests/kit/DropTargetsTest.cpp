/*
 * Checks what two drop targets accept from dragged MIME data and which text they hand back. The
 * table tests put one QMimeData to both GetDraggedPresetDetails and IsValidDragData, so the two
 * answers cannot drift apart. The text comes back through an output argument that starts as a
 * marker, which shows that a refused drag leaves the caller's string alone. Null data, plain text
 * and an empty type list are tried as well.
 */
#include "kit/CZarimFileDropTarget.h"
#include "kit/CZarimPresetDropTarget.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

std::unique_ptr<QMimeData> PresetDrag(const QByteArray& payload)
{
    auto data = std::make_unique<QMimeData>();
    data->setData("zarim/preset", payload);
    return data;
}

TEST(PresetDropTargetTest, AcceptsExactlyTypeBangName)
{
    struct Case
    {
        const char* name;
        QByteArray payload;
        bool accepted;
        const char* preset;
    };
    // The two payloads with a zero byte give their lengths, 20 and 12, because a QByteArray built
    // from a plain C string would stop at that byte and the text behind it would not reach the
    // target.
    const Case cases[] = {
        {"light-node preset", "lightnode!Softbox", true, "Softbox"},
        {"empty name", "lightnode!", true, ""},
        {"text ends at the first zero byte", QByteArray("lightnode!Key\0junk!x", 20), true, "Key"},
        {"UTF-8 name", "lightnode!Caf\xc3\xa9", true, "Caf\xc3\xa9"},
        {"other case of the type", "LightNode!Softbox", false, nullptr},
        {"no separator", "lightnode", false, nullptr},
        {"three parts", "lightnode!a!b", false, nullptr},
        {"type not accepted", "other!Softbox", false, nullptr},
        {"empty text", "", false, nullptr},
        {"only a zero byte", QByteArray("\0lightnode!x", 12), false, nullptr},
    };
    CZarimPresetDropTarget target(QStringList{"lightnode", "shader"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = PresetDrag(c.payload);
        QString name = "untouched";
        EXPECT_EQ(target.GetDraggedPresetDetails(data.get(), name), c.accepted);
        EXPECT_EQ(target.IsValidDragData(data.get()), c.accepted);
        // The null preset of a refused case is not read, since the marker is compared instead.
        EXPECT_EQ(name, c.accepted ? QString::fromUtf8(c.preset) : QString("untouched"));
    }
}

TEST(PresetDropTargetTest, RefusesMissingDataFormatOrTypes)
{
    CZarimPresetDropTarget target(QStringList{"lightnode"});
    QString name = "untouched";
    EXPECT_FALSE(target.GetDraggedPresetDetails(nullptr, name));
    QMimeData text;
    text.setText("lightnode!Softbox");
    EXPECT_FALSE(target.GetDraggedPresetDetails(&text, name));

    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    CZarimPresetDropTarget none{QStringList()};
    auto data = PresetDrag("lightnode!Softbox");
    EXPECT_FALSE(none.GetDraggedPresetDetails(data.get(), name));
    EXPECT_EQ(name, "untouched");
}

TEST(FileDropTargetTest, TakesTheFirstLocalFile)
{
    struct Case
    {
        const char* name;
        QList<QUrl> urls;
        bool accepted;
        const char* path;
    };
    // The first URL alone decides: a web link in front refuses the drag although a local file
    // follows, and of two files the second is ignored.
    const Case cases[] = {
        {"one file", {QUrl::fromLocalFile("/maps/sky.exr")}, true, "/maps/sky.exr"},
        {"two files", {QUrl::fromLocalFile("/a.hdr"), QUrl::fromLocalFile("/b.hdr")}, true,
         "/a.hdr"},
        {"web link", {QUrl("https://example.org/sky.exr")}, false, nullptr},
        {"web link first", {QUrl("https://example.org/x"), QUrl::fromLocalFile("/b.hdr")}, false,
         nullptr},
        {"no URLs", {}, false, nullptr},
    };
    CZarimFileDropTarget target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setUrls(c.urls);
        QString path = "untouched";
        EXPECT_EQ(target.GetDraggedPresetDetails(&data, path), c.accepted);
        EXPECT_EQ(target.IsValidDragData(&data), c.accepted);
        EXPECT_EQ(path, c.accepted ? QString(c.path) : QString("untouched"));
    }
    QString path;
    EXPECT_FALSE(target.GetDraggedPresetDetails(nullptr, path));
    QMimeData text;
    text.setText("/maps/sky.exr");
    EXPECT_FALSE(target.IsValidDragData(&text));
}

} // namespace
