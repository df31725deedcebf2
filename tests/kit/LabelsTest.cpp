/*
 * Checks the kit's small text widgets: a coloured label, a label that reports clicks, a caption
 * paired with a control, and a path field that takes dropped files. Mouse and drag events are
 * delivered directly to the widget and handled before the call returns, so signal counts and
 * visibility can be read straight afterwards. No test here needs to run an event loop.
 */
#include "kit/CZarimClickableLabel.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLabel.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimTexturePath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Renders the markup and returns what a reader would see, so a test need not know how special
// characters were escaped.
QString Plain(const QString& richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

TEST(ZarimLabelTest, ShowsItsTextInAColourSpan)
{
    QWidget parent;
    CZarimLabel label("pixels wide", &parent);
    EXPECT_EQ(label.parentWidget(), &parent);
    EXPECT_EQ(label.m_strText, "pixels wide");
    EXPECT_EQ(label.m_colText, QColor(255, 255, 255));
    EXPECT_EQ(label.text(), "<span style=\"color:#ffffff\">pixels wide</span>");

    label.setText("256 pixels", QColor(80, 80, 80));
    // Each channel is written as two hex digits: 80 is 0x50, which gives #505050.
    EXPECT_EQ(label.text(), "<span style=\"color:#505050\">256 pixels</span>");
    EXPECT_EQ(label.m_colText, QColor(80, 80, 80));
    // setText() changes the shown text and m_colText, but m_strText keeps the text given at
    // construction.
    EXPECT_EQ(label.m_strText, "pixels wide");

    CZarimLabel empty(&parent);
    EXPECT_TRUE(empty.m_strText.isEmpty());
    EXPECT_FALSE(empty.m_colText.isValid());
}

TEST(ZarimLabelTest, MarkupInTheTextIsShownLiterally)
{
    CZarimLabel label("x", nullptr);
    // If the tags were interpreted they would vanish and leave "Key & Fill", so equality with the
    // full name proves that they were escaped.
    const QString name = "<a href='file:///etc'>Key</a> & <b>Fill</b>";
    label.setText(name, QColor(200, 200, 200));
    EXPECT_EQ(Plain(label.text()), name);
}

TEST(ClickableLabelTest, ReportsPressesAndDoubleClicks)
{
    CZarimClickableLabel label("Shading");
    EXPECT_EQ(label.text(), "Shading");
    EXPECT_EQ(label.parentWidget(), nullptr);
    QSignalSpy clicked(&label, &CZarimClickableLabel::signalLabelClicked);
    QSignalSpy doubleClicked(&label, &CZarimClickableLabel::signalLabelDoubleClicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubleClicked.count(), 0);
    // A double click: press, release, double-click event, release.
    QTest::mousePress(&label, Qt::LeftButton);
    QTest::mouseRelease(&label, Qt::LeftButton);
    QTest::mouseDClick(&label, Qt::LeftButton);
    // The press before the double click counts as one more click, from 1 to 2; the double-click
    // event raises only its own signal.
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(doubleClicked.count(), 1);
    // A click is reported for the right button too.
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 3);
}

TEST(NamedGuiItemTest, CaptionColumnAndSpacer)
{
    struct Case
    {
        const char* name;
        std::function<CZarimNamedGuiItem*(QWidget*)> make;
        int fixedWidth; // 0: natural width
        bool spacer;
    };
    // The third argument selects the caption's width: true fixes it at 100, false leaves it
    // natural, and a number such as 140 is used as given. The fourth says whether a spacer follows
    // the control.
    const Case cases[] = {
        {"fixed 100",
         [](QWidget* control) {
             return new CZarimNamedGuiItem(control, "Shader", true, false, Qt::AlignRight);
         },
         100, false},
        {"natural",
         [](QWidget* control) {
             return new CZarimNamedGuiItem(control, "Shader", false, true, Qt::AlignRight);
         },
         0, true},
        {"given width",
         [](QWidget* control) {
             return new CZarimNamedGuiItem(control, "Shader", 140, true, Qt::AlignLeft);
         },
         140, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget panel;
        auto* grid = new CZarimGridLayout(&panel);
        auto* control = new QWidget;
        // Declared after the panel and so destroyed before it, while the caption and control still
        // exist.
        std::unique_ptr<CZarimNamedGuiItem> item(c.make(control));
        ASSERT_NE(item->m_pLayout, nullptr);
        // Adding the layout makes its widgets children of the panel, which deletes them at the end
        // of the round.
        grid->addLayout(item->m_pLayout, 0, 0);
        auto* caption = qobject_cast<QLabel*>(item->m_pLabel);
        ASSERT_NE(caption, nullptr);
        // Three blanks are appended to the name, which keeps the caption clear of the control.
        EXPECT_EQ(caption->text(), "Shader   ");
        // Holds for all cases, including the one that passes Qt::AlignLeft.
        EXPECT_EQ(caption->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        EXPECT_EQ(caption->minimumHeight(), 23);
        EXPECT_EQ(caption->maximumHeight(), 23);
        if (c.fixedWidth) {
            EXPECT_EQ(caption->minimumWidth(), c.fixedWidth);
            EXPECT_EQ(caption->maximumWidth(), c.fixedWidth);
        } else {
            // QWIDGETSIZE_MAX is Qt's default maximum, so equality means that no width was fixed.
            EXPECT_EQ(caption->maximumWidth(), QWIDGETSIZE_MAX);
        }
        EXPECT_EQ(item->m_pLayout->itemAtPosition(0, 0)->widget(), caption);
        EXPECT_EQ(item->m_pLayout->itemAtPosition(0, 1)->widget(), control);
        QLayoutItem* third = item->m_pLayout->itemAtPosition(0, 2);
        EXPECT_EQ(third != nullptr, c.spacer);
        if (third) {
            auto* spacer = dynamic_cast<CZarimGridLayoutSpacer*>(third->widget());
            ASSERT_NE(spacer, nullptr);
            EXPECT_EQ(spacer->m_nSize, 19u);
            EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        }
        // A child counts as visible only while its window is shown, so without this the checks
        // after show() would fail.
        panel.show();
        item->hide();
        EXPECT_FALSE(caption->isVisible());
        EXPECT_FALSE(control->isVisible());
        item->show();
        EXPECT_TRUE(caption->isVisible());
        EXPECT_TRUE(control->isVisible());
    }
}

TEST(NamedGuiItemTest, NullControlBuildsNothing)
{
    CZarimNamedGuiItem item(nullptr, "Shader", true, true, Qt::AlignRight);
    EXPECT_EQ(item.m_pLabel, nullptr);
    EXPECT_EQ(item.m_pLayout, nullptr);
    // Both calls must cope with the null label and layout.
    item.show();
    item.hide();
}

bool SendDragEnter(QWidget& target, const QMimeData& data)
{
    // Drag events start out ignored, so the result is true only if the target accepted this one.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    return enter.isAccepted();
}

TEST(TexturePathTest, AcceptsDroppedFilesAndOnlyReportsThem)
{
    CZarimTexturePath path(true, "Image file", nullptr);
    EXPECT_TRUE(path.isReadOnly());
    EXPECT_TRUE(path.acceptDrops());
    EXPECT_EQ(path.toolTip(), "Image file");
    path.setText("old.exr");

    QMimeData file;
    // Two files are offered, but the drop below reports only the first.
    file.setUrls({QUrl::fromLocalFile("/maps/a.exr"), QUrl::fromLocalFile("/maps/b.exr")});
    QMimeData web;
    web.setUrls({QUrl("https://example.org/a.exr")});
    QMimeData text;
    // Plain text is refused even when it reads like a path; only URLs of local files count.
    text.setText("/maps/a.exr");
    EXPECT_TRUE(SendDragEnter(path, file));
    EXPECT_FALSE(SendDragEnter(path, web));
    EXPECT_FALSE(SendDragEnter(path, text));

    QSignalSpy changed(&path, &CZarimTexturePath::itemTexturePathChanged);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&path, &drop);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "/maps/a.exr");
    // The field keeps its old text: a drop is only announced, and showing the new path is left to
    // the receiver of the signal.
    EXPECT_EQ(path.text(), "old.exr");

    // Sent without regard to the refused drag enter, so the drop itself must check the data as
    // well; the count stays at 1.
    QDropEvent refused(QPointF(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&path, &refused);
    EXPECT_EQ(changed.count(), 1);

    CZarimTexturePath editable(false, nullptr);
    EXPECT_FALSE(editable.isReadOnly());
    EXPECT_TRUE(editable.acceptDrops());
}

} // namespace
